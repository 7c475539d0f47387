/*
 * Reads an issue with its journals, compares the text it holds with a new one, and adds a note.
 * The functions build on each other: latest_comment_by_user_or_description() works on an issue
 * such as load_issue() returns, and its result has the type is_up_to_date() takes. Comparison and
 * diff share normalize_line_endings(), so both ignore the same differences.
 */
#include "src/redmine/notes.hpp"

#include "platform/diff/diff.hpp"
#include "platform/http/status.hpp"
#include "platform/log/log.hpp"
#include "platform/time/time.hpp"
#include "redmine_client/api/issues.hpp"
#include "redmine_client/lib/error.hpp"

namespace ferrycat::redmine {

namespace {

namespace api = redmine_client::api;

constexpr std::string_view k_target = "ferrycat::redmine";

} // namespace

api::issues::Issue load_issue(const api::Redmine& redmine, std::uint64_t issue_id) {
  const auto endpoint = api::issues::GetIssue::build({
      .id = issue_id,
      .include = {{api::issues::IssueInclude::Journals}},
  });
  api::issues::Issue issue = redmine.json_response_body(endpoint).issue;
  // The level is checked up front so that no dates are formatted when trace output is off; the
  // returned issue is the same either way.
  if (issue.journals && platform::log::enabled(platform::log::Level::Trace, k_target)) {
    for (const auto& journal : *issue.journals) {
      const std::string when = platform::time::format_display(journal.created_on);
      if (journal.notes) {
        FERRY_LOG_TRACE(k_target,
                        "Found issue journal entry by {} (user id {}) on {}:\n{}",
                        journal.user.name,
                        journal.user.id,
                        when,
                        *journal.notes);
      } else {
        FERRY_LOG_TRACE(k_target,
                        "Found issue journal entry by {} (user id {}) on {} without notes",
                        journal.user.name,
                        journal.user.id,
                        when);
      }
    }
  }
  return issue;
}

std::optional<std::string> latest_comment_by_user_or_description(const api::issues::Issue& issue,
                                                                 std::uint64_t user_id) {
  if (issue.journals) {
    // Walks from the back, so the last listed note of this user wins; entries of others and
    // entries without notes are passed over, and the description is the fallback.
    for (auto it = issue.journals->rbegin(); it != issue.journals->rend(); ++it) {
      if (it->user.id == user_id && it->notes) {
        return *it->notes;
      }
    }
  }
  return issue.description;
}

std::string normalize_line_endings(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out.push_back('\n');
      // CR LF counts as one line break and so does a lone CR: "a\r\nb\rc" becomes "a\nb\nc". The
      // bounds check covers a CR at the very end.
      if (i + 1 < text.size() && text[i + 1] == '\n') {
        ++i;
      }
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

bool is_up_to_date(const std::optional<std::string>& issue_information,
                   std::string_view new_information) {
  // An absent text is not the same as an empty one: it counts as outdated even when the new text
  // is empty.
  if (!issue_information) {
    return false;
  }
  return normalize_line_endings(*issue_information) == normalize_line_endings(new_information);
}

std::string diff_for_log(std::string_view issue_information, std::string_view new_information) {
  platform::diff::UnifiedOptions options;
  options.old_header = "in_issue";
  options.new_header = "new";
  // Both sides are normalized, or lines would show as changed merely because one text uses CR LF
  // and the other LF.
  return platform::diff::unified(
      normalize_line_endings(issue_information), normalize_line_endings(new_information), options);
}

WriteOutcome add_note_to_issue(const api::Redmine& redmine, std::uint64_t issue_id,
                               const std::string& note_text) {
  const auto endpoint = api::issues::UpdateIssue::build({.id = issue_id, .notes = note_text});
  const std::string url = redmine.issue_url(issue_id).display();
  try {
    redmine.ignore_response_body(endpoint);
  } catch (const redmine_client::Error& error) {
    // The client logs failed exchanges and 4xx/5xx answers itself; any other status that is not
    // a success (1xx, 3xx) would otherwise end the run without a line that names it.
    const int status = error.status();
    // For example, a 302 gets the extra line and a 404 does not; error kinds other than
    // HttpErrorResponse go straight to the general message below.
    if (error.kind() == redmine_client::Error::Kind::HttpErrorResponse &&
        (status < 400 || status > 599)) {
      FERRY_LOG_FIELDS(
          platform::log::Level::Error,
          k_target,
          {{"url", redmine.redmine_url().join(endpoint.endpoint()).display()}, {"method", "PUT"}},
          "Redmine answered the note with {}",
          platform::http::status_text(status));
    }
    FERRY_LOG_ERROR(k_target, "Failed adding note to issue {}", url);
    return WriteOutcome::Failed;
  }
  FERRY_LOG_INFO(k_target, "Issue {} successfully updated", url);
  return WriteOutcome::Ok;
}

} // namespace ferrycat::redmine
