/*
 * Ties an organisation's name, web addresses and contacts to their JSON keys, all as optional.
 * Project, ProjectMetadata and ServiceComponent each own one through a unique_ptr, so a missing
 * organisation is a null pointer there.
 */
#pragma once

#include "deptrack_client/models/organizational_contact.hpp"
#include "deptrack_client/models/reading.hpp"

#include <optional>
#include <string>
#include <vector>

namespace deptrack_client::models::organizational_entity {

// An organisation.
struct OrganizationalEntity {
  // The type tells a missing list (no value) from an empty one, so test the optional before
  // looping.
  std::optional<std::vector<models::OrganizationalContact>> contacts;
  std::optional<std::string> name;
  std::optional<std::vector<std::string>> urls;

  static constexpr auto json_record() {
    return json::record("OrganizationalEntity",
                        json::optional("contacts", &OrganizationalEntity::contacts),
                        json::optional("name", &OrganizationalEntity::name),
                        json::optional("urls", &OrganizationalEntity::urls));
  }
};

} // namespace deptrack_client::models::organizational_entity

namespace deptrack_client::models {
using organizational_entity::OrganizationalEntity;
} // namespace deptrack_client::models
