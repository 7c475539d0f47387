/*
 * Decides for each potential issue whether Redmine needs a write, and makes it. The loop searches
 * first, then hands a match to update_existing and a miss to create_missing. Both log their
 * decision and return Ok when they have nothing to write, so Failed can only come from an
 * attempted write. Nothing is carried from one record to the next except the combined outcome.
 */
#include "src/issue_loop.hpp"

#include "platform/log/log.hpp"
#include "src/redmine/create.hpp"
#include "src/redmine/notes.hpp"

#include <string>
#include <string_view>

namespace ferrycat {

namespace {

namespace api = redmine_client::api;
using platform::log::Level;

constexpr std::string_view k_target = "ferrycat";

// The comparison comes before the dry-run check, so a dry run also tells up-to-date issues from
// those that would get a note.
redmine::WriteOutcome update_existing(const api::Redmine& redmine, const api::issues::Issue& issue,
                                      const PotentialIssue& potential_issue, bool dry_run) {
  // Empty when the issue has neither a comment by this user nor a description; that counts as out
  // of date, so a note is due.
  const std::optional<std::string> old_information =
      redmine::latest_comment_by_user_or_description(issue, potential_issue.user_id);
  if (old_information) {
    FERRY_LOG_TRACE(k_target, "Found old information in issue:\n{}", *old_information);
    FERRY_LOG_INFO(k_target,
                   "Differences to latest information in issue\n{}",
                   redmine::diff_for_log(*old_information, potential_issue.text));
  } else {
    FERRY_LOG_TRACE(k_target, "Found no old information in issue");
  }
  const std::string issue_id = std::to_string(issue.id);
  if (redmine::is_up_to_date(old_information, potential_issue.text)) {
    FERRY_LOG_FIELDS(Level::Info,
                     k_target,
                     {{"issue_id", issue_id}},
                     "Redmine issue {} is up to date",
                     redmine.issue_url(issue.id).display());
    return redmine::WriteOutcome::Ok;
  }
  if (dry_run) {
    FERRY_LOG_FIELDS(Level::Info,
                     k_target,
                     {{"issue_id", issue_id}},
                     "Issue is not up to date, would add note with new information");
    return redmine::WriteOutcome::Ok;
  }
  FERRY_LOG_FIELDS(Level::Info,
                   k_target,
                   {{"issue_id", issue_id}},
                   "Issue is not up to date, adding note with new information");
  return redmine::add_note_to_issue(redmine, issue.id, potential_issue.text);
}

redmine::WriteOutcome create_missing(const api::Redmine& redmine,
                                     const PotentialIssue& potential_issue, bool dry_run) {
  // Checked before dry_run, so a dry run does not announce an issue that the source never wants
  // created.
  if (!potential_issue.create_if_missing) {
    FERRY_LOG_INFO(k_target,
                   "No existing issue found for potential issue and tool indicates we should not "
                   "create one: {}",
                   potential_issue.subject);
    return redmine::WriteOutcome::Ok;
  }
  if (dry_run) {
    FERRY_LOG_INFO(k_target,
                   "Would create new issue for potential issue since none exists: {}",
                   potential_issue.subject);
    return redmine::WriteOutcome::Ok;
  }
  FERRY_LOG_INFO(k_target,
                 "Creating new issue for potential issue since none exists: {}",
                 potential_issue.subject);
  return redmine::create_issue(redmine, potential_issue);
}

} // namespace

redmine::WriteOutcome run_issue_loop(const api::Redmine& redmine,
                                     const std::vector<PotentialIssue>& potential_issues,
                                     bool dry_run) {
  redmine::WriteOutcome outcome = redmine::WriteOutcome::Ok;
  for (const PotentialIssue& potential_issue : potential_issues) {
    // Each search runs just before its write, not up front, so a record can find the issue that an
    // earlier one with the same subject has filed. In a dry run nothing is filed, and two such
    // records can both be announced as new.
    const auto existing = find_existing_issue_for_potential_issue(redmine, potential_issue);
    const auto written = existing ? update_existing(redmine, *existing, potential_issue, dry_run)
                                  : create_missing(redmine, potential_issue, dry_run);
    // Failed sticks: a refused write followed by a good one still gives Failed.
    if (written == redmine::WriteOutcome::Failed) {
      outcome = redmine::WriteOutcome::Failed;
    }
  }
  return outcome;
}

} // namespace ferrycat
