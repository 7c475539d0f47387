/*
 * Joins the icinga2 command line, defined and parsed by the options module, to the collector that
 * gathers the potential issues.
 */
#include "src/icinga2/subcommand.hpp"

#include "src/icinga2/branch.hpp"

#include <utility>

namespace ferrycat::icinga2 {

platform::cli::Command Subcommand::augment_args(platform::cli::Command command) {
  return options::augment_icinga2_subcommands(std::move(command));
}

Subcommand Subcommand::from_arg_matches(platform::cli::ArgMatches& matches) {
  return Subcommand{.options = options::icinga2_options_from_arg_matches_mut(matches)};
}

RunGuard Subcommand::run(const SourceContext& source,
                         std::vector<PotentialIssue>& potential_issues) const {
  collect_icinga2_issues(source, options, potential_issues);
  // Nothing from this run has to stay alive, so the guard is null.
  return nullptr;
}

} // namespace ferrycat::icinga2
