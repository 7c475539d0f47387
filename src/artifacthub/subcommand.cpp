#include "src/artifacthub/subcommand.hpp"

#include <utility>

namespace ferrycat::artifacthub {

platform::cli::Command Subcommand::augment_args(platform::cli::Command command) {
  return options::augment_artifacthub_subcommands(std::move(command));
}

Subcommand Subcommand::from_arg_matches(platform::cli::ArgMatches& matches) {
  return Subcommand{.options = options::artifacthub_options_from_arg_matches_mut(matches)};
}

} // namespace ferrycat::artifacthub
