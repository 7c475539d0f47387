#pragma once

#include "platform/cli/command.hpp"
#include "platform/cli/matches.hpp"
#include "src/options/release_options.hpp"
#include "src/source/context.hpp"
#include "src/source/potential_issue.hpp"

#include <string_view>
#include <vector>

namespace ferrycat::github {

// The "github" subcommand: "release" files the first release of a repository that is newer than
// the latest known one, asking GitHub anonymously at FERRYCAT_GITHUB_API_URL or the public API.
struct Subcommand {
  static constexpr std::string_view k_name = "github";
  static constexpr std::string_view k_debug_name = "GitHub";
  static constexpr std::string_view k_about = "GitHub";

  options::GitHubOptions options;

  static platform::cli::Command augment_args(platform::cli::Command command);
  static Subcommand from_arg_matches(platform::cli::ArgMatches& matches);
  // Reads the base URL from the run's environment (an unusable one ends the run before GitHub
  // is asked), then collects the release issue.
  RunGuard run(const SourceContext& source, std::vector<PotentialIssue>& potential_issues) const;
};

} // namespace ferrycat::github
