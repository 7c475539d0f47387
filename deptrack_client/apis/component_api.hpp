#pragma once

#include "deptrack_client/apis/configuration.hpp"
#include "deptrack_client/apis/error.hpp"
#include "deptrack_client/apis/error_entity.hpp"
#include "deptrack_client/models/component.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace deptrack_client::apis::component_api {

// The documented error bodies of the component list.
class GetAllComponentsError : public ProblemErrorEntity {
public:
  explicit GetAllComponentsError(ProblemErrorEntity entity)
      : ProblemErrorEntity(std::move(entity)) {}
  // Reads an error body; throws `platform::json::Error` for text that is not one JSON value.
  static GetAllComponentsError deserialize(std::string_view body) {
    return GetAllComponentsError(read(body));
  }
};

// The query of the component list; each present argument is sent, in this order.
struct GetAllComponentsParams {
  std::optional<std::string> page_number = std::nullopt; // "pageNumber"
  std::optional<std::string> page_size = std::nullopt;   // "pageSize"
  std::optional<std::string> offset = std::nullopt;      // "offset"
  std::optional<std::string> limit = std::nullopt;       // "limit"
  std::optional<std::string> sort_name = std::nullopt;   // "sortName"
  std::optional<std::string> sort_order = std::nullopt;  // "sortOrder"
  std::optional<bool> only_outdated = std::nullopt;      // "onlyOutdated"
  std::optional<bool> only_direct = std::nullopt;        // "onlyDirect"
};

// GET {base_path}/v1/component/project/{uuid}: one page of the project's components, `uuid`
// form-urlencoded into the path. Throws `Error<GetAllComponentsError>`.
std::vector<models::Component> get_all_components(const configuration::Configuration& configuration,
                                                  std::string_view uuid,
                                                  const GetAllComponentsParams& params = {});

} // namespace deptrack_client::apis::component_api
