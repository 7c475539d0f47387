/*
 * Pairs a nested OIDC group with the mapping's own UUID and describes both to the shared JSON
 * reader.
 */
#pragma once

#include "deptrack_client/models/oidc_group.hpp"
#include "deptrack_client/models/reading.hpp"
#include "deptrack_client/models/uuid.hpp"

#include <memory>
#include <optional>

namespace deptrack_client::models::mapped_oidc_group {

// An OIDC group mapped to a team.
struct MappedOidcGroup {
  // Null when the key is absent; check before dereferencing. The unique_ptr also makes the record
  // move-only.
  std::unique_ptr<models::OidcGroup> group;
  Uuid uuid;

  static constexpr auto json_record() {
    return json::record("MappedOidcGroup",
                        json::optional("group", &MappedOidcGroup::group),
                        json::field("uuid", &MappedOidcGroup::uuid));
  }
};

} // namespace deptrack_client::models::mapped_oidc_group

namespace deptrack_client::models {
using mapped_oidc_group::MappedOidcGroup;
} // namespace deptrack_client::models
