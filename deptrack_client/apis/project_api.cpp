/*
 * Turns the optional list arguments into query pairs and requests the project list through the
 * shared `detail::call`. One call makes one request and keeps no state, so a caller that wants
 * further pages advances the page or offset itself.
 */
#include "deptrack_client/apis/project_api.hpp"

#include "deptrack_client/apis/call.hpp"

namespace deptrack_client::apis::project_api {

std::vector<models::ListProjectsResponseItem>
get_projects(const configuration::Configuration& configuration, const GetProjectsParams& params) {
  // The append order follows the fields of `GetProjectsParams`; a field added there has no effect
  // until it gets a line here.
  detail::QueryPairs query;
  detail::add_query(query, "pageNumber", params.page_number);
  detail::add_query(query, "pageSize", params.page_size);
  detail::add_query(query, "offset", params.offset);
  detail::add_query(query, "limit", params.limit);
  detail::add_query(query, "sortName", params.sort_name);
  detail::add_query(query, "sortOrder", params.sort_order);
  detail::add_query(query, "name", params.name);
  detail::add_query(query, "excludeInactive", params.exclude_inactive);
  detail::add_query(query, "onlyRoot", params.only_root);
  detail::add_query(query, "notAssignedToTeamWithUuid", params.not_assigned_to_team_with_uuid);
  return detail::call<models::ListProjectsResponseItem, GetProjectsError>(
      configuration,
      fmt::format("{}/v1/project", configuration.base_path),
      query,
      "Vec&lt;models::ListProjectsResponseItem&gt;");
}

} // namespace deptrack_client::apis::project_api
