/*
 * Maps an LDAP user to a record that can hold the user's permissions and teams. The forward
 * declarations at the top and the includes at the bottom belong together: the first let the struct
 * compile, the second make it usable.
 */
#pragma once

#include "deptrack_client/models/reading.hpp"

#include <optional>
#include <string>
#include <vector>

// Records that nest this one in turn: declared here, defined at the end of the file.
namespace deptrack_client::models::team {
struct Team;
}
namespace deptrack_client::models {
using team::Team;
}
namespace deptrack_client::models::permission {
struct Permission;
}
namespace deptrack_client::models {
using permission::Permission;
}

namespace deptrack_client::models::ldap_user {

// A user from LDAP.
struct LdapUser {
  std::optional<std::string> dn;
  std::optional<std::string> email;
  // std::vector may be a member while its element type is incomplete, but Permission must be
  // complete before the vector's members are used. The same holds for teams.
  std::optional<std::vector<models::Permission>> permissions;
  std::optional<std::vector<models::Team>> teams;
  std::string username;

  static constexpr auto json_record() {
    return json::record("LdapUser",
                        json::optional("dn", &LdapUser::dn),
                        json::optional("email", &LdapUser::email),
                        json::optional("permissions", &LdapUser::permissions),
                        json::optional("teams", &LdapUser::teams),
                        json::field("username", &LdapUser::username));
  }
};

} // namespace deptrack_client::models::ldap_user

namespace deptrack_client::models {
using ldap_user::LdapUser;
} // namespace deptrack_client::models

#include "deptrack_client/models/permission.hpp"
#include "deptrack_client/models/team.hpp"
