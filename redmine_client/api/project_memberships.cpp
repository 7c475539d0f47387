#include "redmine_client/api/project_memberships.hpp"

#include "platform/url/url.hpp"

#include <fmt/format.h>

namespace redmine_client::api::project_memberships {

std::string ListProjectMemberships::endpoint() const {
  return fmt::format("projects/{}/memberships.json", platform::url::encode_path_segment(m_project));
}

ListProjectMemberships ListProjectMemberships::Builder::build() const {
  if (!m_project) {
    throw ListProjectMembershipsBuilderError::uninitialized_field("project_id_or_name");
  }
  return ListProjectMemberships(*m_project);
}

} // namespace redmine_client::api::project_memberships
