/*
 * Builds command definitions through chained setters and answers lookups in them by linear search.
 * `arg` and `subcommand` check each addition against what is already there and throw
 * std::logic_error before storing it, so a refused one leaves the command unchanged. The lookups
 * return pointers into the command's own vectors, or null when nothing matches; adding another
 * element of the same kind can invalidate them. The free functions at the end turn an argument
 * into the text shown to the user.
 */
#include "platform/cli/command.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace platform::cli {

namespace {

// Reserved on every command, even one without a version text.
bool is_reserved_long(std::string_view name) {
  return name == "help" || name == "version";
}
// Case matters: 'H' and 'v' remain free for arguments.
bool is_reserved_short(char name) {
  return name == 'h' || name == 'V';
}

} // namespace

Command::Command(std::string name) : m_name(std::move(name)) {}

Command& Command::about(std::string text) {
  m_about = std::move(text);
  return *this;
}

Command& Command::version(std::string text) {
  m_version = std::move(text);
  return *this;
}

Command& Command::after_help(std::string text) {
  m_after_help = std::move(text);
  return *this;
}

Command& Command::next_help_heading(std::optional<std::string> heading) {
  m_heading = std::move(heading);
  return *this;
}

Command& Command::arg(Arg arg) {
  // Definitions are code, not input: a clash is a fault of the program.
  if (arg.id.empty() || find_arg(arg.id) != nullptr) {
    throw std::logic_error(fmt::format("argument id '{}' is empty or repeated", arg.id));
  }
  // Both sides are bools, so equality catches the two bad cases: positional with a name (true ==
  // true) and neither positional nor named (false == false).
  if (arg.positional == (arg.long_name.has_value() || arg.short_name.has_value())) {
    throw std::logic_error(
        fmt::format("argument '{}' must be either positional or have a name", arg.id));
  }
  if (arg.long_name && (is_reserved_long(*arg.long_name) || find_long(*arg.long_name) != nullptr)) {
    throw std::logic_error(fmt::format("long name '--{}' is reserved or repeated", *arg.long_name));
  }
  if (arg.short_name && (is_reserved_short(*arg.short_name) || find_short(*arg.short_name))) {
    throw std::logic_error(
        fmt::format("short name '-{}' is reserved or repeated", *arg.short_name));
  }
  if (arg.positional && arg.action == Action::SetTrue) {
    throw std::logic_error(fmt::format("positional argument '{}' cannot be a flag", arg.id));
  }
  // The heading is fixed when the argument is added: its own wins, and a later `next_help_heading`
  // does not change it.
  if (!arg.heading && m_heading) {
    arg.heading = m_heading;
  }
  m_args.push_back(std::move(arg));
  return *this;
}

Command& Command::group(ArgGroup group) {
  m_groups.push_back(std::move(group));
  return *this;
}

// The command is taken by value, so the builder object passed in is no longer connected to the
// stored one; later additions go through the non-const `find_subcommand`.
Command& Command::subcommand(Command command) {
  if (find_subcommand(command.name()) != nullptr) {
    throw std::logic_error(fmt::format("subcommand '{}' is repeated", command.name()));
  }
  m_subcommands.push_back(std::move(command));
  return *this;
}

Command& Command::subcommand_required(bool required) {
  m_subcommand_required = required;
  return *this;
}

Command& Command::arg_required_else_help(bool value) {
  m_arg_required_else_help = value;
  return *this;
}

const Arg* Command::find_arg(std::string_view id) const {
  auto it = std::find_if(m_args.begin(), m_args.end(), [&](const Arg& a) { return a.id == id; });
  return it == m_args.end() ? nullptr : &*it;
}

const Arg* Command::find_long(std::string_view long_name) const {
  auto it = std::find_if(m_args.begin(), m_args.end(), [&](const Arg& a) {
    return a.long_name && *a.long_name == long_name;
  });
  return it == m_args.end() ? nullptr : &*it;
}

const Arg* Command::find_short(char short_name) const {
  auto it = std::find_if(m_args.begin(), m_args.end(), [&](const Arg& a) {
    return a.short_name && *a.short_name == short_name;
  });
  return it == m_args.end() ? nullptr : &*it;
}

const Command* Command::find_subcommand(std::string_view name) const {
  auto it = std::find_if(m_subcommands.begin(), m_subcommands.end(), [&](const Command& c) {
    return c.name() == name;
  });
  return it == m_subcommands.end() ? nullptr : &*it;
}

Command* Command::find_subcommand(std::string_view name) {
  // `std::as_const` selects the const overload; without it this function would call itself
  // forever. Casting const away is sound because `*this` is not const here.
  return const_cast<Command*>(std::as_const(*this).find_subcommand(name));
}

std::string value_name_of(const Arg& arg) {
  if (!arg.value_name.empty()) {
    return arg.value_name;
  }
  std::string name = arg.id;
  // Changes ASCII letters only, so the id "dry-run" is shown as "DRY-RUN".
  std::transform(name.begin(), name.end(), name.begin(), [](char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  });
  return name;
}

std::string describe(const Arg& arg) {
  if (arg.positional) {
    return fmt::format("<{}>", value_name_of(arg));
  }
  // Reading `short_name` unchecked relies on the rule kept by `Command::arg`: an argument that is
  // not positional has at least one name.
  std::string text =
      arg.long_name ? fmt::format("--{}", *arg.long_name) : fmt::format("-{}", *arg.short_name);
  if (arg.action != Action::SetTrue) {
    text += fmt::format(" <{}>", value_name_of(arg));
  }
  return text;
}

} // namespace platform::cli
