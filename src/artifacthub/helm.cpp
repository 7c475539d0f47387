/*
 * Fetches one Helm package's details and turns its available versions into the text of a single
 * potential issue. collect_helm_issues sends the request and hands the answer's versions to
 * write_helm_versions, which walks them in order, stops at the version in use and has
 * write_version add a line for each one it keeps. The text grows in one string passed down by
 * reference, and the flag the walk returns travels with it into the issue. The API base serves the
 * request, the web base only the links.
 */
#include "src/artifacthub/helm.hpp"

#include "artifacthub_client/apis/packages_api.hpp"
#include "src/markup/markup.hpp"
#include "src/source/frame.hpp"

#include <fmt/format.h>

#include <chrono>

#ifndef FERRY_ARTIFACT_HUB_API_BASE
#error "the build sets FERRY_ARTIFACT_HUB_API_BASE"
#endif

namespace ferrycat::artifacthub {

namespace {

constexpr std::string_view k_web_base = "https://artifacthub.io";
constexpr std::string_view k_user_agent = "ferrycat v0.14.5";
// Two line breaks leave a blank line, so the next piece starts a paragraph of its own in the
// markup.
constexpr std::string_view k_line_end = "\r\n\r\n";

std::string package_page(std::string_view web_base, const options::HelmOptions& helm) {
  return fmt::format("{}/packages/helm/{}/{}", web_base, helm.repository, helm.package);
}

void write_version(std::string& text, markup::MarkupFormat format, const std::string& page,
                   const artifacthub_client::models::PackageAllOfAvailableVersions& version) {
  const std::string version_link =
      markup::link(format, version.version, page + "/" + version.version);
  // Each optional piece carries its own space, so an empty one leaves no double or trailing blank
  // in the line.
  const std::string_view prerelease = version.prerelease ? "(pre-release) " : "";
  const std::string_view security =
      version.contains_security_updates ? " (contains security updates)" : "";
  const std::string released = release_time(version.ts);
  if (version.app_version) {
    text += fmt::format("Available version {} {}with application version {} released {}{}",
                        version_link,
                        prerelease,
                        *version.app_version,
                        released,
                        security);
  } else {
    // The service leaves the key out for a chart published without an application version.
    text += fmt::format(
        "Available version {} {}released {}{}", version_link, prerelease, released, security);
  }
  text += k_line_end;
}

} // namespace

BaseUrls default_base_urls() {
  return BaseUrls{.api = FERRY_ARTIFACT_HUB_API_BASE, .web = std::string(k_web_base)};
}

std::string release_time(std::int32_t ts) {
  using namespace std::chrono;
  const sys_seconds at{seconds(ts)};
  // floor rounds towards the past where a cast would truncate towards zero: -1 falls on 1969-12-31
  // and leaves 86399 seconds, 23:59:59, instead of day zero with a negative time.
  const auto day = floor<days>(at);
  const year_month_day date{day};
  const hh_mm_ss time{at - day};
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02} +00:00:00",
                     static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()),
                     static_cast<unsigned>(date.day()),
                     time.hours().count(),
                     time.minutes().count(),
                     time.seconds().count());
}

bool write_helm_versions(
    std::string& text, markup::MarkupFormat format, const options::HelmOptions& helm,
    const std::vector<artifacthub_client::models::PackageAllOfAvailableVersions>& versions,
    std::string_view web_base) {
  const std::string page = package_page(web_base, helm);
  text += markup::link(format, "Artifact Hub", page);
  text += k_line_end;
  text += fmt::format("Latest known version / version in use: {}", helm.latest_known_version);
  text += k_line_end;
  // Stays false when nothing is listed or when the version in use is the first one listed.
  bool create_if_missing = false;
  for (const auto& version : versions) {
    // Skipped before the comparison below, so a hidden prerelease that is itself the version in
    // use does not end the walk.
    if (version.prerelease && !helm.prereleases) {
      continue;
    }
    write_version(text, format, page, version);
    // Compared as exact text, and only after writing, so the version in use gets its line too.
    // Without a match the walk runs to the end of the answer.
    if (version.version == helm.latest_known_version) {
      break;
    }
    create_if_missing = true;
  }
  return create_if_missing;
}

void collect_helm_issues(const options::HelmOptions& helm, const SourceContext& source,
                         std::vector<PotentialIssue>& potential_issues, const BaseUrls& urls) {
  auto configuration = artifacthub_client::apis::configuration::Configuration::create();
  configuration.base_path = urls.api;
  configuration.user_agent = std::string(k_user_agent);
  const auto package = artifacthub_client::apis::packages_api::get_helm_package_details(
      configuration, helm.repository, helm.package);

  const auto& redmine = source.redmine_options;
  std::string body;
  const bool create_if_missing =
      write_helm_versions(body, redmine.markup_format, helm, package.available_versions, urls.web);
  potential_issues.push_back(
      potential_issue(source,
                      redmine.issue_subject,
                      release_description(redmine.prefix, body, redmine.suffix),
                      create_if_missing));
}

} // namespace ferrycat::artifacthub
