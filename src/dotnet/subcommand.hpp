#pragma once

#include "platform/cli/command.hpp"
#include "platform/cli/matches.hpp"
#include "src/options/package_tool_options.hpp"
#include "src/source/context.hpp"
#include "src/source/potential_issue.hpp"

#include <string_view>
#include <vector>

namespace ferrycat::dotnet {

// The "dotnet-outdated" subcommand: one issue with dotnet's report, `--subject` unchanged,
// a new issue only when dotnet says an update is required.
struct Subcommand {
  static constexpr std::string_view k_name = "dotnet-outdated";
  static constexpr std::string_view k_debug_name = "DotnetOutdated";
  static constexpr std::string_view k_about = "dotnet outdated";

  options::DotnetOutdatedOptions options;

  static platform::cli::Command augment_args(platform::cli::Command command);
  static Subcommand from_arg_matches(platform::cli::ArgMatches& matches);
  RunGuard run(const SourceContext& source, std::vector<PotentialIssue>& potential_issues) const;
};

} // namespace ferrycat::dotnet
