#pragma once

#include "deptrack_client/apis/configuration.hpp"
#include "deptrack_client/apis/error.hpp"
#include "deptrack_client/apis/error_entity.hpp"
#include "deptrack_client/models/list_projects_response_item.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace deptrack_client::apis::project_api {

// The documented error bodies of the project list: `Status401` ("[]") or `UnknownValue`.
class GetProjectsError : public ProjectListErrorEntity {
public:
  explicit GetProjectsError(ProjectListErrorEntity entity)
      : ProjectListErrorEntity(std::move(entity)) {}
  // Reads an error body; throws `platform::json::Error` for text that is not one JSON value.
  static GetProjectsError deserialize(std::string_view body) {
    return GetProjectsError(read(body));
  }
};

// The query of the project list; each present argument is sent, in this order.
struct GetProjectsParams {
  std::optional<std::string> page_number = std::nullopt; // "pageNumber"
  std::optional<std::string> page_size = std::nullopt;   // "pageSize"
  std::optional<std::string> offset = std::nullopt;      // "offset"
  std::optional<std::string> limit = std::nullopt;       // "limit"
  std::optional<std::string> sort_name = std::nullopt;   // "sortName"
  std::optional<std::string> sort_order = std::nullopt;  // "sortOrder"
  std::optional<std::string> name = std::nullopt;        // "name"
  std::optional<bool> exclude_inactive = std::nullopt;   // "excludeInactive"
  std::optional<bool> only_root = std::nullopt;          // "onlyRoot"
  std::optional<std::string> not_assigned_to_team_with_uuid =
      std::nullopt; // "notAssignedToTeamWithUuid"
};

// GET {base_path}/v1/project: one page of projects. Throws `Error<GetProjectsError>`.
std::vector<models::ListProjectsResponseItem>
get_projects(const configuration::Configuration& configuration,
             const GetProjectsParams& params = {});

} // namespace deptrack_client::apis::project_api
