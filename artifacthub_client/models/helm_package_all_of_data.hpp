/*
 * Reads a chart's metadata object by a record that ties each JSON key to a member. All the keys
 * are optional, so {} reads, and a null or missing dependencies list leaves the member empty,
 * unlike [], which gives an empty list.
 */
#pragma once

#include "artifacthub_client/models/helm_package_all_of_data_dependencies.hpp"
#include "artifacthub_client/models/reading.hpp"

#include <optional>
#include <string>
#include <vector>

namespace artifacthub_client::models::helm_package_all_of_data {

// Chart metadata.
struct HelmPackageAllOfData {
  // Filled from the key apiVersion; an input key api_version is skipped as unknown.
  std::optional<std::string> api_version;
  std::optional<std::vector<HelmPackageAllOfDataDependencies>> dependencies;
  std::optional<std::string> kube_version;
  std::optional<std::string> type;

  static constexpr auto json_record() {
    return json::record(
        "HelmPackageAllOfData",
        json::optional("apiVersion", &HelmPackageAllOfData::api_version).named("api_version"),
        json::optional("dependencies", &HelmPackageAllOfData::dependencies),
        json::optional("kubeVersion", &HelmPackageAllOfData::kube_version).named("kube_version"),
        json::optional("type", &HelmPackageAllOfData::type));
  }
};

} // namespace artifacthub_client::models::helm_package_all_of_data

namespace artifacthub_client::models {
using helm_package_all_of_data::HelmPackageAllOfData;
} // namespace artifacthub_client::models
