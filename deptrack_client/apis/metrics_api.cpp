/*
 * Fetches one project's current metrics by building the request path and handing it to the shared
 * `call_one`, which yields at most one record.
 */
#include "deptrack_client/apis/metrics_api.hpp"

#include "deptrack_client/apis/call.hpp"

namespace deptrack_client::apis::metrics_api {

std::optional<models::ProjectMetrics>
get_project_current_metrics(const configuration::Configuration& configuration,
                            std::string_view uuid) {
  // `uuid` is encoded so that it stays one path segment: "a/b" becomes "a%2Fb".
  return detail::call_one<models::ProjectMetrics, GetProjectCurrentMetricsError>(
      configuration,
      fmt::format("{}/v1/metrics/project/{}/current", configuration.base_path, urlencode(uuid)),
      {},
      "models::ProjectMetrics");
}

} // namespace deptrack_client::apis::metrics_api
