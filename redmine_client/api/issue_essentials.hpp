#pragma once

#include "platform/json/json.hpp"

#include <cstdint>
#include <string>

namespace redmine_client::api::issues {

// A reference to another issue: an issue's "parent".
struct IssueEssentials {
  std::uint64_t id = 0;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record("IssueEssentials", json::field("id", &IssueEssentials::id));
  }
};

// The user or group an issue or category is assigned to.
struct AssigneeEssentials {
  std::uint64_t id = 0;
  std::string name;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record("AssigneeEssentials",
                        json::field("id", &AssigneeEssentials::id),
                        json::field("name", &AssigneeEssentials::name));
  }
};

} // namespace redmine_client::api::issues
