/*
 * Pairs an LDAP group's dn with its UUID and lists both as JSON keys for the shared reader.
 */
#pragma once

#include "deptrack_client/models/reading.hpp"
#include "deptrack_client/models/uuid.hpp"

#include <optional>
#include <string>

namespace deptrack_client::models::mapped_ldap_group {

// An LDAP group mapped to a team.
struct MappedLdapGroup {
  std::string dn;
  Uuid uuid;

  // Both entries use field, not optional, so leaving out either key fails the read.
  static constexpr auto json_record() {
    return json::record("MappedLdapGroup",
                        json::field("dn", &MappedLdapGroup::dn),
                        json::field("uuid", &MappedLdapGroup::uuid));
  }
};

} // namespace deptrack_client::models::mapped_ldap_group

namespace deptrack_client::models {
using mapped_ldap_group::MappedLdapGroup;
} // namespace deptrack_client::models
