/*
 * Reads one maintainer object, where email and name are required and the id may be missing.
 */
#pragma once

#include "artifacthub_client/models/reading.hpp"
#include "platform/uuid/uuid.hpp"

#include <optional>
#include <string>

namespace artifacthub_client::models::maintainer {

// One maintainer of a package.
struct Maintainer {
  std::string email;
  // Parsed as a UUID while reading, so a malformed id such as "6a1f" fails the read instead of
  // leaving this empty.
  std::optional<platform::uuid::Uuid> maintainer_id;
  std::string name;

  static constexpr auto json_record() {
    return json::record("Maintainer",
                        json::field("email", &Maintainer::email),
                        json::optional("maintainer_id", &Maintainer::maintainer_id),
                        json::field("name", &Maintainer::name));
  }
};

} // namespace artifacthub_client::models::maintainer

namespace artifacthub_client::models {
using maintainer::Maintainer;
} // namespace artifacthub_client::models
