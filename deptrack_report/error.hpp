#pragma once

#include "deptrack_client/apis/component_api.hpp"
#include "deptrack_client/apis/error.hpp"
#include "deptrack_client/apis/metrics_api.hpp"
#include "deptrack_client/apis/project_api.hpp"
#include "deptrack_client/apis/vulnerability_api.hpp"
#include "deptrack_client/models/component.hpp"
#include "platform/env/error.hpp"
#include "platform/error/variant_error.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace deptrack_report {

using GetProjectsFailure =
    deptrack_client::apis::Error<deptrack_client::apis::project_api::GetProjectsError>;
using GetAllComponentsFailure =
    deptrack_client::apis::Error<deptrack_client::apis::component_api::GetAllComponentsError>;
using GetVulnerabilitiesByProjectFailure = deptrack_client::apis::Error<
    deptrack_client::apis::vulnerability_api::GetVulnerabilitiesByProjectError>;
using GetVulnerabilitiesByComponentFailure = deptrack_client::apis::Error<
    deptrack_client::apis::vulnerability_api::GetVulnerabilitiesByComponentError>;
using GetProjectCurrentMetricsFailure =
    deptrack_client::apis::Error<deptrack_client::apis::metrics_api::GetProjectCurrentMetricsError>;

// A value kept behind a shared pointer (errors are copied when thrown) that shows as the value
// itself and is never offered as a cause.
template <class T> struct Boxed {
  std::shared_ptr<const T> value;

  explicit Boxed(T v) : value(std::make_shared<const T>(std::move(v))) {}
  void write_debug(platform::debug::Writer& w) const { platform::debug::write(w, *value); }
};

// A paged list that never ended with a short page within the cap.
struct TooManyPages {
  std::string list;
  std::size_t cap = 0;

  // `TooManyPages { list: "components", cap: 10000 }`.
  void write_debug(platform::debug::Writer& w) const;
};

namespace error {

// A setting missing or given twice; the environment reader's error is the cause.
using EnvError = platform::Case<"EnvError", platform::env::Error>;
// A failed call, in the variant of that call; shown in its debug form, not a cause.
using DepTrackGetProjectsError =
    platform::Case<"DepTrackGetProjectsError", Boxed<GetProjectsFailure>>;
using DepTrackGetAllComponentsError =
    platform::Case<"DepTrackGetAllComponentsError", Boxed<GetAllComponentsFailure>>;
using DepTrackGetVulnerabilitiesByProjectError =
    platform::Case<"DepTrackGetVulnerabilitiesByProjectError",
                   Boxed<GetVulnerabilitiesByProjectFailure>>;
using DepTrackGetVulnerabilitiesByComponentError =
    platform::Case<"DepTrackGetVulnerabilitiesByComponentError",
                   Boxed<GetVulnerabilitiesByComponentFailure>>;
// The project list for the name was empty; carries the name.
using DepTrackProjectNotFound = platform::Case<"DepTrackProjectNotFound", std::string>;
// A component without metrics, kept whole.
using ComponentMissingMetrics =
    platform::Case<"ComponentMissingMetrics", Boxed<deptrack_client::models::Component>>;
// A paged list that would not end.
using TooManyPages = platform::Case<"TooManyPages", deptrack_report::TooManyPages>;
// The current metrics of a project listed without them could not be had.
using DepTrackGetProjectMetricsError =
    platform::Case<"DepTrackGetProjectMetricsError", Boxed<GetProjectCurrentMetricsFailure>>;

} // namespace error

// The failure of a collector run. Debug form: the variant name and the carried value's debug
// form in parentheses, such as `DepTrackProjectNotFound("shop")`.
class Error
    : public platform::VariantError<Error, error::EnvError, error::DepTrackGetProjectsError,
                                    error::DepTrackGetAllComponentsError,
                                    error::DepTrackGetVulnerabilitiesByProjectError,
                                    error::DepTrackGetVulnerabilitiesByComponentError,
                                    error::DepTrackProjectNotFound, error::ComponentMissingMetrics,
                                    error::TooManyPages, error::DepTrackGetProjectMetricsError> {
public:
  // In the order of the cases.
  enum class Kind : std::uint8_t {
    EnvError,
    DepTrackGetProjectsError,
    DepTrackGetAllComponentsError,
    DepTrackGetVulnerabilitiesByProjectError,
    DepTrackGetVulnerabilitiesByComponentError,
    DepTrackProjectNotFound,
    ComponentMissingMetrics,
    TooManyPages,
    DepTrackGetProjectMetricsError,
  };

  using VariantError::VariantError;
  explicit Error(platform::env::Error e) : VariantError(error::EnvError{std::move(e)}) {}
  explicit Error(GetProjectsFailure e)
      : VariantError(error::DepTrackGetProjectsError{Boxed(std::move(e))}) {}
  explicit Error(GetAllComponentsFailure e)
      : VariantError(error::DepTrackGetAllComponentsError{Boxed(std::move(e))}) {}
  explicit Error(GetVulnerabilitiesByProjectFailure e)
      : VariantError(error::DepTrackGetVulnerabilitiesByProjectError{Boxed(std::move(e))}) {}
  explicit Error(GetVulnerabilitiesByComponentFailure e)
      : VariantError(error::DepTrackGetVulnerabilitiesByComponentError{Boxed(std::move(e))}) {}
  explicit Error(GetProjectCurrentMetricsFailure e)
      : VariantError(error::DepTrackGetProjectMetricsError{Boxed(std::move(e))}) {}
  explicit Error(deptrack_report::TooManyPages pages)
      : VariantError(error::TooManyPages{std::move(pages)}) {}
  static Error project_not_found(std::string name);
  static Error component_missing_metrics(deptrack_client::models::Component component);

  Kind kind() const { return static_cast<Kind>(index()); }
  // The component of ComponentMissingMetrics; null otherwise.
  const deptrack_client::models::Component* component() const;

  // "error when deserializing config from environment: {}" with the reader's display.
  static std::string describe(const error::EnvError& c);
  // The five calls: the fixed text with the client error's debug form.
  static std::string describe(const error::DepTrackGetProjectsError& c);
  static std::string describe(const error::DepTrackGetAllComponentsError& c);
  static std::string describe(const error::DepTrackGetVulnerabilitiesByProjectError& c);
  static std::string describe(const error::DepTrackGetVulnerabilitiesByComponentError& c);
  static std::string describe(const error::DepTrackGetProjectMetricsError& c);
  // "the specified project was not found in DepTrack: Name {}".
  static std::string describe(const error::DepTrackProjectNotFound& c);
  // "a component is missing metrics: " and the component's multi-line debug form.
  static std::string describe(const error::ComponentMissingMetrics& c);
  // "more than {cap} pages of {list} without a short page".
  static std::string describe(const error::TooManyPages& c);
};

} // namespace deptrack_report
