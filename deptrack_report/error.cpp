/*
 * Builds and words the failures of a collector run. Each `describe` overload takes one case type,
 * so the type of the stored case selects its text. Larger payloads sit in a `Boxed`, whose shared
 * pointer the accessor and the messages read through.
 */
#include "deptrack_report/error.hpp"

#include <fmt/format.h>

namespace deptrack_report {

void TooManyPages::write_debug(platform::debug::Writer& w) const {
  w.record("TooManyPages").field("list", list).field("cap", cap).finish();
}

Error Error::project_not_found(std::string name) {
  return Error(error::DepTrackProjectNotFound{std::move(name)});
}

// The component is moved into shared, constant storage, so copying the error copies a pointer and
// not the component.
Error Error::component_missing_metrics(deptrack_client::models::Component component) {
  return Error(error::ComponentMissingMetrics{Boxed(std::move(component))});
}

// The pointer is borrowed: it stays valid only while this error, or a copy sharing the same
// component, is alive.
const deptrack_client::models::Component* Error::component() const {
  const auto* c = get_if<error::ComponentMissingMetrics>();
  return c ? c->value.value.get() : nullptr;
}

std::string Error::describe(const error::EnvError& c) {
  return "error when deserializing config from environment: " + c.value.display();
}

// The first `value` is the case's `Boxed`, the second its shared pointer to the client error.
std::string Error::describe(const error::DepTrackGetProjectsError& c) {
  return "Error getting deptrack projects: " + c.value.value->debug();
}

std::string Error::describe(const error::DepTrackGetAllComponentsError& c) {
  return "Error getting all components for a project from deptrack: " + c.value.value->debug();
}

std::string Error::describe(const error::DepTrackGetVulnerabilitiesByProjectError& c) {
  return "Error getting all vulnerabilities for a project from deptrack: " + c.value.value->debug();
}

std::string Error::describe(const error::DepTrackGetVulnerabilitiesByComponentError& c) {
  return "Error getting all vulnerabilities for a component from deptrack: " +
         c.value.value->debug();
}

std::string Error::describe(const error::DepTrackGetProjectMetricsError& c) {
  return "Error getting the current metrics of a project from deptrack: " + c.value.value->debug();
}

// The name is appended unquoted, so "shop" ends the message as `Name shop`.
std::string Error::describe(const error::DepTrackProjectNotFound& c) {
  return "the specified project was not found in DepTrack: Name " + c.value;
}

std::string Error::describe(const error::ComponentMissingMetrics& c) {
  return "a component is missing metrics: " + platform::debug::to_pretty_string(*c.value.value);
}

// The cap comes before the list: 10000 and "components" give "more than 10000 pages of components
// without a short page".
std::string Error::describe(const error::TooManyPages& c) {
  return fmt::format("more than {} pages of {} without a short page", c.value.cap, c.value.list);
}

} // namespace deptrack_report
