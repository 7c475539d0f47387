/*
 * Reads a channel object in which nothing is required, so {} gives a channel with neither name nor
 * version. Code that uses a channel has to test both members, as an entry alone promises neither.
 */
#pragma once

#include "artifacthub_client/models/reading.hpp"

#include <optional>
#include <string>

namespace artifacthub_client::models::package_all_of_channels {

// One channel of a package.
struct PackageAllOfChannels {
  std::optional<std::string> name;
  std::optional<std::string> version;

  static constexpr auto json_record() {
    return json::record("PackageAllOfChannels",
                        json::optional("name", &PackageAllOfChannels::name),
                        json::optional("version", &PackageAllOfChannels::version));
  }
};

} // namespace artifacthub_client::models::package_all_of_channels

namespace artifacthub_client::models {
using package_all_of_channels::PackageAllOfChannels;
} // namespace artifacthub_client::models
