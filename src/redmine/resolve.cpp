/*
 * Turns configured names into Redmine ids by fetching a list or record and comparing names on this
 * side. The list lookups share one search helper that throws when nothing matches, while the
 * assignee lookup returns an empty optional instead. Category, custom field and assignee belong to
 * a project, so their callers need the project id first.
 */
#include "src/redmine/resolve.hpp"

#include "platform/log/log.hpp"
#include "redmine_client/api/enumerations.hpp"
#include "redmine_client/api/issue_categories.hpp"
#include "redmine_client/api/issue_statuses.hpp"
#include "redmine_client/api/my_account.hpp"
#include "redmine_client/api/project_memberships.hpp"
#include "redmine_client/api/projects.hpp"
#include "redmine_client/api/trackers.hpp"
#include "redmine_client/api/users.hpp"
#include "src/redmine/lookup_error.hpp"

#include <charconv>
#include <string>
#include <vector>

namespace ferrycat::redmine {

namespace {

namespace api = redmine_client::api;

// Log filters and the expected log lines in the tests use this exact text.
constexpr std::string_view k_target = "ferrycat::redmine";

// Works for list items that have a name and an id. With ids 1 "Bug", 4 "Wanted" and 9 "Wanted",
// the name "Wanted" gives 4; an empty list goes straight to the throw.
template <class Item>
std::uint64_t first_id_named(const std::vector<Item>& items, std::string_view name,
                             const char* not_found) {
  for (const Item& item : items) {
    if (item.name == name) {
      return item.id;
    }
  }
  throw LookupError(not_found);
}

// "+" and digits only, within 64 bits; anything else is a name.
std::optional<std::uint64_t> user_id_in(std::string_view name) {
  // One plus sign is dropped, so "+5" becomes "5", while "++5" keeps a plus and fails the digit
  // check. The view is a copy, so the caller still compares member names with the full text.
  if (!name.empty() && name.front() == '+') {
    name.remove_prefix(1);
  }
  // Reached for "" and for a lone "+", which both count as names.
  if (name.empty()) {
    return std::nullopt;
  }
  for (const char c : name) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
  }
  std::uint64_t id = 0;
  const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), id);
  // 18446744073709551616 is one above the largest 64-bit value; from_chars reports it as out of
  // range, and it is then treated as a name rather than wrapped to 0.
  if (ec != std::errc() || end != name.data() + name.size()) {
    return std::nullopt;
  }
  return id;
}

} // namespace

std::uint64_t whoami(const api::Redmine& redmine) {
  return redmine.json_response_body(api::my_account::GetMyAccount()).user.id;
}

ResolvedProject resolve_redmine_project_id(const api::Redmine& redmine,
                                           std::string_view project_id_or_name) {
  const auto endpoint =
      api::projects::GetProject::build({.project_id_or_name = std::string(project_id_or_name)});
  // Taken by value and not const, so that the name can be moved into the result.
  auto project = redmine.json_response_body(endpoint).project;
  return {project.id, std::move(project.name)};
}

std::uint64_t resolve_redmine_tracker_id(const api::Redmine& redmine,
                                         std::string_view tracker_name) {
  // The list is not tied to a project, so a tracker found here may still be disabled in the
  // project meant for the issue.
  const auto answer = redmine.json_response_body(api::trackers::ListTrackers());
  return first_id_named(answer.trackers, tracker_name, "Tracker not found in list");
}

std::uint64_t resolve_redmine_priority_id(const api::Redmine& redmine,
                                          std::string_view priority_name) {
  const auto answer = redmine.json_response_body(api::enumerations::ListIssuePriorities());
  return first_id_named(answer.issue_priorities, priority_name, "Issue priority not found in list");
}

std::uint64_t resolve_redmine_issue_status_id(const api::Redmine& redmine,
                                              std::string_view issue_status_name) {
  // The issue search calls this for each status name it looks for, and the list is fetched again
  // each time.
  const auto answer = redmine.json_response_body(api::issue_statuses::ListIssueStatuses());
  return first_id_named(answer.issue_statuses, issue_status_name, "issue status not found in list");
}

std::uint64_t resolve_redmine_issue_category_id(const api::Redmine& redmine,
                                                std::uint64_t project_id,
                                                std::string_view issue_category_name) {
  const auto endpoint = api::issue_categories::ListIssueCategories::build(
      {.project_id_or_name = std::to_string(project_id)});
  const auto answer = redmine.json_response_body(endpoint);
  return first_id_named(
      answer.issue_categories, issue_category_name, "Issue category not found in list");
}

std::uint64_t resolve_redmine_custom_field_id(const api::Redmine& redmine, std::uint64_t project_id,
                                              std::string_view custom_field_name) {
  // Redmine sends a project's custom fields only when the request includes them.
  const auto endpoint = api::projects::GetProject::build({
      .project_id_or_name = std::to_string(project_id),
      .include = {{api::projects::ProjectInclude::IssueCustomFields}},
  });
  const auto answer = redmine.json_response_body(endpoint);
  const auto& fields = answer.project.issue_custom_fields;
  // An answer without the field list is searched as an empty one and ends in the usual not-found
  // error. The temporary vector lives until the call returns.
  return first_id_named(fields ? *fields : std::vector<api::custom_fields::CustomFieldName>{},
                        custom_field_name,
                        "Custom field not found in list");
}

std::optional<std::uint64_t> resolve_redmine_assignee_id(const api::Redmine& redmine,
                                                         std::uint64_t project_id,
                                                         std::string_view name) {
  // A numeric name is settled by the user request alone. If that fails, members are not searched,
  // so a member whose display name is "5" cannot be found by it.
  if (const auto user_id = user_id_in(name)) {
    try {
      const auto endpoint = api::users::GetUser::build({.id = *user_id});
      // Reading the answer as UserIdOnly means the other user fields may be missing or of another
      // shape.
      return redmine
          .json_response_body<api::users::GetUser, api::users::UserWrapper<UserIdOnly>>(endpoint)
          .user.id;
    } catch (const platform::Error& error) {
      FERRY_LOG_ERROR(k_target, "Error when trying to resolve assignee: {}", error.pretty_debug());
      return std::nullopt;
    }
  }
  const auto endpoint = api::project_memberships::ListProjectMemberships::build(
      {.project_id_or_name = std::to_string(project_id)});
  // Errors from this request are not caught here and reach the caller, unlike those of the user
  // request above.
  for (const auto& membership : redmine.json_response_body_all_pages(endpoint)) {
    if (membership.user) {
      if (membership.user->name == name) {
        return membership.user->id;
      }
    } else if (membership.group && membership.group->name == name) {
      return membership.group->id;
    }
  }
  // An unknown assignee is no exception, so the caller has to handle the empty result.
  return std::nullopt;
}

} // namespace ferrycat::redmine
