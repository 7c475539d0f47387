#pragma once

#include "platform/json/json.hpp"

#include <cstdint>
#include <string>

namespace redmine_client::api::groups {

// A reference to a group: a membership's "group".
struct GroupEssentials {
  std::uint64_t id = 0;
  std::string name;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record("GroupEssentials",
                        json::field("id", &GroupEssentials::id),
                        json::field("name", &GroupEssentials::name));
  }
};

} // namespace redmine_client::api::groups
