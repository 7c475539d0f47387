#pragma once

#include "artifacthub_client/models/reading.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace artifacthub_client::models::package_all_of_available_versions {

// One published version of a package. A chart published without an
// application version comes without "app_version" (the service leaves out null-valued keys).
struct PackageAllOfAvailableVersions {
  std::optional<std::string> app_version;
  bool contains_security_updates = false;
  bool prerelease = false;
  std::int32_t ts = 0;
  std::string version;

  static constexpr auto json_record() {
    return json::record("PackageAllOfAvailableVersions",
                        json::optional("app_version", &PackageAllOfAvailableVersions::app_version),
                        json::field("contains_security_updates",
                                    &PackageAllOfAvailableVersions::contains_security_updates),
                        json::field("prerelease", &PackageAllOfAvailableVersions::prerelease),
                        json::field("ts", &PackageAllOfAvailableVersions::ts),
                        json::field("version", &PackageAllOfAvailableVersions::version));
  }
};

} // namespace artifacthub_client::models::package_all_of_available_versions

namespace artifacthub_client::models {
using package_all_of_available_versions::PackageAllOfAvailableVersions;
} // namespace artifacthub_client::models
