/*
 * Holds one OIDC user and the table that maps its members to JSON keys for reading and printing.
 * Team and Permission refer back to users, so both are only declared before the record, and their
 * headers come after it.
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

namespace deptrack_client::models::oidc_user {

// A user from OIDC.
struct OidcUser {
  std::optional<std::string> email;
  // Unset when the key is absent, but set and empty for [], so test the optional before the list.
  std::optional<std::vector<models::Permission>> permissions;
  std::optional<std::string> subject_identifier;
  std::optional<std::vector<models::Team>> teams;
  std::string username;

  // Only username is required. Where key and member names differ, named supplies the one that
  // debug output shows.
  static constexpr auto json_record() {
    return json::record("OidcUser",
                        json::optional("email", &OidcUser::email),
                        json::optional("permissions", &OidcUser::permissions),
                        json::optional("subjectIdentifier", &OidcUser::subject_identifier)
                            .named("subject_identifier"),
                        json::optional("teams", &OidcUser::teams),
                        json::field("username", &OidcUser::username));
  }
};

} // namespace deptrack_client::models::oidc_user

namespace deptrack_client::models {
using oidc_user::OidcUser;
} // namespace deptrack_client::models

#include "deptrack_client/models/permission.hpp"
#include "deptrack_client/models/team.hpp"
