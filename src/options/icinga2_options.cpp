/*
 * Defines the "icinga2" subcommands "host" and "service", which take the same arguments, and turns
 * their matches into one of two record types. Each `--filter-var` text passes through
 * parse_key_value while the command line is parsed, so a bad variable is reported as an invalid
 * value and the records hold JSON that is already parsed. The templates and helpers in the unnamed
 * namespace keep the two subcommands identical apart from their names and result types.
 */
#include "src/options/icinga2_options.hpp"

#include <fmt/format.h>

namespace ferrycat::options {

namespace {

using platform::cli::Action;
using platform::cli::Arg;

// The same bound as the system's JSON reader: deeper values are refused before nlohmann sees
// them, because copying or printing a very deep value recurses.
constexpr std::size_t k_max_depth = 127;

// The nesting depth of arrays and objects in `text`, counting only brackets outside strings.
std::size_t nesting_depth(std::string_view text) {
  // For `[{"a":"]"}]` the depth rises to 1 and then 2, the quoted bracket is ignored, and the
  // result is 2. Text without brackets gives 0.
  std::size_t depth = 0;
  std::size_t max_depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      // The character after a backslash is skipped unseen, so the quote in `\"` does not end the
      // string.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // The opening bracket counts before the comparison, so a single `[` already gives 1.
      max_depth = std::max(max_depth, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      // The check for depth > 0 keeps the unsigned counter from wrapping on a stray closing
      // bracket. Such text is left for the JSON parser to refuse.
      --depth;
    }
  }
  return max_depth;
}

// nlohmann prefixes its messages with an internal tag, which tells the user nothing.
std::string without_tag(std::string message) {
  if (message.starts_with("[json.exception.")) {
    const std::size_t end = message.find("] ");
    if (end != std::string::npos) {
      // `end` is the position of the closing bracket, so adding 2 removes the bracket and the
      // blank after it: `[json.exception.parse_error.101] parse error` becomes `parse error`.
      message.erase(0, end + 2);
    }
  }
  return message;
}

platform::cli::Command filter_subcommand(std::string name, std::string about) {
  platform::cli::Command command(std::move(name));
  command.about(std::move(about))
      .arg(Arg{.id = "filter",
               .positional = true,
               .value_name = "FILTER",
               .help = "the filter expression to pass to the API",
               .required = true})
      .arg(Arg{.id = "filter_vars",
               .long_name = "filter-var",
               .action = Action::Append,
               .value_name = "VAR_NAME=JSON_VAR_VALUE",
               .help = "filter variables to pass to the API",
               .parser = [](std::string_view text) { return std::any(parse_key_value(text)); }});
  return command;
}

// T must have the members `filter` and `filter_vars`. FilterVar must stay the type that the
// argument's parser puts into std::any.
template <class T> T filter_options(platform::cli::ArgMatches& matches) {
  T options;
  options.filter = matches.remove_required<std::string>("filter");
  options.filter_vars = matches.remove_many<FilterVar>("filter_vars");
  return options;
}

void write_filter_vars(platform::debug::Writer& w, std::string_view record,
                       const std::string& filter, const std::vector<FilterVar>& vars) {
  std::vector<std::pair<std::string, std::string>> shown;
  shown.reserve(vars.size());
  for (const auto& [name, value] : vars) {
    // The value is shown as JSON text, so the number 1 and the string "1" stay distinguishable.
    shown.emplace_back(name, value.dump());
  }
  w.record(record).field("filter", filter).field("filter_vars", shown).finish();
}

} // namespace

FilterVar parse_key_value(std::string_view text) {
  // Only the first `=` separates: `name="a=b"` gives the name `name` and the JSON string `a=b`. An
  // empty name, as in `=1`, is accepted.
  const std::size_t eq = text.find('=');
  if (eq == std::string_view::npos) {
    throw platform::cli::InvalidValue(fmt::format("invalid KEY=value: no `=` found in `{}`", text));
  }
  const std::string_view value = text.substr(eq + 1);
  // Runs before the parse call, so 127 nested levels pass and 128 are refused without building a
  // value.
  if (nesting_depth(value) > k_max_depth) {
    throw platform::cli::InvalidValue(fmt::format(
        "invalid JSON VALUE: recursion limit exceeded (more than {} levels)", k_max_depth));
  }
  try {
    return {std::string(text.substr(0, eq)), nlohmann::json::parse(value)};
  } catch (const nlohmann::json::exception& error) {
    throw platform::cli::InvalidValue(
        fmt::format("invalid JSON VALUE: {}", without_tag(error.what())));
  }
}

platform::cli::Command augment_icinga2_subcommands(platform::cli::Command command) {
  command.subcommand(filter_subcommand("host", "search for a host"))
      .subcommand(filter_subcommand("service", "search for a service"))
      .subcommand_required(true)
      .arg_required_else_help(true);
  return command;
}

Icinga2Options icinga2_options_from_arg_matches_mut(platform::cli::ArgMatches& matches) {
  auto sub = matches.remove_subcommand();
  if (!sub) {
    throw platform::cli::Error::missing_subcommand();
  }
  // The names must match those registered in augment_icinga2_subcommands; another name falls
  // through to the error at the end.
  if (sub->first == "host") {
    return filter_options<Icinga2HostOptions>(sub->second);
  }
  if (sub->first == "service") {
    return filter_options<Icinga2ServiceOptions>(sub->second);
  }
  throw platform::cli::Error(platform::cli::Error::Kind::InvalidSubcommand,
                             fmt::format("unknown subcommand `{}` of icinga2", sub->first));
}

void Icinga2HostOptions::write_debug(platform::debug::Writer& w) const {
  write_filter_vars(w, "Icinga2HostOptions", filter, filter_vars);
}

void Icinga2ServiceOptions::write_debug(platform::debug::Writer& w) const {
  write_filter_vars(w, "Icinga2ServiceOptions", filter, filter_vars);
}

} // namespace ferrycat::options
