/*
 * Carries the id and name by which an issue refers to its category. The `json_record` table binds
 * both members to JSON keys, so a new member also needs a row there.
 */
#pragma once

#include "platform/json/json.hpp"

#include <cstdint>
#include <string>

namespace redmine_client::api::issue_categories {

// A reference to an issue category.
struct IssueCategoryEssentials {
  std::uint64_t id = 0;
  std::string name;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record("IssueCategoryEssentials",
                        json::field("id", &IssueCategoryEssentials::id),
                        json::field("name", &IssueCategoryEssentials::name));
  }
};

} // namespace redmine_client::api::issue_categories
