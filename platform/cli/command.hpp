#pragma once

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The declarative definition of a command line: a command with its arguments, argument groups
// and nested subcommands. Definitions are plain data; `parse` (parser.hpp) interprets them.
namespace platform::cli {

// One accepted value of an enumerated argument: its command-line spelling, its help line and the
// value it stands for in the matches (the spelling itself as std::string when `value` is empty).
struct PossibleValue {
  std::string name{};
  std::string help{};
  std::any value{};
};

// Turns one command-line text into the stored value. Throwing a platform::Error rejects the
// value: its display text becomes the reason of the usage error.
using ValueParser = std::function<std::any(std::string_view)>;

enum class Action {
  Set,     // one value, at most one occurrence
  Append,  // one value per occurrence, all kept in order
  SetTrue, // a flag without value: true when given, false otherwise
};

// One argument. Fill it with designated initializers:
//   Arg{.id = "project", .long_name = "project", .short_name = 'p',
//       .value_name = "PROJECT_ID_OR_NAME", .help = "…", .required = true}
struct Arg {
  // The key of the argument's values in the matches.
  std::string id{};
  // Without the leading dashes; an argument has a long name, a short name, or is positional.
  std::optional<std::string> long_name{};
  std::optional<char> short_name{};
  // Positional arguments take the free words in declaration order.
  bool positional = false;
  Action action = Action::Set;
  // Shown as <VALUE_NAME>; the id in upper case when empty.
  std::string value_name{};
  std::string help{};
  bool required = false;
  // Parsed like a given value when the argument is absent; shown as "[default: …]".
  std::optional<std::string> default_value{};
  // When not empty, only these spellings are accepted (exactly, case-sensitive).
  std::vector<PossibleValue> possible_values{};
  // Unset: the value is stored as std::string.
  ValueParser parser{};
  // Ids of arguments that must be given on the command line whenever this one is.
  std::vector<std::string> requires_args{};
  // Accepts values that are not UTF-8 (file-system paths); all other values must be UTF-8.
  bool raw_bytes = false;
  // The help section; unset takes the command's current heading (`Command::next_help_heading`),
  // and without one the default "Options".
  std::optional<std::string> heading{};
};

// A named set of arguments with a rule over them.
struct ArgGroup {
  std::string id{};
  std::vector<std::string> members{};
  // At least one member must be given.
  bool required = false;
  // More than one member may be given together.
  bool multiple = true;
};

// A command: the root or a subcommand. `-h`/`--help` exist on every command, `-V`/`--version`
// on those with a version.
class Command {
public:
  explicit Command(std::string name);

  // The one-paragraph description at the top of the help; replaces an earlier one.
  Command& about(std::string text);
  Command& version(std::string text);
  // Printed as the last paragraph of the help.
  Command& after_help(std::string text);
  // The heading of the arguments added from now on; unset returns to "Options".
  Command& next_help_heading(std::optional<std::string> heading);
  // Adds an argument; a repeated id, long or short name is a programming fault (logic_error).
  Command& arg(Arg arg);
  Command& group(ArgGroup group);
  Command& subcommand(Command command);
  // A subcommand must follow this command's own arguments.
  Command& subcommand_required(bool required);
  // Called with no argument at all, the command prints its help on standard error, status 2.
  Command& arg_required_else_help(bool value);

  const std::string& name() const { return m_name; }
  const std::string& about_text() const { return m_about; }
  const std::optional<std::string>& version_text() const { return m_version; }
  const std::string& after_help_text() const { return m_after_help; }
  const std::vector<Arg>& args() const { return m_args; }
  const std::vector<ArgGroup>& groups() const { return m_groups; }
  const std::vector<Command>& subcommands() const { return m_subcommands; }
  bool is_subcommand_required() const { return m_subcommand_required; }
  bool is_arg_required_else_help() const { return m_arg_required_else_help; }

  const Arg* find_arg(std::string_view id) const;
  const Arg* find_long(std::string_view long_name) const;
  const Arg* find_short(char short_name) const;
  const Command* find_subcommand(std::string_view name) const;
  // For builders that attach to a subcommand that is already added.
  Command* find_subcommand(std::string_view name);

private:
  std::string m_name;
  std::string m_about;
  std::optional<std::string> m_version;
  std::string m_after_help;
  std::optional<std::string> m_heading;
  std::vector<Arg> m_args;
  std::vector<ArgGroup> m_groups;
  std::vector<Command> m_subcommands;
  bool m_subcommand_required = false;
  bool m_arg_required_else_help = false;
};

// The display of an argument in messages and usage: "--project <PROJECT_ID_OR_NAME>",
// "--dry-run", "-x <X>" or "<FILTER>".
std::string describe(const Arg& arg);
// The shown value name: `value_name`, or the id in upper case.
std::string value_name_of(const Arg& arg);

} // namespace platform::cli
