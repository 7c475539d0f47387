/*
 * Reads a container image entry, where only the image key is required: {"name":"i"} fails with a
 * missing image.
 */
#pragma once

#include "artifacthub_client/models/reading.hpp"

#include <optional>
#include <string>

namespace artifacthub_client::models::package_all_of_containers_images {

// One container image a package uses.
struct PackageAllOfContainersImages {
  std::string image;
  std::optional<std::string> name;
  // Three cases stay apart: true, false, and empty when the key was not given. The string "true"
  // is not converted and fails the read.
  std::optional<bool> whitelisted;

  static constexpr auto json_record() {
    return json::record("PackageAllOfContainersImages",
                        json::field("image", &PackageAllOfContainersImages::image),
                        json::optional("name", &PackageAllOfContainersImages::name),
                        json::optional("whitelisted", &PackageAllOfContainersImages::whitelisted));
  }
};

} // namespace artifacthub_client::models::package_all_of_containers_images

namespace artifacthub_client::models {
using package_all_of_containers_images::PackageAllOfContainersImages;
} // namespace artifacthub_client::models
