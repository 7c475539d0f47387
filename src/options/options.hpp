#pragma once

#include "platform/cli/command.hpp"
#include "platform/cli/matches.hpp"
#include "platform/cli/parser.hpp"
#include "src/options/content_select_options.hpp"
#include "src/options/deptrack_options.hpp"
#include "src/options/icinga2_options.hpp"
#include "src/options/package_tool_options.hpp"
#include "src/options/redmine_options.hpp"
#include "src/options/release_options.hpp"
#include "src/options/zot_options.hpp"

#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace ferrycat::options {

// One type per subcommand, each carrying its option record.
namespace tool {
struct ComposerOutdated {
  ComposerOutdatedOptions options;
};
struct NpmOutdated {};
struct NpmAudit {};
struct DotnetOutdated {
  DotnetOutdatedOptions options;
};
struct DependencyTrack {
  DeptrackOptions options;
};
struct Icinga2 {
  Icinga2Options options;
};
struct GitHub {
  GitHubOptions options;
};
struct ArtifactHub {
  ArtifactHubOptions options;
};
struct ContentSelect {
  ContentSelectOptions options;
};
struct Zot {
  ZotOptions options;
};
} // namespace tool

// The chosen subcommand, in the order of the help listing.
using Tool = std::variant<tool::ComposerOutdated, tool::NpmOutdated, tool::NpmAudit,
                          tool::DotnetOutdated, tool::DependencyTrack, tool::Icinga2, tool::GitHub,
                          tool::ArtifactHub, tool::ContentSelect, tool::Zot>;

// The subcommand's name as typed: "composer-outdated", "npm-audit", "icinga2", ….
std::string_view subcommand_name(const Tool& tool);

// The parsed command line.
struct Options {
  bool dry_run = false;
  Tool tool;
  RedmineOptions redmine;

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

} // namespace ferrycat::options
