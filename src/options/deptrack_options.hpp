#pragma once

#include "platform/cli/command.hpp"
#include "platform/cli/matches.hpp"
#include "platform/debug/debug.hpp"

#include <string>

namespace ferrycat::options {

// The options of "deptrack".
struct DeptrackOptions {
  std::string deptrack_project_name;
  bool issue_for_outdated_only = false;

  // Adds the group "DeptrackOptions", a placeholder about text and the version "0.6.6".
  static platform::cli::Command augment_args(platform::cli::Command command);
  static DeptrackOptions from_arg_matches_mut(platform::cli::ArgMatches& matches);
  void write_debug(platform::debug::Writer& w) const;
};

} // namespace ferrycat::options
