#pragma once

#include "platform/json/json.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace redmine_client::api::roles {

// One role of a membership; `inherited` is set for roles that come from a group.
struct RoleEssentials {
  std::uint64_t id = 0;
  std::string name;
  std::optional<bool> inherited;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record(
        "RoleEssentials",
        json::field("id", &RoleEssentials::id),
        json::field("name", &RoleEssentials::name),
        json::optional("inherited", &RoleEssentials::inherited).may_end_array_early());
  }
};

} // namespace redmine_client::api::roles
