#pragma once

#include "platform/json/json.hpp"

#include <cstdint>
#include <string>

namespace redmine_client::api::projects {

// A reference to a project: an issue's project, a project's parent, a membership's project.
struct ProjectEssentials {
  std::uint64_t id = 0;
  std::string name;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record("ProjectEssentials",
                        json::field("id", &ProjectEssentials::id),
                        json::field("name", &ProjectEssentials::name));
  }
};

} // namespace redmine_client::api::projects
