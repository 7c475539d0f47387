#pragma once

#include "github_client/client.hpp"
#include "src/options/release_options.hpp"
#include "src/source/context.hpp"
#include "src/source/potential_issue.hpp"

#include <cstddef>
#include <string_view>
#include <vector>

// The `github release` source: the first release of a repository that passes the filters
// becomes one potential issue.
namespace ferrycat::github {

// Releases per page asked of GitHub.
inline constexpr std::size_t k_page_size = 10;

// The notes of a release without a body.
inline constexpr std::string_view k_no_body = "No description/body";

// Walks the releases of the repository of `release_options` in the list's order and appends a
// potential issue for the first one that is no draft (unless `--drafts`), no prerelease (unless
// `--prereleases`) and whose tag is not older, as a version, than `--latest-known-release-tag`;
// nothing when none passes. Its subject is "{--subject} - {tag}"; its text the release frame
// around the web address, CR LF ×2, the notes in the run's markup and CR LF ×2; a new issue is
// asked for only when the tag differs from the latest known one byte for byte. Stops asking
// GitHub at the release taken. Throws the client's and the converter's errors unchanged;
// nothing is appended then.
void collect_release_issues(const options::GitHubReleaseOptions& release_options,
                            const SourceContext& source, github_client::Client& client,
                            std::vector<PotentialIssue>& potential_issues);

} // namespace ferrycat::github
