#pragma once

#include "platform/json/json.hpp"
#include "redmine_client/api/redmine.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Names of the Redmine target to ids, asked of the server on every call (nothing is cached).
// Names compare byte for byte; the first match in the server's order wins. Client errors are
// thrown unchanged (redmine_client::Error); a name that is not listed throws LookupError.
namespace ferrycat::redmine {

// The user request's answer as far as the assignee lookup needs it.
struct UserIdOnly {
  std::uint64_t id = 0;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record("UserIdOnly", json::field("id", &UserIdOnly::id));
  }
};

// A project as the lookup found it.
struct ResolvedProject {
  std::uint64_t id = 0;
  std::string name;
};

// The id of the account whose API key is configured (GET "my/account.json").
std::uint64_t whoami(const redmine_client::api::Redmine& redmine);

// The project with this id or identifier (GET "projects/{}.json"); the server decides the match.
ResolvedProject resolve_redmine_project_id(const redmine_client::api::Redmine& redmine,
                                           std::string_view project_id_or_name);

// "Tracker not found in list" when no tracker has this name.
std::uint64_t resolve_redmine_tracker_id(const redmine_client::api::Redmine& redmine,
                                         std::string_view tracker_name);

// "Issue priority not found in list" when no priority has this name.
std::uint64_t resolve_redmine_priority_id(const redmine_client::api::Redmine& redmine,
                                          std::string_view priority_name);

// "issue status not found in list" when no status has this name.
std::uint64_t resolve_redmine_issue_status_id(const redmine_client::api::Redmine& redmine,
                                              std::string_view issue_status_name);

// "Issue category not found in list" when the project has no category of this name.
std::uint64_t resolve_redmine_issue_category_id(const redmine_client::api::Redmine& redmine,
                                                std::uint64_t project_id,
                                                std::string_view issue_category_name);

// "Custom field not found in list" when the project offers no issue custom field of this name.
std::uint64_t resolve_redmine_custom_field_id(const redmine_client::api::Redmine& redmine,
                                              std::uint64_t project_id,
                                              std::string_view custom_field_name);

// A decimal name ("+" allowed, fits 64 bits) is a user id checked with the user request (a
// failure is logged at ERROR and gives nothing); any other name is the display name of a member
// user or the name of a member group of the project. Nothing when no member matches.
std::optional<std::uint64_t>
resolve_redmine_assignee_id(const redmine_client::api::Redmine& redmine, std::uint64_t project_id,
                            std::string_view name);

} // namespace ferrycat::redmine
