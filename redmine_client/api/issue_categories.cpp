#include "redmine_client/api/issue_categories.hpp"

#include "platform/url/url.hpp"

#include <fmt/format.h>

namespace redmine_client::api::issue_categories {

std::string ListIssueCategories::endpoint() const {
  return fmt::format("projects/{}/issue_categories.json",
                     platform::url::encode_path_segment(m_project));
}

ListIssueCategories ListIssueCategories::Builder::build() const {
  if (!m_project) {
    throw ListIssueCategoriesBuilderError::uninitialized_field("project_id_or_name");
  }
  return ListIssueCategories(*m_project);
}

} // namespace redmine_client::api::issue_categories
