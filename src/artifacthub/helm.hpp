#pragma once

#include "artifacthub_client/models/package_all_of_available_versions.hpp"
#include "src/markup/markup_format.hpp"
#include "src/options/release_options.hpp"
#include "src/source/context.hpp"
#include "src/source/potential_issue.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The "artifact-hub helm" source: the versions of one Helm package since the one in use.
namespace ferrycat::artifacthub {

// Where the source sends its request and where its links point, both without a trailing slash.
struct BaseUrls {
  // The API v1 root.
  std::string api;
  // The public web site.
  std::string web;
};

// The API root compiled into this build (the public service unless the build says otherwise)
// and the public web site, which the links name in every build.
BaseUrls default_base_urls();

// `ts` seconds since the Unix epoch as "2024-03-05 07:08:09 +00:00:00"; every value converts.
std::string release_time(std::int32_t ts);

// Appends the package link, the latest-known line and one line per version in answer order,
// prereleases only with `--prereleases`, down to and including the latest known version.
// Returns whether a version other than the latest known one was listed before it (or without
// it): then a new issue is asked for.
bool write_helm_versions(
    std::string& text, markup::MarkupFormat format, const options::HelmOptions& helm,
    const std::vector<artifacthub_client::models::PackageAllOfAvailableVersions>& versions,
    std::string_view web_base);

// Fetches the package details from `urls.api` once and appends exactly one potential issue:
// `--subject` unchanged, the versions text in the release frame of `--prefix` and `--suffix`.
// Throws the client's error, appending nothing.
void collect_helm_issues(const options::HelmOptions& helm, const SourceContext& source,
                         std::vector<PotentialIssue>& potential_issues, const BaseUrls& urls);

} // namespace ferrycat::artifacthub
