/*
 * Fetches one page of a project's components. The present parameters become query pairs in the
 * order of the calls below, and `detail::call` sends the request, reads error bodies as
 * `GetAllComponentsError` and parses a JSON answer into components.
 */
#include "deptrack_client/apis/component_api.hpp"

#include "deptrack_client/apis/call.hpp"

namespace deptrack_client::apis::component_api {

std::vector<models::Component> get_all_components(const configuration::Configuration& configuration,
                                                  std::string_view uuid,
                                                  const GetAllComponentsParams& params) {
  detail::QueryPairs query;
  detail::add_query(query, "pageNumber", params.page_number);
  detail::add_query(query, "pageSize", params.page_size);
  detail::add_query(query, "offset", params.offset);
  detail::add_query(query, "limit", params.limit);
  detail::add_query(query, "sortName", params.sort_name);
  detail::add_query(query, "sortOrder", params.sort_order);
  detail::add_query(query, "onlyOutdated", params.only_outdated);
  detail::add_query(query, "onlyDirect", params.only_direct);
  // Encoding keeps `uuid` within one path segment; a "/" in it becomes %2F. The last argument only
  // names the expected type in content-type errors.
  return detail::call<models::Component, GetAllComponentsError>(
      configuration,
      fmt::format("{}/v1/component/project/{}", configuration.base_path, urlencode(uuid)),
      query,
      "Vec&lt;models::Component&gt;");
}

} // namespace deptrack_client::apis::component_api
