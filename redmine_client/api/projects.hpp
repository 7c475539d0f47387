/*
 * Models a project, the request that fetches one, and the enums that shape project queries. The
 * caller names a project and optionally lists ProjectInclude values; GetProject carries them as
 * path and query, and the answer is read as a ProjectWrapper around a Project. Parts of Project
 * stay empty unless the matching include was requested, so the request decides which members a
 * caller may rely on. ProjectStatusFilter is not used by GetProject; it serves the issue list.
 */
#pragma once

#include "platform/json/json.hpp"
#include "platform/time/time.hpp"
#include "redmine_client/api/custom_fields.hpp"
#include "redmine_client/api/enumerations.hpp"
#include "redmine_client/api/issue_categories_essentials.hpp"
#include "redmine_client/api/issue_essentials.hpp"
#include "redmine_client/api/project_essentials.hpp"
#include "redmine_client/api/request.hpp"
#include "redmine_client/api/rfc3339.hpp"
#include "redmine_client/api/trackers.hpp"
#include "redmine_client/api/versions.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace redmine_client::api::projects {

// What the project request may bring along; the names equal the keys of the answer.
enum class ProjectInclude {
  // A new enumerator needs a case in as_value(), and an optional member of Project plus an entry
  // in its record if the answer is to be kept.
  Trackers,
  IssueCategories,
  EnabledModules,
  TimeEntryActivities,
  IssueCustomFields,
};

// "trackers", "issue_categories", "enabled_modules", "time_entry_activities",
// "issue_custom_fields".
std::string as_value(ProjectInclude include);

// The project status filter of the issue list: "1" (active) or "5" (closed).
enum class ProjectStatusFilter { Active, Closed };
// Gives the number as text: Active becomes "1" and Closed becomes "5".
std::string as_value(ProjectStatusFilter filter);

// A module enabled in a project.
struct Module {
  std::uint64_t id = 0;
  std::string name;

  // Both keys are declared with json::field, as is usual here for the short id and name
  // references.
  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record(
        "Module", json::field("id", &Module::id), json::field("name", &Module::name));
  }
};

// One project as the project request answers it.
struct Project {
  std::uint64_t id = 0;
  std::string name;
  // The textual name of the project in paths, such as "web" for the project called "Web".
  // GetProject accepts it in place of the number.
  std::string identifier;
  std::optional<std::string> description;
  std::optional<std::string> homepage;
  std::optional<bool> is_public;
  // Just id and name of the parent; fetching the rest takes another GetProject with that id.
  std::optional<ProjectEssentials> parent;
  std::optional<bool> inherit_members;
  std::optional<issues::AssigneeEssentials> default_assignee;
  std::optional<versions::VersionEssentials> default_version;
  // Read from its own key and not derived from `default_version`, so one may be set while the
  // other is absent.
  std::optional<std::uint64_t> default_version_id;
  std::optional<std::vector<std::uint64_t>> tracker_ids;
  std::optional<std::vector<std::string>> enabled_module_names;
  std::optional<std::vector<std::uint64_t>> issue_custom_field_id;
  std::optional<std::map<std::uint64_t, std::string>> custom_field_values;
  // Kept as the plain number instead of an enum, so a status this code has no name for can still
  // be represented.
  std::uint64_t status = 0;
  platform::time::DateTime created_on;
  platform::time::DateTime updated_on;
  // This member and the four after it correspond to the ProjectInclude values. Check each before
  // dereferencing: a request for IssueCustomFields alone leaves `trackers` empty, for example. An
  // absent optional differs from a present but empty list, which means the project has no such
  // entries.
  std::optional<std::vector<issue_categories::IssueCategoryEssentials>> issue_categories;
  std::optional<std::vector<enumerations::TimeEntryActivityEssentials>> time_entry_activities;
  std::optional<std::vector<Module>> enabled_modules;
  std::optional<std::vector<trackers::TrackerEssentials>> trackers;
  std::optional<std::vector<custom_fields::CustomFieldName>> issue_custom_fields;

  static constexpr auto json_record() {
    namespace json = platform::json;
    using P = Project;
    // The five include members come last and carry may_end_array_early; entries without that mark
    // stay in front of them. Each include key here has to equal the string as_value() gives for
    // its enumerator, or the requested part would not land in its member.
    return json::record(
        "Project",
        json::field("id", &P::id),
        json::field("name", &P::name),
        json::field("identifier", &P::identifier),
        json::optional("description", &P::description),
        json::optional("homepage", &P::homepage),
        json::optional("is_public", &P::is_public),
        json::optional("parent", &P::parent),
        json::optional("inherit_members", &P::inherit_members),
        json::optional("default_assignee", &P::default_assignee),
        json::optional("default_version", &P::default_version),
        json::optional("default_version_id", &P::default_version_id),
        json::optional("tracker_ids", &P::tracker_ids),
        json::optional("enabled_module_names", &P::enabled_module_names),
        json::optional("issue_custom_field_id", &P::issue_custom_field_id),
        json::optional("custom_field_values", &P::custom_field_values),
        json::field("status", &P::status),
        json::field("created_on", &P::created_on).with<Rfc3339>(),
        json::field("updated_on", &P::updated_on).with<Rfc3339>(),
        json::optional("issue_categories", &P::issue_categories).may_end_array_early(),
        json::optional("time_entry_activities", &P::time_entry_activities).may_end_array_early(),
        json::optional("enabled_modules", &P::enabled_modules).may_end_array_early(),
        json::optional("trackers", &P::trackers).may_end_array_early(),
        json::optional("issue_custom_fields", &P::issue_custom_fields).may_end_array_early());
  }
};

// The answer of the project request.
struct ProjectWrapper {
  // The answer nests the project under the single key "project", so callers read `.project` from
  // the response body.
  Project project;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record("ProjectWrapper", json::field("project", &ProjectWrapper::project));
  }
};

// Declared ahead of GetProject because its build() reports a missing field through this type.
FERRY_REDMINE_BUILDER_ERROR(GetProjectBuilderError);

// GET "projects/{id or identifier}.json", the segment percent-encoded.
class GetProject final : public Endpoint {
public:
  using Response = ProjectWrapper;
  struct Fields {
    // Accepts the identifier or the decimal id as text: "web" and std::to_string(id) can address
    // the same project. It is optional only so that build() can tell a forgotten value from a
    // given one.
    std::optional<std::string> project_id_or_name = {};
    std::optional<std::vector<ProjectInclude>> include = {};
  };
  // Throws GetProjectBuilderError (UninitializedField "project_id_or_name").
  static GetProject build(Fields fields);

  const Fields& fields() const { return m_fields; }
  Method method() const override { return Method::Get; }
  std::string endpoint() const override;
  QueryParams parameters() const override;

private:
  // Private, so a GetProject made from Fields has passed the check in build().
  explicit GetProject(Fields fields) : m_fields(std::move(fields)) {}
  Fields m_fields;
};

} // namespace redmine_client::api::projects
