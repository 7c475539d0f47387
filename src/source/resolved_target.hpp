#pragma once

#include "redmine_client/api/custom_fields.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ferrycat {

// The command line's Redmine target as ids, resolved once at start-up.
struct ResolvedTarget {
  std::uint64_t user_id = 0;
  std::uint64_t project_id = 0;
  std::string project_name;
  std::uint64_t tracker_id = 0;
  // `--tracker` is exactly "Inbox".
  bool tracker_is_inbox = false;
  std::optional<std::uint64_t> priority_id;
  std::optional<std::uint64_t> category_id;
  // In ascending order of the field names.
  std::vector<redmine_client::api::custom_fields::CustomField> custom_fields;
  std::optional<std::uint64_t> assignee_id;
  // In command-line order.
  std::vector<std::uint64_t> watcher_ids;
};

} // namespace ferrycat
