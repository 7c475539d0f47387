/*
 * Walks a repository's releases and turns the first acceptable one into a potential issue. Each
 * release is logged in full, then tested as draft, as prerelease and by version; the first test
 * that fails logs its reason and moves on to the next release. The walk ends at the first release
 * that passes.
 */
#include "src/github/releases.hpp"

#include "platform/log/log.hpp"
#include "platform/version/version.hpp"
#include "src/markup/markup.hpp"
#include "src/source/frame.hpp"

#include <fmt/format.h>

#include <optional>
#include <string>

namespace ferrycat::github {

namespace {

constexpr std::string_view k_target = "ferrycat::github";

// True when the release's tag is older, as a version, than the latest known tag; a tag that is
// no version is never older.
bool older_than_latest_known(const github_client::Release& release,
                             const std::string& latest_known_release_tag) {
  namespace version = platform::version;
  // Without a version on both sides there is no order, so the release stays in the running:
  // "nightly-2024-05-01" passes, and a latest known tag "stable" filters nothing.
  const auto release_version = version::parse_tag(release.tag_name);
  if (!release_version) {
    return false;
  }
  const auto latest_known_release_version = version::parse_tag(latest_known_release_tag);
  if (!latest_known_release_version) {
    return false;
  }
  // Strictly less: an equal version is kept, while 2.0.0-rc.1 counts as older than 2.0.0.
  if (!std::is_lt(version::compare(*release_version, *latest_known_release_version))) {
    return false;
  }
  FERRY_LOG_DEBUG(k_target,
                  "Skipping release with version {} since it is smaller than {}",
                  version::display(*release_version),
                  version::display(*latest_known_release_version));
  return true;
}

} // namespace

void collect_release_issues(const options::GitHubReleaseOptions& release_options,
                            const SourceContext& source, github_client::Client& client,
                            std::vector<PotentialIssue>& potential_issues) {
  github_client::ReleaseWalk walk(
      client, client.list_releases(release_options.owner, release_options.repository, k_page_size));
  // The next page is asked for only when the walk needs it, so leaving the loop early saves
  // requests.
  while (std::optional<github_client::Release> release = walk.next()) {
    FERRY_LOG_DEBUG(
        k_target, "Considering release:\n{}", platform::debug::to_pretty_string(*release));
    // Tested before the prerelease flag, so a release that is both is logged as a draft.
    if (release->draft && !release_options.drafts) {
      FERRY_LOG_DEBUG(k_target, "Skipping draft release");
      continue;
    }
    if (release->prerelease && !release_options.prereleases) {
      FERRY_LOG_DEBUG(k_target, "Skipping prerelease");
      continue;
    }
    if (older_than_latest_known(*release, release_options.latest_known_release_tag)) {
      continue;
    }
    // Only a null or absent body gets the substitute; an empty one stays empty. Conversion comes
    // before the append, so an error in it leaves the list as it was.
    const std::string notes = markup::convert_markdown(source.redmine_options.markup_format,
                                                       release->body ? *release->body : k_no_body);
    // The tags are compared as text here: "v1.0" against a latest known "1.0" is not older, yet it
    // differs and asks for a new issue.
    potential_issues.push_back(potential_issue(
        source,
        fmt::format("{} - {}", source.redmine_options.issue_subject, release->tag_name),
        release_description(source.redmine_options.prefix,
                            fmt::format("{}\r\n\r\n{}\r\n\r\n", release->html_url, notes),
                            source.redmine_options.suffix),
        release->tag_name != release_options.latest_known_release_tag));
    return;
  }
}

} // namespace ferrycat::github
