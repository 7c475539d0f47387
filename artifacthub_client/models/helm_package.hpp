#pragma once

#include "artifacthub_client/models/helm_package_all_of_crds.hpp"
#include "artifacthub_client/models/helm_package_all_of_data.hpp"
#include "artifacthub_client/models/helm_package_all_of_sign_key.hpp"
#include "artifacthub_client/models/link.hpp"
#include "artifacthub_client/models/maintainer.hpp"
#include "artifacthub_client/models/package_all_of_available_versions.hpp"
#include "artifacthub_client/models/package_all_of_channels.hpp"
#include "artifacthub_client/models/package_all_of_containers_images.hpp"
#include "artifacthub_client/models/package_all_of_recommendations.hpp"
#include "artifacthub_client/models/package_all_of_stats.hpp"
#include "artifacthub_client/models/package_base_security_report_summary.hpp"
#include "artifacthub_client/models/package_category_id.hpp"
#include "artifacthub_client/models/reading.hpp"
#include "artifacthub_client/models/repository_summary.hpp"
#include "platform/uuid/uuid.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace artifacthub_client::models::helm_package {

// The kinds of signature a package carries.
enum class Signatures { Prov, Cosign };
constexpr auto json_enum(Signatures) {
  return json::enumeration("Signatures",
                           json::variant(Signatures::Prov, "Prov", "prov"),
                           json::variant(Signatures::Cosign, "Cosign", "cosign"));
}

// The details of one Helm package, as the package-details call answers.
struct HelmPackage {
  // Laid out by size; the table below keeps the order of the keys.
  std::unique_ptr<RepositorySummary> repository;
  std::unique_ptr<PackageBaseSecurityReportSummary> security_report_summary;
  std::unique_ptr<PackageAllOfStats> stats;
  std::unique_ptr<HelmPackageAllOfData> data;
  std::unique_ptr<HelmPackageAllOfSignKey> sign_key;
  std::optional<double> production_organizations_count;
  std::optional<PackageCategoryId> category;
  std::vector<PackageAllOfAvailableVersions> available_versions;
  std::string name;
  std::string normalized_name;
  std::optional<std::vector<Signatures>> signatures;
  std::string version;
  std::optional<std::vector<PackageAllOfChannels>> channels;
  std::optional<std::vector<PackageAllOfContainersImages>> containers_images;
  std::optional<std::vector<std::string>> keywords;
  std::optional<std::vector<Link>> links;
  std::optional<std::vector<Maintainer>> maintainers;
  std::optional<std::vector<PackageAllOfRecommendations>> recommendations;
  std::optional<std::vector<HelmPackageAllOfCrds>> crds;
  std::optional<std::vector<std::map<std::string, nlohmann::json>>> crds_examples;
  std::optional<std::string> app_version;
  std::optional<std::string> description;
  std::optional<std::string> display_name;
  std::optional<std::string> license;
  std::optional<std::string> logo_image_id;
  std::optional<std::string> capabilities;
  std::optional<std::string> content_url;
  std::optional<std::string> default_channel;
  std::optional<std::string> home_url;
  std::optional<std::string> latest_version;
  std::optional<std::string> logo_url;
  std::optional<std::string> provider;
  std::optional<std::string> readme;
  std::int32_t ts = 0;
  std::optional<std::int32_t> security_report_created_at;
  bool contains_security_updates = false;
  bool has_changelog = false;
  bool has_values_schema = false;
  bool prerelease = false;
  std::optional<bool> all_containers_images_whitelisted;
  std::optional<bool> deprecated;
  std::optional<bool> official;
  std::optional<bool> signed_;
  std::optional<bool> is_operator;
  TriState cncf;
  platform::uuid::Uuid package_id;

  static constexpr auto json_record() {
    return json::record(
        "HelmPackage",
        json::optional("all_containers_images_whitelisted",
                       &HelmPackage::all_containers_images_whitelisted),
        json::optional("app_version", &HelmPackage::app_version),
        json::optional("cncf", &HelmPackage::cncf).with<GivenOrNull>().may_end_array_early(),
        json::optional("deprecated", &HelmPackage::deprecated),
        json::optional("description", &HelmPackage::description),
        json::optional("display_name", &HelmPackage::display_name),
        json::optional("license", &HelmPackage::license),
        json::optional("logo_image_id", &HelmPackage::logo_image_id),
        json::field("name", &HelmPackage::name),
        json::field("normalized_name", &HelmPackage::normalized_name),
        json::optional("official", &HelmPackage::official),
        json::field("package_id", &HelmPackage::package_id),
        json::optional("production_organizations_count",
                       &HelmPackage::production_organizations_count),
        json::field("repository", &HelmPackage::repository),
        json::optional("security_report_summary", &HelmPackage::security_report_summary),
        json::optional("signatures", &HelmPackage::signatures),
        json::optional("signed", &HelmPackage::signed_),
        json::field("ts", &HelmPackage::ts),
        json::field("version", &HelmPackage::version),
        json::field("available_versions", &HelmPackage::available_versions),
        json::optional("capabilities", &HelmPackage::capabilities),
        json::optional("category", &HelmPackage::category),
        json::optional("channels", &HelmPackage::channels),
        json::optional("containers_images", &HelmPackage::containers_images),
        json::field("contains_security_updates", &HelmPackage::contains_security_updates),
        json::optional("content_url", &HelmPackage::content_url),
        json::optional("default_channel", &HelmPackage::default_channel),
        json::field("has_changelog", &HelmPackage::has_changelog),
        json::field("has_values_schema", &HelmPackage::has_values_schema),
        json::optional("home_url", &HelmPackage::home_url),
        json::optional("is_operator", &HelmPackage::is_operator),
        json::optional("keywords", &HelmPackage::keywords),
        json::optional("latest_version", &HelmPackage::latest_version),
        json::optional("links", &HelmPackage::links),
        json::optional("logo_url", &HelmPackage::logo_url),
        json::optional("maintainers", &HelmPackage::maintainers),
        json::field("prerelease", &HelmPackage::prerelease),
        json::optional("provider", &HelmPackage::provider),
        json::optional("readme", &HelmPackage::readme),
        json::optional("recommendations", &HelmPackage::recommendations),
        json::optional("security_report_created_at", &HelmPackage::security_report_created_at),
        json::optional("stats", &HelmPackage::stats),
        json::optional("crds", &HelmPackage::crds),
        json::optional("crds_examples", &HelmPackage::crds_examples),
        json::optional("data", &HelmPackage::data),
        json::optional("sign_key", &HelmPackage::sign_key));
  }
};

} // namespace artifacthub_client::models::helm_package

namespace artifacthub_client::models {
using helm_package::HelmPackage;
using helm_package::Signatures;
} // namespace artifacthub_client::models
