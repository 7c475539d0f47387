#pragma once

#include "deptrack_client/apis/component_api.hpp"
#include "deptrack_client/apis/error.hpp"
#include "deptrack_client/apis/project_api.hpp"
#include "deptrack_client/apis/vulnerability_api.hpp"
#include "deptrack_client/models/component.hpp"
#include "platform/env/error.hpp"
#include "platform/error/error.hpp"

#include <cstddef>
#include <memory>
#include <string>
#include <variant>

namespace deptrack_report {

using GetProjectsFailure =
    deptrack_client::apis::Error<deptrack_client::apis::project_api::GetProjectsError>;
using GetAllComponentsFailure =
    deptrack_client::apis::Error<deptrack_client::apis::component_api::GetAllComponentsError>;
using GetVulnerabilitiesByProjectFailure = deptrack_client::apis::Error<
    deptrack_client::apis::vulnerability_api::GetVulnerabilitiesByProjectError>;
using GetVulnerabilitiesByComponentFailure = deptrack_client::apis::Error<
    deptrack_client::apis::vulnerability_api::GetVulnerabilitiesByComponentError>;

// A paged list that never ended with a short page within the cap.
struct TooManyPages {
  std::string list;
  std::size_t cap = 0;

  // `TooManyPages { list: "components", cap: 10000 }`.
  void write_debug(platform::debug::Writer& w) const;
};

// The failure of a collector run. Debug form: the variant name and the carried value's debug
// form in parentheses, such as `DepTrackProjectNotFound("shop")`.
class Error : public platform::Error {
public:
  enum class Kind {
    EnvError,
    DepTrackGetProjectsError,
    DepTrackGetAllComponentsError,
    DepTrackGetVulnerabilitiesByProjectError,
    DepTrackGetVulnerabilitiesByComponentError,
    DepTrackProjectNotFound,
    ComponentMissingMetrics,
    TooManyPages,
  };

  // A setting missing or given twice.
  explicit Error(platform::env::Error error) : m_value(std::move(error)) {}
  // A failed call, wrapped in the variant of that call.
  explicit Error(GetProjectsFailure error) : m_value(share(std::move(error))) {}
  explicit Error(GetAllComponentsFailure error) : m_value(share(std::move(error))) {}
  explicit Error(GetVulnerabilitiesByProjectFailure error) : m_value(share(std::move(error))) {}
  explicit Error(GetVulnerabilitiesByComponentFailure error) : m_value(share(std::move(error))) {}
  // The project list for `name` was empty.
  static Error project_not_found(std::string name);
  // A component without metrics, kept whole.
  static Error component_missing_metrics(deptrack_client::models::Component component);
  explicit Error(TooManyPages pages) : m_value(std::move(pages)) {}

  Kind kind() const { return static_cast<Kind>(m_value.index()); }
  // The searched name of DepTrackProjectNotFound; null otherwise.
  const std::string* project_name() const;
  // The component of ComponentMissingMetrics; null otherwise.
  const deptrack_client::models::Component* component() const;

  // The fixed text with the inner error's display (EnvError), the client error's debug form
  // (the four calls), the name, the component's multi-line debug form, or list and cap.
  std::string display() const override;
  void write_debug(platform::debug::Writer& w) const override;
  // The environment reader's error for EnvError; nothing for the others.
  const platform::Error* cause() const override;

private:
  template <class E> static std::shared_ptr<const E> share(E error) {
    return std::make_shared<const E>(std::move(error));
  }
  struct ProjectName {
    std::string name;
    void write_debug(platform::debug::Writer& w) const { platform::debug::write(w, name); }
  };
  explicit Error(ProjectName name) : m_value(std::move(name)) {}
  explicit Error(std::shared_ptr<const deptrack_client::models::Component> component)
      : m_value(std::move(component)) {}

  std::variant<platform::env::Error, std::shared_ptr<const GetProjectsFailure>,
               std::shared_ptr<const GetAllComponentsFailure>,
               std::shared_ptr<const GetVulnerabilitiesByProjectFailure>,
               std::shared_ptr<const GetVulnerabilitiesByComponentFailure>, ProjectName,
               std::shared_ptr<const deptrack_client::models::Component>, TooManyPages>
      m_value;
};

} // namespace deptrack_report
