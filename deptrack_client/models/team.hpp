/*
 * Describes a team with its keys, group mappings, members and permissions. Keys and mapped groups
 * come from headers included at the top, while the user, account and permission records are
 * declared ahead and completed at the bottom, because they and Team refer to each other. The
 * result is a tree of owned values, with no sharing between branches.
 */
#pragma once

#include "deptrack_client/models/api_key.hpp"
#include "deptrack_client/models/mapped_ldap_group.hpp"
#include "deptrack_client/models/mapped_oidc_group.hpp"
#include "deptrack_client/models/reading.hpp"
#include "deptrack_client/models/uuid.hpp"

#include <optional>
#include <string>
#include <vector>

// Records that nest this one in turn: declared here, defined at the end of the file.
namespace deptrack_client::models::managed_user {
struct ManagedUser;
}
namespace deptrack_client::models {
using managed_user::ManagedUser;
}
namespace deptrack_client::models::ldap_user {
struct LdapUser;
}
namespace deptrack_client::models {
using ldap_user::LdapUser;
}
namespace deptrack_client::models::oidc_user {
struct OidcUser;
}
namespace deptrack_client::models {
using oidc_user::OidcUser;
}
namespace deptrack_client::models::service_account {
// Has to match the namespace in which service_account.hpp defines the struct, or the name would
// stand for another type that is never completed.
struct ServiceAccount;
}
namespace deptrack_client::models {
using service_account::ServiceAccount;
}
namespace deptrack_client::models::permission {
struct Permission;
}
namespace deptrack_client::models {
using permission::Permission;
}

namespace deptrack_client::models::team {

// A team with its members, keys and permissions.
struct Team {
  std::optional<std::vector<models::ApiKey>> api_keys;
  // Members are split by kind into this list, managed_users, oidc_users and service_accounts; a
  // full member count has to visit all four and skip the ones without a value.
  std::optional<std::vector<models::LdapUser>> ldap_users;
  std::optional<std::vector<models::ManagedUser>> managed_users;
  std::optional<std::vector<models::MappedLdapGroup>> mapped_ldap_groups;
  std::optional<std::vector<models::MappedOidcGroup>> mapped_oidc_groups;
  std::string name;
  std::optional<std::vector<models::OidcUser>> oidc_users;
  // Each entry is a separate copy that may list users of its own, so a user reached both here and
  // through the team is two objects, and changing one leaves the other alone.
  std::optional<std::vector<models::Permission>> permissions;
  std::optional<std::vector<models::ServiceAccount>> service_accounts;
  Uuid uuid;

  // Can refer to members with incomplete element types because it takes their addresses and does
  // not touch the vectors' contents.
  static constexpr auto json_record() {
    return json::record(
        "Team",
        json::optional("apiKeys", &Team::api_keys).named("api_keys"),
        json::optional("ldapUsers", &Team::ldap_users).named("ldap_users"),
        json::optional("managedUsers", &Team::managed_users).named("managed_users"),
        json::optional("mappedLdapGroups", &Team::mapped_ldap_groups).named("mapped_ldap_groups"),
        json::optional("mappedOidcGroups", &Team::mapped_oidc_groups).named("mapped_oidc_groups"),
        json::field("name", &Team::name),
        json::optional("oidcUsers", &Team::oidc_users).named("oidc_users"),
        json::optional("permissions", &Team::permissions),
        json::optional("serviceAccounts", &Team::service_accounts).named("service_accounts"),
        json::field("uuid", &Team::uuid));
  }
};

} // namespace deptrack_client::models::team

namespace deptrack_client::models {
using team::Team;
} // namespace deptrack_client::models

#include "deptrack_client/models/ldap_user.hpp"
#include "deptrack_client/models/managed_user.hpp"
#include "deptrack_client/models/oidc_user.hpp"
#include "deptrack_client/models/permission.hpp"
#include "deptrack_client/models/service_account.hpp"
