#pragma once

#include "platform/cli/command.hpp"
#include "platform/cli/matches.hpp"
#include "src/options/content_select_options.hpp"
#include "src/source/context.hpp"
#include "src/source/potential_issue.hpp"

#include <string_view>
#include <vector>

namespace ferrycat::content_select {

// The "content-select" subcommand: one issue per mailing listed for too long, framed by the
// source itself. A status outside 2xx ends the run at once (DirectExit).
struct Subcommand {
  static constexpr std::string_view k_name = "content-select";
  static constexpr std::string_view k_debug_name = "ContentSelect";
  static constexpr std::string_view k_about =
      "Content Select, requires CONTENT_SELECT_API_KEY environment variable";

  options::ContentSelectOptions options;

  static platform::cli::Command augment_args(platform::cli::Command command);
  static Subcommand from_arg_matches(platform::cli::ArgMatches& matches);
  RunGuard run(const SourceContext& source, std::vector<PotentialIssue>& potential_issues) const;
};

} // namespace ferrycat::content_select
