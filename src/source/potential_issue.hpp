#pragma once

#include "platform/debug/debug.hpp"
#include "redmine_client/api/custom_fields.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ferrycat {

// One Redmine issue that a source wants to exist. Priority, category, custom fields, assignee,
// watchers and the private flag matter only when the issue is created; a note carries `text`.
struct PotentialIssue {
  std::uint64_t project_id = 0;
  bool tracker_is_inbox = false;
  std::uint64_t tracker_id = 0;
  // The run's account; the issue's latest information is taken from its notes.
  std::uint64_t user_id = 0;
  std::string subject;
  // The description of a new issue, or the note for an existing one.
  std::string text;
  std::optional<std::uint64_t> priority_id;
  std::optional<std::uint64_t> category_id;
  std::vector<redmine_client::api::custom_fields::CustomField> custom_fields;
  std::optional<std::uint64_t> assignee_id;
  std::vector<std::uint64_t> watcher_ids;
  bool create_private_issue = false;
  // The source asks for action: an issue is created when none exists.
  bool create_if_missing = false;

  // `PotentialIssue { project_id: 1, … }`, all thirteen fields in declaration order.
  void write_debug(platform::debug::Writer& w) const;
};

} // namespace ferrycat
