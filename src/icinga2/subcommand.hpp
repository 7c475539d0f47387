#pragma once

#include "platform/cli/command.hpp"
#include "platform/cli/matches.hpp"
#include "src/options/icinga2_options.hpp"
#include "src/source/context.hpp"
#include "src/source/potential_issue.hpp"

#include <string_view>
#include <vector>

namespace ferrycat::icinga2 {

// The "icinga2" subcommand: `icinga2 host FILTER` or `icinga2 service FILTER`, one issue per
// object found.
struct Subcommand {
  static constexpr std::string_view k_name = "icinga2";
  static constexpr std::string_view k_debug_name = "Icinga2";
  static constexpr std::string_view k_about = "Icinga2";

  options::Icinga2Options options;

  static platform::cli::Command augment_args(platform::cli::Command command);
  static Subcommand from_arg_matches(platform::cli::ArgMatches& matches);
  RunGuard run(const SourceContext& source, std::vector<PotentialIssue>& potential_issues) const;
};

} // namespace ferrycat::icinga2
