#pragma once

#include "platform/cli/command.hpp"
#include "platform/cli/matches.hpp"
#include "src/artifacthub/helm.hpp"
#include "src/options/release_options.hpp"
#include "src/source/context.hpp"
#include "src/source/potential_issue.hpp"

#include <string_view>
#include <vector>

namespace ferrycat::artifacthub {

// The "artifact-hub" subcommand: one issue per run with the Helm package's versions since the
// one in use.
struct Subcommand {
  static constexpr std::string_view k_name = "artifact-hub";
  static constexpr std::string_view k_debug_name = "ArtifactHub";
  static constexpr std::string_view k_about = "Artifact Hub";

  options::ArtifactHubOptions options;

  static platform::cli::Command augment_args(platform::cli::Command command);
  static Subcommand from_arg_matches(platform::cli::ArgMatches& matches);
  // Against the build's API root and the public site.
  RunGuard run(const SourceContext& source, std::vector<PotentialIssue>& potential_issues) const;
  // The same against `urls` (tests hand in a fake's).
  RunGuard run_against(const SourceContext& source, std::vector<PotentialIssue>& potential_issues,
                       const BaseUrls& urls) const;
};

} // namespace ferrycat::artifacthub
