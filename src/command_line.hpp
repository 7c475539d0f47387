#pragma once

#include "platform/cli/command.hpp"
#include "platform/cli/matches.hpp"
#include "platform/cli/parser.hpp"
#include "platform/debug/debug.hpp"
#include "src/options/redmine_options.hpp"
#include "src/tool.hpp"

#include <span>
#include <string>
#include <variant>

namespace ferrycat {

// The parsed command line.
struct Options {
  bool dry_run = false;
  Tool tool;
  options::RedmineOptions redmine;

  // The whole command-line definition of ferrycat.
  static platform::cli::Command command();
  // Reads parsed arguments back; fails with platform::cli::Error only on matches that
  // `command()` did not produce.
  static Options from_arg_matches(platform::cli::ArgMatches& matches);

  void write_debug(platform::debug::Writer& w) const;
};

// Either the options or what to print and the exit status instead (help, version, usage error).
using ParsedCommandLine = std::variant<Options, platform::cli::Exit>;

// Parses the process arguments without the program name.
ParsedCommandLine parse_command_line(std::span<const std::string> args);

} // namespace ferrycat
