/*
 * Turns the project enums into the strings Redmine expects and assembles path and query of the
 * project request. GetProject::build checks the fields once, and endpoint() and parameters() then
 * work from the stored copy.
 */
#include "redmine_client/api/projects.hpp"

#include "platform/url/url.hpp"

#include <fmt/format.h>

namespace redmine_client::api::projects {

std::string as_value(ProjectInclude include) {
  switch (include) {
  case ProjectInclude::Trackers:
    return "trackers";
  case ProjectInclude::IssueCategories:
    return "issue_categories";
  case ProjectInclude::EnabledModules:
    return "enabled_modules";
  case ProjectInclude::TimeEntryActivities:
    return "time_entry_activities";
  case ProjectInclude::IssueCustomFields:
    return "issue_custom_fields";
  }
  // Reached only by a value outside the five enumerators.
  return {};
}

std::string as_value(ProjectStatusFilter filter) {
  // Anything other than Active becomes "5", so a further enumerator would need its own branch
  // here.
  return filter == ProjectStatusFilter::Active ? "1" : "5";
}

std::string GetProject::endpoint() const {
  return fmt::format("projects/{}.json",
                     platform::url::encode_path_segment(m_fields.project_id_or_name.value_or("")));
}

QueryParams GetProject::parameters() const {
  QueryParams params;
  params.push_opt("include", m_fields.include);
  return params;
}

GetProject GetProject::build(Fields fields) {
  // Checked before the move, while `fields` still holds its value.
  if (!fields.project_id_or_name) {
    throw GetProjectBuilderError::uninitialized_field("project_id_or_name");
  }
  return GetProject(std::move(fields));
}

} // namespace redmine_client::api::projects
