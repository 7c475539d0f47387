/*
 * Holds one user record and the table that ties its members to JSON keys, which the readers use to
 * fill it and the debug printer to show it. Team and Permission hold lists of users and a user
 * holds lists of them, so the headers form a cycle. It is broken by declaring both types first,
 * defining the record, and including their full headers last.
 */
#pragma once

#include "deptrack_client/models/reading.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Records that nest this one in turn: declared here, defined at the end of the file.
namespace deptrack_client::models::team {
// A vector member may name an incomplete type, but the type must be complete before the vector is
// used, hence the includes at the end.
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

namespace deptrack_client::models::managed_user {

// A user managed by the server; both password fields show as the mask.
struct ManagedUser {
  std::optional<std::string> confirm_password;
  std::optional<std::string> email;
  std::optional<bool> force_password_change;
  std::optional<std::string> fullname;
  // Required: text without the key fails with "missing field `lastPasswordChange`", so the 0 never
  // stands in for an absent key.
  std::int64_t last_password_change = 0;
  std::optional<std::string> new_password;
  std::optional<bool> non_expiry_password;
  std::optional<std::vector<models::Permission>> permissions;
  std::optional<bool> suspended;
  std::optional<std::vector<models::Team>> teams;
  std::string username;

  // Entry order matters: the array form is read by position, and missing keys are reported in this
  // order.
  static constexpr auto json_record() {
    return json::record(
        "ManagedUser",
        json::optional("confirmPassword", &ManagedUser::confirm_password)
            .named("confirm_password")
            .masked(),
        json::optional("email", &ManagedUser::email),
        json::optional("forcePasswordChange", &ManagedUser::force_password_change)
            .named("force_password_change"),
        json::optional("fullname", &ManagedUser::fullname),
        json::field("lastPasswordChange", &ManagedUser::last_password_change)
            .named("last_password_change"),
        json::optional("newPassword", &ManagedUser::new_password).named("new_password").masked(),
        json::optional("nonExpiryPassword", &ManagedUser::non_expiry_password)
            .named("non_expiry_password"),
        json::optional("permissions", &ManagedUser::permissions),
        json::optional("suspended", &ManagedUser::suspended),
        json::optional("teams", &ManagedUser::teams),
        json::field("username", &ManagedUser::username));
  }
};

} // namespace deptrack_client::models::managed_user

namespace deptrack_client::models {
using managed_user::ManagedUser;
} // namespace deptrack_client::models

#include "deptrack_client/models/permission.hpp"
#include "deptrack_client/models/team.hpp"
