/*
 * Reads a recommendation whose single key is optional in an object but not in the array form: {}
 * gives an empty url, while [] fails with an invalid length of 0.
 */
#pragma once

#include "artifacthub_client/models/reading.hpp"

#include <optional>
#include <string>

namespace artifacthub_client::models::package_all_of_recommendations {

// One package recommended alongside.
struct PackageAllOfRecommendations {
  std::optional<std::string> url;

  static constexpr auto json_record() {
    return json::record("PackageAllOfRecommendations",
                        json::optional("url", &PackageAllOfRecommendations::url));
  }
};

} // namespace artifacthub_client::models::package_all_of_recommendations

namespace artifacthub_client::models {
using package_all_of_recommendations::PackageAllOfRecommendations;
} // namespace artifacthub_client::models
