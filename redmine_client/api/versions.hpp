#pragma once

#include "platform/json/json.hpp"

#include <cstdint>
#include <string>

namespace redmine_client::api::versions {

// A reference to a version: an issue's "fixed_version", a project's "default_version".
struct VersionEssentials {
  std::uint64_t id = 0;
  std::string name;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record("VersionEssentials",
                        json::field("id", &VersionEssentials::id),
                        json::field("name", &VersionEssentials::name));
  }
};

} // namespace redmine_client::api::versions
