#include "src/redmine/search.hpp"

#include "platform/log/log.hpp"
#include "redmine_client/api/issues.hpp"
#include "src/redmine/resolve.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace ferrycat::redmine {

namespace {

namespace api = redmine_client::api;

constexpr std::string_view k_target = "ferrycat::redmine";

// Redmine reads a leading operator character and splits the value at "|", so an exact-match
// query for such a subject never lists the issue that has it. A substring query still lists it
// (among others), and the subject check below drops the rest. With a "|" the query takes the
// longest part between them that is not blank (a blank part makes Redmine refuse the query);
// when every part is blank the subject is left out of the query altogether.
std::optional<api::StringFieldFilter> subject_filter(const std::string& subject) {
  using Kind = api::StringFieldFilter::Kind;
  if (subject.find('|') == std::string::npos) {
    const bool misread = !subject.empty() &&
                         std::string_view("~^$!*=").find(subject.front()) != std::string_view::npos;
    return api::StringFieldFilter{misread ? Kind::SubStringMatch : Kind::ExactMatch, subject};
  }
  std::string_view longest;
  std::string_view rest = subject;
  while (true) {
    const std::size_t bar = rest.find('|');
    const std::string_view part = rest.substr(0, bar);
    const bool blank = part.find_first_not_of(" \t\r\n") == std::string_view::npos;
    if (!blank && part.size() > longest.size()) {
      longest = part;
    }
    if (bar == std::string_view::npos) {
      break;
    }
    rest.remove_prefix(bar + 1);
  }
  if (longest.empty()) {
    return std::nullopt;
  }
  return api::StringFieldFilter{Kind::SubStringMatch, std::string(longest)};
}

} // namespace

std::vector<api::issues::Issue> get_redmine_issues(const api::Redmine& redmine,
                                                   std::uint64_t project_id,
                                                   std::optional<std::uint64_t> tracker_id,
                                                   const std::string& subject) {
  std::vector<std::uint64_t> status_ids;
  status_ids.reserve(k_searched_statuses.size());
  for (const std::string_view name : k_searched_statuses) {
    status_ids.push_back(resolve_redmine_issue_status_id(redmine, name));
  }
  using Ids = api::issues::ListIssues::Ids;
  const auto endpoint = api::issues::ListIssues::build({
      .project_id = Ids{project_id},
      .tracker_id = tracker_id ? std::optional(Ids{*tracker_id}) : std::nullopt,
      .status_id = {{api::issues::IssueStatusFilter::Kind::TheseStatuses, std::move(status_ids)}},
      .subject = subject_filter(subject),
      .author = {{api::issues::UserFilter::Kind::Me, {}}},
  });
  std::vector<api::issues::Issue> listed = redmine.json_response_body_all_pages(endpoint);

  std::vector<api::issues::Issue> found;
  for (auto& issue : listed) {
    const std::string issue_id = std::to_string(issue.id);
    if (issue.subject != subject) {
      FERRY_LOG_FIELDS(platform::log::Level::Debug,
                       k_target,
                       {{"issue_id", issue_id}},
                       "Ignoring issue {} whose subject differs from the searched one",
                       redmine.issue_url(issue.id).display());
      continue;
    }
    FERRY_LOG_FIELDS(platform::log::Level::Info,
                     k_target,
                     {{"issue_id", issue_id}},
                     "Found issue {}",
                     redmine.issue_url(issue.id).display());
    if (issue.description) {
      FERRY_LOG_FIELDS(platform::log::Level::Trace,
                       k_target,
                       {{"issue_id", issue_id}},
                       "Issue description:\n{}",
                       *issue.description);
    } else {
      FERRY_LOG_FIELDS(
          platform::log::Level::Trace, k_target, {{"issue_id", issue_id}}, "No description");
    }
    found.push_back(std::move(issue));
  }
  return found;
}

} // namespace ferrycat::redmine
