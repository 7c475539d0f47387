#include "src/icinga2/subcommand.hpp"

#include <utility>

namespace ferrycat::icinga2 {

platform::cli::Command Subcommand::augment_args(platform::cli::Command command) {
  return options::augment_icinga2_subcommands(std::move(command));
}

Subcommand Subcommand::from_arg_matches(platform::cli::ArgMatches& matches) {
  return Subcommand{.options = options::icinga2_options_from_arg_matches_mut(matches)};
}

} // namespace ferrycat::icinga2
