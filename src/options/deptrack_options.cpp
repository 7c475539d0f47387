/*
 * Declares the arguments of the "deptrack" subcommand, reads them back into a DeptrackOptions
 * record and prints that record for debugging. The argument ids link the steps: the same two
 * strings appear in the group, in the argument definitions and in the reads.
 */
#include "src/options/deptrack_options.hpp"

namespace ferrycat::options {

using platform::cli::Action;
using platform::cli::Arg;

platform::cli::Command DeptrackOptions::augment_args(platform::cli::Command command) {
  command.group(
      {.id = "DeptrackOptions", .members = {"deptrack_project_name", "issue_for_outdated_only"}});
  command
      .arg(Arg{.id = "deptrack_project_name",
               .long_name = "deptrack-project-name",
               .value_name = "DEPTRACK_PROJECT_NAME",
               .help = "the name of the project to fetch",
               .required = true})
      .arg(Arg{.id = "issue_for_outdated_only",
               .long_name = "issue-for-outdated-only",
               .action = Action::SetTrue,
               .value_name = "ISSUE_FOR_OUTDATED_ONLY",
               .help = "also create issues for outdated components if no security problems are "
                       "found"});
  // The collector's own version, not the program's.
  command.about("Fetches information from Dependency Track for ferrycat").version("0.6.6");
  // When Options::command() builds the tree, its subcommand() helper replaces the about text set
  // here but leaves the version alone.
  return command;
}

DeptrackOptions DeptrackOptions::from_arg_matches_mut(platform::cli::ArgMatches& matches) {
  DeptrackOptions options;
  // Values are looked up by id, not by long name: `--deptrack-project-name` is read as
  // `deptrack_project_name`.
  options.deptrack_project_name = matches.remove_required<std::string>("deptrack_project_name");
  options.issue_for_outdated_only = matches.remove_required<bool>("issue_for_outdated_only");
  return options;
}

void DeptrackOptions::write_debug(platform::debug::Writer& w) const {
  w.record("DeptrackOptions")
      .field("deptrack_project_name", deptrack_project_name)
      .field("issue_for_outdated_only", issue_for_outdated_only)
      .finish();
}

} // namespace ferrycat::options
