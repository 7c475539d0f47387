#pragma once

#include "artifacthub_client/models/reading.hpp"

#include <optional>
#include <string>

namespace artifacthub_client::models::helm_package_all_of_crds {

// One custom resource definition a chart brings. The service leaves out
// null-valued keys and annotated entries often name only kind, version and name, so every key
// may be missing.
struct HelmPackageAllOfCrds {
  std::optional<std::string> description;
  std::optional<std::string> display_name;
  std::optional<std::string> kind;
  std::optional<std::string> name;
  std::optional<std::string> version;

  static constexpr auto json_record() {
    return json::record(
        "HelmPackageAllOfCrds",
        json::optional("description", &HelmPackageAllOfCrds::description),
        json::optional("displayName", &HelmPackageAllOfCrds::display_name).named("display_name"),
        json::optional("kind", &HelmPackageAllOfCrds::kind),
        json::optional("name", &HelmPackageAllOfCrds::name),
        json::optional("version", &HelmPackageAllOfCrds::version));
  }
};

} // namespace artifacthub_client::models::helm_package_all_of_crds

namespace artifacthub_client::models {
using helm_package_all_of_crds::HelmPackageAllOfCrds;
} // namespace artifacthub_client::models
