#include "src/github/subcommand.hpp"

#include <utility>

namespace ferrycat::github {

platform::cli::Command Subcommand::augment_args(platform::cli::Command command) {
  return options::augment_github_subcommands(std::move(command));
}

Subcommand Subcommand::from_arg_matches(platform::cli::ArgMatches& matches) {
  return Subcommand{.options = options::github_options_from_arg_matches_mut(matches)};
}

} // namespace ferrycat::github
