#pragma once

#include "deptrack_client/models/reading.hpp"
#include "deptrack_client/models/uuid.hpp"

#include <optional>
#include <string>

namespace deptrack_client::models::parent {

// The short reference to the parent of a project list element.
struct Parent {
  std::string name;
  Uuid uuid;
  std::optional<std::string> version;

  static constexpr auto json_record() {
    return json::record("Parent",
                        json::field("name", &Parent::name),
                        json::field("uuid", &Parent::uuid),
                        json::optional("version", &Parent::version));
  }
};

} // namespace deptrack_client::models::parent

namespace deptrack_client::models {
using parent::Parent;
} // namespace deptrack_client::models
