/*
 * Ties the text members of a contact person to their JSON keys, all as optional, so an entry may
 * carry any subset of them. OrganizationalEntity, Project and ProjectMetadata hold lists of these
 * contacts by value.
 */
#pragma once

#include "deptrack_client/models/reading.hpp"

#include <optional>
#include <string>

namespace deptrack_client::models::organizational_contact {

// A contact person.
struct OrganizationalContact {
  // An empty optional means no value was given, which differs from an empty string.
  std::optional<std::string> email;
  std::optional<std::string> name;
  std::optional<std::string> phone;

  static constexpr auto json_record() {
    return json::record("OrganizationalContact",
                        json::optional("email", &OrganizationalContact::email),
                        json::optional("name", &OrganizationalContact::name),
                        json::optional("phone", &OrganizationalContact::phone));
  }
};

} // namespace deptrack_client::models::organizational_contact

namespace deptrack_client::models {
using organizational_contact::OrganizationalContact;
} // namespace deptrack_client::models
