#pragma once

#include "platform/cli/command.hpp"
#include "platform/cli/matches.hpp"
#include "src/options/deptrack_options.hpp"

#include <string_view>

namespace ferrycat::deptrack {

// The "deptrack" subcommand. Its source is not built yet, so it has no run.
struct Subcommand {
  static constexpr std::string_view k_name = "deptrack";
  static constexpr std::string_view k_debug_name = "DependencyTrack";
  static constexpr std::string_view k_about = "Dependency Track";

  options::DeptrackOptions options;

  static platform::cli::Command augment_args(platform::cli::Command command);
  static Subcommand from_arg_matches(platform::cli::ArgMatches& matches);
};

} // namespace ferrycat::deptrack
