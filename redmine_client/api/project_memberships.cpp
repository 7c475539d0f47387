/*
 * Builds the project memberships request and derives its path from the one field it carries.
 */
#include "redmine_client/api/project_memberships.hpp"

#include "platform/url/url.hpp"

#include <fmt/format.h>

namespace redmine_client::api::project_memberships {

std::string ListProjectMemberships::endpoint() const {
  // The empty fallback is not reached through build(), which refuses an absent value.
  return fmt::format("projects/{}/memberships.json",
                     platform::url::encode_path_segment(m_fields.project_id_or_name.value_or("")));
}

ListProjectMemberships ListProjectMemberships::build(Fields fields) {
  // Only an absent value is refused; an empty string passes.
  if (!fields.project_id_or_name) {
    throw ListProjectMembershipsBuilderError::uninitialized_field("project_id_or_name");
  }
  return ListProjectMemberships(std::move(fields));
}

} // namespace redmine_client::api::project_memberships
