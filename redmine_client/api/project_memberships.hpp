/*
 * Models the memberships of a project and the paged request that lists them. A caller fills Fields
 * and passes it to build(), which checks it and returns a finished request; the client then takes
 * method, path and wrapper key from that request and reads entries of type Item. A request does
 * not change its fields once built.
 */
#pragma once

#include "platform/json/json.hpp"
#include "redmine_client/api/groups.hpp"
#include "redmine_client/api/project_essentials.hpp"
#include "redmine_client/api/request.hpp"
#include "redmine_client/api/roles.hpp"
#include "redmine_client/api/users.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace redmine_client::api::project_memberships {

// One membership of a project: a user or a group (the reader enforces neither) with roles.
struct ProjectMembership {
  std::uint64_t id = 0;
  projects::ProjectEssentials project;
  // Test `user` and `group` separately before use: either may be absent, and the type itself does
  // not rule out both or neither.
  std::optional<users::UserEssentials> user;
  std::optional<groups::GroupEssentials> group;
  std::vector<roles::RoleEssentials> roles;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record("ProjectMembership",
                        json::field("id", &ProjectMembership::id),
                        json::field("project", &ProjectMembership::project),
                        json::optional("user", &ProjectMembership::user),
                        json::optional("group", &ProjectMembership::group),
                        json::field("roles", &ProjectMembership::roles));
  }
};

FERRY_REDMINE_BUILDER_ERROR(ListProjectMembershipsBuilderError);

// GET "projects/{id or identifier}/memberships.json", paged under "memberships".
class ListProjectMemberships final : public Endpoint, public Pageable {
public:
  using Item = ProjectMembership;
  struct Fields {
    std::optional<std::string> project_id_or_name = {};
  };
  // Throws ListProjectMembershipsBuilderError (UninitializedField "project_id_or_name").
  static ListProjectMemberships build(Fields fields);

  const Fields& fields() const { return m_fields; }
  Method method() const override { return Method::Get; }
  std::string endpoint() const override;
  // Must match the key in the answer that holds the list of entries, since that is where the items
  // of a page are found.
  std::string_view response_wrapper_key() const override { return "memberships"; }

private:
  // Private, so that outside code has to go through build() and its check.
  explicit ListProjectMemberships(Fields fields) : m_fields(std::move(fields)) {}
  Fields m_fields;
};

} // namespace redmine_client::api::project_memberships
