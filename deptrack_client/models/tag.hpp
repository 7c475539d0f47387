#pragma once

#include "deptrack_client/models/reading.hpp"

#include <optional>
#include <string>

namespace deptrack_client::models::tag {

// A tag of a project or vulnerability.
struct Tag {
  std::string name;

  static constexpr auto json_record() {
    return json::record("Tag", json::field("name", &Tag::name));
  }
};

} // namespace deptrack_client::models::tag

namespace deptrack_client::models {
using tag::Tag;
} // namespace deptrack_client::models
