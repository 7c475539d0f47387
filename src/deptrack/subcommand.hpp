#pragma once

#include "platform/cli/command.hpp"
#include "platform/cli/matches.hpp"
#include "src/options/deptrack_options.hpp"
#include "src/source/context.hpp"
#include "src/source/potential_issue.hpp"

#include <string_view>
#include <vector>

namespace ferrycat::deptrack {

// The "deptrack" subcommand: one issue per project entry that Dependency-Track lists for the
// name, subject "--subject - version" ("no version" without one), a new issue only when the
// collector asks for action.
struct Subcommand {
  static constexpr std::string_view k_name = "deptrack";
  static constexpr std::string_view k_debug_name = "DependencyTrack";
  static constexpr std::string_view k_about = "Dependency Track";

  options::DeptrackOptions options;

  static platform::cli::Command augment_args(platform::cli::Command command);
  static Subcommand from_arg_matches(platform::cli::ArgMatches& matches);
  // Reads the settings from the run's environment; any fault of the collector or the writer
  // ends the run before a record is added.
  RunGuard run(const SourceContext& source, std::vector<PotentialIssue>& potential_issues) const;
};

} // namespace ferrycat::deptrack
