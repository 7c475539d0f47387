/*
 * Looks up the Redmine issue that already covers a potential issue. A first search collects
 * candidates by project, tracker and subject; for an Inbox tracker it leaves the tracker out and
 * may be followed by a narrower second search. The last candidate after sorting is then loaded by
 * id, and nothing is returned when the search found none.
 */
#include "src/potential_issue.hpp"

#include "platform/log/log.hpp"
#include "src/redmine/notes.hpp"
#include "src/redmine/search.hpp"

#include <algorithm>
#include <compare>
#include <string_view>

namespace ferrycat {

namespace {

namespace api = redmine_client::api;

constexpr std::string_view k_target = "ferrycat";

} // namespace

std::optional<api::issues::Issue>
find_existing_issue_for_potential_issue(const api::Redmine& redmine,
                                        const PotentialIssue& potential_issue) {
  FERRY_LOG_INFO(k_target,
                 "Now trying to find an existing issue for potential issue: {}",
                 potential_issue.subject);
  FERRY_LOG_DEBUG(k_target, "{}", platform::debug::to_pretty_string(potential_issue));

  // No tracker filter for Inbox, since issues get moved from there to other trackers and a
  // filtered search would miss them.
  const std::optional<std::uint64_t> first_tracker =
      potential_issue.tracker_is_inbox ? std::nullopt
                                       : std::optional<std::uint64_t>(potential_issue.tracker_id);
  std::vector<api::issues::Issue> candidates = redmine::get_redmine_issues(
      redmine, potential_issue.project_id, first_tracker, potential_issue.subject);

  if (potential_issue.tracker_is_inbox && candidates.size() > 1) {
    FERRY_LOG_WARN(k_target,
                   "Found more than one issue matching our parameters if we ignore tracker "
                   "because it is Inbox and issues will be moved out of there, trying again with "
                   "a limit to Inbox tracker");
    std::vector<api::issues::Issue> in_inbox = redmine::get_redmine_issues(
        redmine, potential_issue.project_id, potential_issue.tracker_id, potential_issue.subject);
    // Just a sole Inbox hit replaces the list; with none or several, the wider candidates stay,
    // and the sort below chooses among all of them.
    if (in_inbox.size() == 1) {
      FERRY_LOG_INFO(k_target,
                     "There is exactly one matching issue in Inbox tracker, using that "
                     "instead of the multiple issues found when ignoring tracker");
      candidates = std::move(in_inbox);
    } else if (in_inbox.size() > 1) {
      FERRY_LOG_INFO(k_target,
                     "There is still more than one issue matching our parameters even "
                     "when limiting our search to the Inbox tracker");
    } else {
      FERRY_LOG_INFO(k_target, "There are no issues matching our parameters in the Inbox tracker");
    }
  }

  if (candidates.empty()) {
    return std::nullopt;
  }
  if (candidates.size() > 1) {
    FERRY_LOG_WARN(k_target,
                   "Found more than one issue matching our parameters, updating the one "
                   "with the latest creation date");
    // Ascending and stable, so back() is the newest and, on a tie, the later listed: A 10:00, B
    // 10:00, C 09:00 sorts to C, A, B, and B is taken.
    std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
      return std::is_lt(a.created_on.compare_instant(b.created_on));
    });
  }
  return redmine::load_issue(redmine, candidates.back().id);
}

} // namespace ferrycat
