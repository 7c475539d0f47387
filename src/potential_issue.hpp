#pragma once

#include "platform/debug/debug.hpp"
#include "redmine_client/api/custom_fields.hpp"
#include "redmine_client/api/issue_records.hpp"
#include "redmine_client/api/redmine.hpp"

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

// The issue that already stands for `potential_issue`, loaded with its journals: of the
// project's open issues by the account with this subject (in any tracker first when the tracker
// is Inbox, preferring a sole Inbox issue), the newest created, the later listed on a tie.
// Errors of the search and the load are thrown unchanged.
std::optional<redmine_client::api::issues::Issue>
find_existing_issue_for_potential_issue(const redmine_client::api::Redmine& redmine,
                                        const PotentialIssue& potential_issue);

} // namespace ferrycat
