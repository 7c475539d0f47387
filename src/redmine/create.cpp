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

WriteOutcome create_issue(const api::Redmine& redmine, std::uint64_t project_id,
                          std::uint64_t tracker_id, std::optional<std::uint64_t> priority_id,
                          std::optional<std::uint64_t> category_id,
                          std::vector<api::custom_fields::CustomField> custom_fields,
                          std::optional<std::uint64_t> assignee_id,
                          std::vector<std::uint64_t> watcher_ids, const std::string& subject,
                          const std::string& description, bool create_private_issue) {
  auto builder = api::issues::CreateIssue::builder();
  builder.project_id(project_id)
      .tracker_id(tracker_id)
      .subject(subject)
      .description(description)
      .custom_fields(std::move(custom_fields))
      .watcher_user_ids(std::move(watcher_ids));
  if (priority_id) {
    builder.priority_id(*priority_id);
  }
  if (category_id) {
    builder.category_id(*category_id);
  }
  if (assignee_id) {
    builder.assigned_to_id(*assignee_id);
  }
  if (create_private_issue) {
    builder.is_private(true);
  }
  const auto endpoint = builder.build();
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
