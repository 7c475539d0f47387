#pragma once

#include "platform/cli/command.hpp"
#include "platform/cli/matches.hpp"
#include "platform/debug/debug.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ferrycat::options {

// One `--filter-var`: the name the filter refers to and its JSON value.
using FilterVar = std::pair<std::string, nlohmann::json>;

// "icinga2 host FILTER [--filter-var …]"
struct Icinga2HostOptions {
  std::string filter;
  // In command-line order; a repeated name stays twice.
  std::vector<FilterVar> filter_vars;
  void write_debug(platform::debug::Writer& w) const;
};

// "icinga2 service FILTER [--filter-var …]"
struct Icinga2ServiceOptions {
  std::string filter;
  std::vector<FilterVar> filter_vars;
  void write_debug(platform::debug::Writer& w) const;
};

// The chosen subcommand of "icinga2".
using Icinga2Options = std::variant<Icinga2HostOptions, Icinga2ServiceOptions>;

// Adds the required subcommands "host" and "service" to the "icinga2" command.
platform::cli::Command augment_icinga2_subcommands(platform::cli::Command command);

// Reads the chosen subcommand back; without one fails with "a subcommand is required but one
// was not provided".
Icinga2Options icinga2_options_from_arg_matches_mut(platform::cli::ArgMatches& matches);

// The value parser of `--filter-var`: the name before the first "=", the rest as one JSON
// document. Fails with "invalid KEY=value: no `=` found in `{}`" or "invalid JSON VALUE: {}".
FilterVar parse_key_value(std::string_view text);

} // namespace ferrycat::options
