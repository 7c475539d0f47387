/*
 * Builds the request for a project's issue categories, refusing one without a project and encoding
 * the project into the path.
 */
#include "redmine_client/api/issue_categories.hpp"

#include "platform/url/url.hpp"

#include <fmt/format.h>

namespace redmine_client::api::issue_categories {

std::string ListIssueCategories::endpoint() const {
  return fmt::format("projects/{}/issue_categories.json",
                     platform::url::encode_path_segment(m_fields.project_id_or_name.value_or("")));
}

ListIssueCategories ListIssueCategories::build(Fields fields) {
  // Only absence is refused; a text that is present but empty passes.
  if (!fields.project_id_or_name) {
    throw ListIssueCategoriesBuilderError::uninitialized_field("project_id_or_name");
  }
  return ListIssueCategories(std::move(fields));
}

} // namespace redmine_client::api::issue_categories
