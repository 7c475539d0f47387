#pragma once

#include "platform/cli/command.hpp"
#include "platform/cli/matches.hpp"
#include "src/options/release_options.hpp"

#include <string_view>

namespace ferrycat::artifacthub {

// The "artifact-hub" subcommand. Its source is not built yet, so it has no run.
struct Subcommand {
  static constexpr std::string_view k_name = "artifact-hub";
  static constexpr std::string_view k_debug_name = "ArtifactHub";
  static constexpr std::string_view k_about = "Artifact Hub";

  options::ArtifactHubOptions options;

  static platform::cli::Command augment_args(platform::cli::Command command);
  static Subcommand from_arg_matches(platform::cli::ArgMatches& matches);
};

} // namespace ferrycat::artifacthub
