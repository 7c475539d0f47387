/*
 * Reads a dependency entry whose three keys are all required: {"name":"n","version":"1"} fails
 * with a missing repository, and that error fails the read of the whole chart metadata.
 */
#pragma once

#include "artifacthub_client/models/reading.hpp"

#include <string>

namespace artifacthub_client::models::helm_package_all_of_data_dependencies {

// One dependency of a chart.
struct HelmPackageAllOfDataDependencies {
  std::string name;
  std::string repository;
  std::string version;

  static constexpr auto json_record() {
    // Entry order matters: values given as an array are matched to these entries by position.
    return json::record("HelmPackageAllOfDataDependencies",
                        json::field("name", &HelmPackageAllOfDataDependencies::name),
                        json::field("repository", &HelmPackageAllOfDataDependencies::repository),
                        json::field("version", &HelmPackageAllOfDataDependencies::version));
  }
};

} // namespace artifacthub_client::models::helm_package_all_of_data_dependencies

namespace artifacthub_client::models {
using helm_package_all_of_data_dependencies::HelmPackageAllOfDataDependencies;
} // namespace artifacthub_client::models
