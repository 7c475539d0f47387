#pragma once

#include "redmine_client/api/issue_records.hpp"
#include "redmine_client/api/redmine.hpp"
#include "src/redmine/write_outcome.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ferrycat::redmine {

// The issue read again with its journals (each logged at TRACE); client errors are thrown
// unchanged.
redmine_client::api::issues::Issue load_issue(const redmine_client::api::Redmine& redmine,
                                              std::uint64_t issue_id);

// The notes of the user's last journal entry that has notes (even empty ones), else the
// description, else nothing.
std::optional<std::string>
latest_comment_by_user_or_description(const redmine_client::api::issues::Issue& issue,
                                      std::uint64_t user_id);

// Every CR LF, then every remaining CR, becomes LF.
std::string normalize_line_endings(std::string_view text);

// False without old information; else whether both texts are equal after normalising line ends.
bool is_up_to_date(const std::optional<std::string>& issue_information,
                   std::string_view new_information);

// The unified diff ("in_issue" against "new", 3 lines of context, at most 5 s of work) of the
// normalised texts, for the log; empty when they are equal.
std::string diff_for_log(std::string_view issue_information, std::string_view new_information);

// Adds the text as a note and logs the outcome. A refused or failed note is logged at ERROR and
// reported as Failed, not thrown.
WriteOutcome add_note_to_issue(const redmine_client::api::Redmine& redmine, std::uint64_t issue_id,
                               const std::string& note_text);

} // namespace ferrycat::redmine
