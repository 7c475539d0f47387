#pragma once

#include "artifacthub_client/models/reading.hpp"

#include <string>

namespace artifacthub_client::models::link {

// One link of a package.
struct Link {
  std::string name;
  std::string url;

  static constexpr auto json_record() {
    return json::record("Link", json::field("name", &Link::name), json::field("url", &Link::url));
  }
};

} // namespace artifacthub_client::models::link

namespace artifacthub_client::models {
using link::Link;
} // namespace artifacthub_client::models
