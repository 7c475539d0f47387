#pragma once

#include "platform/cli/command.hpp"
#include "platform/cli/matches.hpp"
#include "platform/debug/debug.hpp"
#include "src/markup/markup_format.hpp"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ferrycat::options {

// Where and how findings go into Redmine; options of the root command, before the subcommand.
struct RedmineOptions {
  std::string project_id_or_name;
  std::string tracker_name;
  std::optional<std::string> priority;
  std::optional<std::string> category;
  // Ordered by name (byte order); absent when `--custom-field` is not given.
  std::optional<std::map<std::string, std::string>> custom_fields;
  std::optional<std::string> assignee_name;
  // In command-line order.
  std::vector<std::string> watchers;
  std::string issue_subject;
  std::string prefix;
  std::string suffix;
  bool create_private_issue = false;
  markup::MarkupFormat markup_format = markup::MarkupFormat::Textile;

  // Adds the group "RedmineOptions" and its twelve options; the caller sets the help heading.
  static platform::cli::Command augment_args(platform::cli::Command command);
  // Takes the values out by field name; a missing required one fails with platform::cli::Error.
  static RedmineOptions from_arg_matches_mut(platform::cli::ArgMatches& matches);

  void write_debug(platform::debug::Writer& w) const;
};

// The value parser of `--custom-field`: splits at the first "=" into name and value (either may
// be empty); without "=" fails with "invalid KEY=value: no `=` found in `{}`".
std::pair<std::string, std::string> parse_key_val(std::string_view text);

} // namespace ferrycat::options
