#include "src/deptrack/subcommand.hpp"

#include <utility>

namespace ferrycat::deptrack {

platform::cli::Command Subcommand::augment_args(platform::cli::Command command) {
  return options::DeptrackOptions::augment_args(std::move(command));
}

Subcommand Subcommand::from_arg_matches(platform::cli::ArgMatches& matches) {
  return Subcommand{.options = options::DeptrackOptions::from_arg_matches_mut(matches)};
}

} // namespace ferrycat::deptrack
