/*
 * Sends one potential issue to Redmine as a create request and turns the result into a
 * WriteOutcome. Client errors are caught here, so a caller has to check the returned value to
 * learn of a failure.
 */
#include "src/redmine/create.hpp"

#include "platform/log/log.hpp"
#include "redmine_client/api/issues.hpp"
#include "redmine_client/lib/error.hpp"

#include <string>
#include <utility>

namespace ferrycat::redmine {

namespace {

namespace api = redmine_client::api;

constexpr std::string_view k_target = "ferrycat::redmine";

} // namespace

WriteOutcome create_issue(const api::Redmine& redmine, const PotentialIssue& potential_issue) {
  // An unset private flag becomes nullopt rather than false, so the key is left out of the
  // request; the optional ids are passed on as they are.
  const auto endpoint = api::issues::CreateIssue::build({
      .project_id = potential_issue.project_id,
      .tracker_id = potential_issue.tracker_id,
      .priority_id = potential_issue.priority_id,
      .subject = potential_issue.subject,
      .description = potential_issue.text,
      .category_id = potential_issue.category_id,
      .assigned_to_id = potential_issue.assignee_id,
      .custom_fields = potential_issue.custom_fields,
      .watcher_user_ids = potential_issue.watcher_ids,
      .is_private = potential_issue.create_private_issue ? std::optional(true) : std::nullopt,
  });
  // Reading the response is inside the try as well: a 201 whose body holds no readable issue ends
  // as Failed, although the status reports success.
  try {
    const auto created = redmine.json_response_body(endpoint).issue;
    FERRY_LOG_FIELDS(platform::log::Level::Info,
                     k_target,
                     {{"issue_id", std::to_string(created.id)}},
                     "Issue {} successfully created",
                     redmine.issue_url(created.id).display());
    return WriteOutcome::Ok;
  } catch (const redmine_client::Error& error) {
    // The client has logged the failed exchange itself.
    FERRY_LOG_FIELDS(platform::log::Level::Error,
                     k_target,
                     {{"err", error.display()}},
                     "Error when creating issue");
    return WriteOutcome::Failed;
  }
}

} // namespace ferrycat::redmine
