/*
 * Describes a permission and the three kinds of user that hold it. The user records are declared
 * first, used as vector elements, and completed by the includes at the bottom, which must stay
 * below the struct.
 */
#pragma once

#include "deptrack_client/models/reading.hpp"

#include <optional>
#include <string>
#include <vector>

// Records that nest this one in turn: declared here, defined at the end of the file.
namespace deptrack_client::models::ldap_user {
// Must be declared in this nested namespace: a struct declared straight in models would be a
// different type and clash with the using declaration.
struct LdapUser;
}
namespace deptrack_client::models {
using ldap_user::LdapUser;
}
namespace deptrack_client::models::managed_user {
struct ManagedUser;
}
namespace deptrack_client::models {
using managed_user::ManagedUser;
}
namespace deptrack_client::models::oidc_user {
struct OidcUser;
}
namespace deptrack_client::models {
using oidc_user::OidcUser;
}

namespace deptrack_client::models::permission {

// A permission with the users that hold it.
struct Permission {
  std::optional<std::string> description;
  // A vector may name an element type that is still incomplete, but LdapUser must be complete
  // before any vector member is used.
  std::optional<std::vector<models::LdapUser>> ldap_users;
  std::optional<std::vector<models::ManagedUser>> managed_users;
  std::string name;
  std::optional<std::vector<models::OidcUser>> oidc_users;

  static constexpr auto json_record() {
    return json::record(
        "Permission",
        json::optional("description", &Permission::description),
        json::optional("ldapUsers", &Permission::ldap_users).named("ldap_users"),
        json::optional("managedUsers", &Permission::managed_users).named("managed_users"),
        json::field("name", &Permission::name),
        json::optional("oidcUsers", &Permission::oidc_users).named("oidc_users"));
  }
};

} // namespace deptrack_client::models::permission

namespace deptrack_client::models {
using permission::Permission;
} // namespace deptrack_client::models

#include "deptrack_client/models/ldap_user.hpp"
#include "deptrack_client/models/managed_user.hpp"
#include "deptrack_client/models/oidc_user.hpp"
