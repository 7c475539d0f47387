#pragma once

#include "platform/cli/command.hpp"
#include "platform/cli/matches.hpp"
#include "src/options/release_options.hpp"

#include <string_view>

namespace ferrycat::github {

// The "github" subcommand. Its source is not built yet, so it has no run.
struct Subcommand {
  static constexpr std::string_view k_name = "github";
  static constexpr std::string_view k_debug_name = "GitHub";
  static constexpr std::string_view k_about = "GitHub";

  options::GitHubOptions options;

  static platform::cli::Command augment_args(platform::cli::Command command);
  static Subcommand from_arg_matches(platform::cli::ArgMatches& matches);
};

} // namespace ferrycat::github
