#include "deptrack_report/error.hpp"

#include <fmt/format.h>

#include <array>
#include <string_view>

namespace deptrack_report {

namespace {

constexpr std::array<std::string_view, 8> k_names = {
    "EnvError",
    "DepTrackGetProjectsError",
    "DepTrackGetAllComponentsError",
    "DepTrackGetVulnerabilitiesByProjectError",
    "DepTrackGetVulnerabilitiesByComponentError",
    "DepTrackProjectNotFound",
    "ComponentMissingMetrics",
    "TooManyPages",
};

// Writes the carried value of each alternative.
struct WriteInner {
  platform::debug::Writer::Tuple& tuple;
  template <class E> void operator()(const std::shared_ptr<const E>& e) const { tuple.field(*e); }
  void operator()(const auto& other) const { tuple.field(other); }
};

} // namespace

void TooManyPages::write_debug(platform::debug::Writer& w) const {
  w.record("TooManyPages").field("list", list).field("cap", cap).finish();
}

Error Error::project_not_found(std::string name) {
  return Error(ProjectName{std::move(name)});
}

Error Error::component_missing_metrics(deptrack_client::models::Component component) {
  return Error(std::make_shared<const deptrack_client::models::Component>(std::move(component)));
}

const std::string* Error::project_name() const {
  const auto* name = std::get_if<ProjectName>(&m_value);
  return name ? &name->name : nullptr;
}

const deptrack_client::models::Component* Error::component() const {
  const auto* component =
      std::get_if<std::shared_ptr<const deptrack_client::models::Component>>(&m_value);
  return component ? component->get() : nullptr;
}

std::string Error::display() const {
  switch (kind()) {
  case Kind::EnvError:
    return "error when deserializing config from environment: " +
           std::get<platform::env::Error>(m_value).display();
  case Kind::DepTrackGetProjectsError:
    return "Error getting deptrack projects: " + std::get<1>(m_value)->debug();
  case Kind::DepTrackGetAllComponentsError:
    return "Error getting all components for a project from deptrack: " +
           std::get<2>(m_value)->debug();
  case Kind::DepTrackGetVulnerabilitiesByProjectError:
    return "Error getting all vulnerabilities for a project from deptrack: " +
           std::get<3>(m_value)->debug();
  case Kind::DepTrackGetVulnerabilitiesByComponentError:
    return "Error getting all vulnerabilities for a component from deptrack: " +
           std::get<4>(m_value)->debug();
  case Kind::DepTrackProjectNotFound:
    return "the specified project was not found in DepTrack: Name " + *project_name();
  case Kind::ComponentMissingMetrics:
    return "a component is missing metrics: " + platform::debug::to_pretty_string(*component());
  case Kind::TooManyPages: {
    const auto& pages = std::get<TooManyPages>(m_value);
    return fmt::format("more than {} pages of {} without a short page", pages.cap, pages.list);
  }
  }
  return {};
}

void Error::write_debug(platform::debug::Writer& w) const {
  auto tuple = w.tuple(k_names.at(m_value.index()));
  std::visit(WriteInner{tuple}, m_value);
  tuple.finish();
}

const platform::Error* Error::cause() const {
  return std::get_if<platform::env::Error>(&m_value);
}

} // namespace deptrack_report
