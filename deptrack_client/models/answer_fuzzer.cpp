#include "deptrack_client/apis/component_api.hpp"
#include "deptrack_client/apis/project_api.hpp"
#include "deptrack_client/apis/vulnerability_api.hpp"
#include "deptrack_client/models/component.hpp"
#include "deptrack_client/models/list_projects_response_item.hpp"
#include "deptrack_client/models/vulnerability.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// Reads the text as one answer; a record that reads must also give its debug form.
template <class T> void read_list(std::string_view text) {
  try {
    auto records = deptrack_client::models::list_from_text<T>(text);
    (void)platform::debug::to_string(records);
  } catch (const platform::json::Error&) {
  }
}

template <class Entity> void read_entity(std::string_view text) {
  try {
    (void)platform::debug::to_string(Entity::deserialize(text));
  } catch (const platform::json::Error&) {
  }
}

} // namespace

// Every answer reader and error-body reader of the client on the same input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  read_list<deptrack_client::models::ListProjectsResponseItem>(text);
  read_list<deptrack_client::models::Component>(text);
  read_list<deptrack_client::models::Vulnerability>(text);
  read_entity<deptrack_client::apis::project_api::GetProjectsError>(text);
  read_entity<deptrack_client::apis::component_api::GetAllComponentsError>(text);
  return 0;
}
