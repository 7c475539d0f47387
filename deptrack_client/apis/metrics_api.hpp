#pragma once

#include "deptrack_client/apis/configuration.hpp"
#include "deptrack_client/apis/error.hpp"
#include "deptrack_client/apis/error_entity.hpp"
#include "deptrack_client/models/project_metrics.hpp"

#include <optional>
#include <string_view>

namespace deptrack_client::apis::metrics_api {

// The documented error bodies of a project's current metrics.
class GetProjectCurrentMetricsError : public ProblemErrorEntity {
public:
  explicit GetProjectCurrentMetricsError(ProblemErrorEntity entity)
      : ProblemErrorEntity(std::move(entity)) {}

  // Reads an error body; throws `platform::json::Error` for text that is not one JSON value.
  static GetProjectCurrentMetricsError deserialize(std::string_view body) {
    return GetProjectCurrentMetricsError(read(body));
  }
};

// GET {base_path}/v1/metrics/project/{uuid}/current: the project's latest metrics, `uuid`
// form-urlencoded into the path. Absent when a success answer has no body: a project without
// metrics yet is answered so, without a content type. Throws
// `Error<GetProjectCurrentMetricsError>`.
std::optional<models::ProjectMetrics>
get_project_current_metrics(const configuration::Configuration& configuration,
                            std::string_view uuid);

} // namespace deptrack_client::apis::metrics_api
