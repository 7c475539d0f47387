/*
 * Describes a service account together with its teams and permissions. Team lists service accounts
 * in turn, so the headers include each other: this one declares Team and Permission, defines its
 * struct, and then pulls in their definitions.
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

namespace deptrack_client::models::service_account {

// A service account.
struct ServiceAccount {
  std::optional<std::string> email;
  std::optional<std::vector<models::Permission>> permissions;
  std::optional<bool> suspended;
  std::optional<std::vector<models::Team>> teams;
  std::string username;

  static constexpr auto json_record() {
    return json::record("ServiceAccount",
                        json::optional("email", &ServiceAccount::email),
                        json::optional("permissions", &ServiceAccount::permissions),
                        json::optional("suspended", &ServiceAccount::suspended),
                        json::optional("teams", &ServiceAccount::teams),
                        json::field("username", &ServiceAccount::username));
  }
};

} // namespace deptrack_client::models::service_account

namespace deptrack_client::models {
using service_account::ServiceAccount;
} // namespace deptrack_client::models

#include "deptrack_client/models/permission.hpp"
#include "deptrack_client/models/team.hpp"
