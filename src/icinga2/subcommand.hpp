#pragma once

#include "platform/cli/command.hpp"
#include "platform/cli/matches.hpp"
#include "src/options/icinga2_options.hpp"

#include <string_view>

namespace ferrycat::icinga2 {

// The "icinga2" subcommand. Its source is not built yet, so it has no run.
struct Subcommand {
  static constexpr std::string_view k_name = "icinga2";
  static constexpr std::string_view k_debug_name = "Icinga2";
  static constexpr std::string_view k_about = "Icinga2";

  options::Icinga2Options options;

  static platform::cli::Command augment_args(platform::cli::Command command);
  static Subcommand from_arg_matches(platform::cli::ArgMatches& matches);
};

} // namespace ferrycat::icinga2
