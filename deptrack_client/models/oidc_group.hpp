/*
 * Holds an OIDC group's name and UUID and lists both as JSON keys for the shared reader.
 */
#pragma once

#include "deptrack_client/models/reading.hpp"
#include "deptrack_client/models/uuid.hpp"

#include <optional>
#include <string>

namespace deptrack_client::models::oidc_group {

// An OIDC group.
struct OidcGroup {
  std::string name;
  Uuid uuid;

  // Both keys are required, and the array form expects name before uuid.
  static constexpr auto json_record() {
    return json::record(
        "OidcGroup", json::field("name", &OidcGroup::name), json::field("uuid", &OidcGroup::uuid));
  }
};

} // namespace deptrack_client::models::oidc_group

namespace deptrack_client::models {
using oidc_group::OidcGroup;
} // namespace deptrack_client::models
