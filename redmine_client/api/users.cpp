/*
 * Builds the path and query of the user request: id 5 gives "users/5.json", and `include` goes
 * into the query parameters, not the path.
 */
#include "redmine_client/api/users.hpp"

#include <fmt/format.h>

namespace redmine_client::api::users {

std::string as_value(UserInclude include) {
  return include == UserInclude::Memberships ? "memberships" : "groups";
}

std::string GetUser::endpoint() const {
  if (m_fields.id) {
    return fmt::format("users/{}.json", *m_fields.id);
  }
  return "users/current.json";
}

QueryParams GetUser::parameters() const {
  QueryParams params;
  params.push_opt("include", m_fields.include);
  return params;
}

} // namespace redmine_client::api::users
