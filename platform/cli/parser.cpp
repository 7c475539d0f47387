/*
 * Reads the argument words once from left to right, with one `parse_command` call for each command
 * level. A subcommand takes over all the words after it, so inner levels are validated before
 * outer ones. Each level notes the ids met on the command line in a set, checks its rules against
 * that set and only then adds defaults. Help, version and usage errors throw an ExitRequest, which
 * unwinds all levels at once and becomes the result of `parse`.
 */
#include "platform/cli/parser.hpp"

#include "platform/ascii/ascii.hpp"
#include "platform/cli/help.hpp"
#include "platform/cli/text.hpp"
#include "platform/utf8/utf8.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

namespace platform::cli {

namespace {

// Unwinds the recursive descent with what the process should print; caught once in `parse`.
struct ExitRequest {
  Exit exit;
};

// Holds only a view of the words, which must outlive it. The position is passed along instead of
// stored, so each level continues where its parent stopped.
class Parser {
public:
  explicit Parser(std::span<const std::string> args) : m_args(args) {}

  ArgMatches parse_command(const Command& command, const std::string& path, std::size_t pos);

private:
  [[noreturn]] void usage_error(const Command& command, const std::string& path,
                                const std::string& message) const {
    throw ExitRequest{Exit{2,
                           "",
                           fmt::format("error: {}\n\nUsage: {}\n\nFor more information, try "
                                       "'--help'.\n",
                                       message,
                                       render_usage(command, path))}};
  }

  // With `on_error` the same page goes to standard error with status 2, for a command called
  // without the arguments it needs; otherwise it goes to standard output with status 0.
  [[noreturn]] void help(const Command& command, const std::string& path, bool on_error) const {
    std::string page = render_help(command, path);
    throw ExitRequest{on_error ? Exit{2, "", std::move(page)} : Exit{0, std::move(page), ""}};
  }

  // Dereferences the version text unchecked, so callers must first test that the command has one.
  [[noreturn]] void version(const Command& command, const std::string& path) const {
    throw ExitRequest{Exit{0, fmt::format("{} {}\n", path, *command.version_text()), ""}};
  }

  // Stores one given value of `arg` after checking its encoding, spelling or parser.
  void store_value(const Command& command, const std::string& path, const Arg& arg,
                   std::string_view raw, ValueSource source, ArgMatches& matches) const;

  // Records one occurrence of a named argument, rejecting a second one of a single argument.
  void occurrence(const Command& command, const std::string& path, const Arg& arg,
                  std::set<std::string>& seen) const;

  // The value of an option whose value did not come inline: the next word, unless it is absent
  // or looks like an option.
  std::string_view next_value(const Command& command, const std::string& path, const Arg& arg,
                              std::size_t& pos) const;

  // Throws at the first broken rule, in the order required arguments, `requires_args`, groups. It
  // must run after all words of the level are read, since a later word may satisfy a rule.
  void validate(const Command& command, const std::string& path, ArgMatches& matches,
                const std::set<std::string>& given) const;

  std::span<const std::string> m_args;
};

// A lone "-" is not an option and can be a positional or a subcommand word. This test is for words
// in their own place; "-1" counts as an option here, yet is accepted as the value after an option.
bool looks_like_option(std::string_view word) {
  return word.size() > 1 && word.front() == '-';
}

// Whether the word after an option that takes a value is rather the next option (the value was
// forgotten) than a value: "-x" and "--name" are, while "-1" and "- item" are values.
bool looks_like_next_option(std::string_view word) {
  // The size test comes first so that `word[1]` exists.
  return word.size() > 1 && word[0] == '-' &&
         (ascii::is_alpha(word[1]) || (word[1] == '-' && word.size() > 2));
}

void Parser::store_value(const Command& command, const std::string& path, const Arg& arg,
                         std::string_view raw, ValueSource source, ArgMatches& matches) const {
  // Encoding is checked before anything else, so value parsers see valid UTF-8 unless the argument
  // asks for raw bytes.
  if (!arg.raw_bytes && !utf8::is_valid(raw)) {
    usage_error(command,
                path,
                fmt::format("invalid UTF-8 was detected in the value of '{}'", describe(arg)));
  }
  if (!arg.possible_values.empty()) {
    auto it = std::find_if(arg.possible_values.begin(),
                           arg.possible_values.end(),
                           [&](const PossibleValue& v) { return v.name == raw; });
    if (it == arg.possible_values.end()) {
      std::vector<std::string_view> names;
      for (const auto& value : arg.possible_values) {
        names.push_back(value.name);
      }
      usage_error(command,
                  path,
                  fmt::format("invalid value '{}' for '{}' [possible values: {}]",
                              text::escape(raw),
                              describe(arg),
                              fmt::join(names, ", ")));
    }
    // A possible value may carry a typed value, which is stored in place of its name. The reader
    // must ask for that type: "blue" is read back as an enum value, not as text.
    matches.add_value(arg.id, it->value.has_value() ? it->value : std::any(it->name), source);
    return;
  }
  if (!arg.parser) {
    matches.add_value(arg.id, std::string(raw), source);
    return;
  }
  // Only platform errors, such as InvalidValue, become usage errors. Another exception from a
  // value parser passes through `parse` to its caller.
  try {
    matches.add_value(arg.id, arg.parser(raw), source);
  } catch (const platform::Error& error) {
    usage_error(command,
                path,
                fmt::format("invalid value '{}' for '{}': {}",
                            text::escape(raw),
                            describe(arg),
                            text::escape(error.display())));
  }
}

void Parser::occurrence(const Command& command, const std::string& path, const Arg& arg,
                        std::set<std::string>& seen) const {
  // `insert` reports false in `second` when the id was already there, which is allowed only for
  // arguments that collect values.
  if (!seen.insert(arg.id).second && arg.action != Action::Append) {
    usage_error(command,
                path,
                fmt::format("the argument '{}' cannot be used multiple times", describe(arg)));
  }
}

std::string_view Parser::next_value(const Command& command, const std::string& path, const Arg& arg,
                                    std::size_t& pos) const {
  // The bounds test must stay first, as it guards the access to the next word.
  if (pos + 1 >= m_args.size() || looks_like_next_option(m_args[pos + 1])) {
    // Without a long name the short one is dereferenced, so a named argument must have at least
    // one of the two.
    usage_error(
        command,
        path,
        fmt::format("a value is required for '{}' but none was supplied (a value that "
                    "starts with '-' can be given as {}=VALUE)",
                    describe(arg),
                    arg.long_name ? "--" + *arg.long_name : fmt::format("-{}", *arg.short_name)));
  }
  // Moves the caller's position onto the value, so that its loop steps past it and does not read
  // the value again as an option or positional.
  ++pos;
  return m_args[pos];
}

ArgMatches Parser::parse_command(const Command& command, const std::string& path, std::size_t pos) {
  ArgMatches matches;
  std::set<std::string> given;
  std::vector<const Arg*> positionals;
  for (const Arg& arg : command.args()) {
    if (arg.positional) {
      positionals.push_back(&arg);
    }
  }
  std::size_t next_positional = 0;
  bool only_positional = false;
  bool has_subcommand = false;
  // Applies only when no word is left for this level: "nest" alone prints the help of `nest`,
  // while a command followed by some word is parsed normally.
  if (pos >= m_args.size() && command.is_arg_required_else_help()) {
    help(command, path, true);
  }
  for (; pos < m_args.size(); ++pos) {
    const std::string& word = m_args[pos];
    // Only the first "--" is dropped. After it each word is a positional, so neither options nor
    // subcommands are recognised any more.
    if (!only_positional && word == "--") {
      only_positional = true;
      continue;
    }
    if (!only_positional && word.size() > 2 && word.starts_with("--")) {
      const std::string_view body = std::string_view(word).substr(2);
      // Splits at the first '=' only: "--tag=a=b" gives the name "tag" and the value "a=b".
      // Without '=' the position is npos and the name is the whole body.
      const std::size_t eq = body.find('=');
      const std::string_view name = body.substr(0, eq);
      const std::optional<std::string_view> inline_value =
          eq == std::string_view::npos ? std::nullopt
                                       : std::optional<std::string_view>(body.substr(eq + 1));
      // Answered as soon as it is met, so missing arguments do not matter, but an error in an
      // earlier word still wins. "--help=x" is not a help request and goes on to the lookup.
      if (name == "help" && !inline_value) {
        help(command, path, false);
      }
      // For a command without a version text this falls through to the lookup, which reports the
      // word as unexpected unless an argument has that name.
      if (name == "version" && !inline_value && command.version_text()) {
        version(command, path);
      }
      const Arg* arg = command.find_long(name);
      if (arg == nullptr) {
        usage_error(
            command, path, fmt::format("unexpected argument '{}' found", text::escape(word)));
      }
      // Comes before the value is read, so a repeated option is reported as repeated even when its
      // value is missing too.
      occurrence(command, path, *arg, given);
      if (arg->action == Action::SetTrue) {
        // Tests for presence, not content, so "--verbose=" is rejected as well.
        if (inline_value) {
          usage_error(command,
                      path,
                      fmt::format("unexpected value '{}' for '{}' found; no more were expected",
                                  text::escape(*inline_value),
                                  describe(*arg)));
        }
        matches.add_value(arg->id, true, ValueSource::CommandLine);
        continue;
      }
      const std::string_view value =
          inline_value ? *inline_value : next_value(command, path, *arg, pos);
      store_value(command, path, *arg, value, ValueSource::CommandLine, matches);
      continue;
    }
    if (!only_positional && looks_like_option(word)) {
      // A cluster of short options: flags may be joined ("-ti"), and the first option that
      // takes a value takes the rest of the word or the next word ("-pX", "-p X").
      for (std::size_t i = 1; i < word.size(); ++i) {
        const char c = word[i];
        if (c == 'h') {
          help(command, path, false);
        }
        if (c == 'V' && command.version_text()) {
          version(command, path);
        }
        const Arg* arg = command.find_short(c);
        if (arg == nullptr) {
          // The first letter's error shows the whole word, a later one only its own letter: "-dz"
          // with an unknown `z` gives '-z'.
          const std::string shown = i == 1 ? word : fmt::format("-{}", c);
          usage_error(
              command, path, fmt::format("unexpected argument '{}' found", text::escape(shown)));
        }
        occurrence(command, path, *arg, given);
        if (arg->action == Action::SetTrue) {
          matches.add_value(arg->id, true, ValueSource::CommandLine);
          continue;
        }
        // One '=' after the letter is a separator: both "-nbox" and "-n=box" give "box".
        std::string_view rest = std::string_view(word).substr(i + 1);
        if (rest.starts_with('=')) {
          rest.remove_prefix(1);
        }
        // Tests the length of the word, not whether `rest` is empty: "-n=" leaves `rest` empty but
        // means an empty value, and must not take the next word.
        const std::string_view value =
            i + 1 < word.size() ? rest : next_value(command, path, *arg, pos);
        store_value(command, path, *arg, value, ValueSource::CommandLine, matches);
        // The value used up the rest of the word, so its remaining characters must not be read as
        // flags.
        break;
      }
      continue;
    }
    // Subcommands are looked up only once every positional is filled. A repeatable positional is
    // never counted as filled, so a command that has one takes all such words as its values.
    if (!only_positional && next_positional == positionals.size()) {
      if (const Command* sub = command.find_subcommand(word)) {
        // The nested call reads to the end of the words, so this level stops after it. An option
        // of the parent placed after the subcommand is therefore looked up in the subcommand.
        matches.set_subcommand(
            sub->name(), parse_command(*sub, fmt::format("{} {}", path, sub->name()), pos + 1));
        has_subcommand = true;
        break;
      }
      // A command without subcommands goes on to the next check, which calls the word an
      // unexpected argument instead.
      if (!command.subcommands().empty()) {
        usage_error(command, path, fmt::format("unrecognized subcommand '{}'", text::escape(word)));
      }
    }
    if (next_positional == positionals.size()) {
      usage_error(command, path, fmt::format("unexpected argument '{}' found", text::escape(word)));
    }
    const Arg& arg = *positionals[next_positional];
    // A repeatable positional stays the current one and takes each further word.
    if (arg.action != Action::Append) {
      ++next_positional;
    }
    given.insert(arg.id);
    store_value(command, path, arg, word, ValueSource::CommandLine, matches);
  }
  // Runs before the subcommand check, so a missing required argument is reported ahead of a
  // missing subcommand.
  validate(command, path, matches, given);
  if (command.is_subcommand_required() && !has_subcommand) {
    std::vector<std::string_view> names;
    for (const auto& sub : command.subcommands()) {
      names.push_back(sub.name());
    }
    usage_error(command,
                path,
                fmt::format("'{}' requires a subcommand but one was not provided [subcommands: {}]",
                            path,
                            fmt::join(names, ", ")));
  }
  return matches;
}

void Parser::validate(const Command& command, const std::string& path, ArgMatches& matches,
                      const std::set<std::string>& given) const {
  std::vector<std::string> missing;
  for (const Arg& arg : command.args()) {
    // Missing arguments are collected first, so that one message names them all.
    if (arg.required && !given.contains(arg.id)) {
      missing.push_back(describe(arg));
    }
  }
  if (!missing.empty()) {
    usage_error(command,
                path,
                fmt::format("the following required argument{} not provided: {}",
                            missing.size() == 1 ? " was" : "s were",
                            fmt::join(missing, ", ")));
  }
  for (const Arg& arg : command.args()) {
    // An argument that was not given makes no demands, even if a default will fill it: `--depth`
    // needs `--deep` only when it is written out.
    if (!given.contains(arg.id)) {
      continue;
    }
    for (const auto& needed : arg.requires_args) {
      if (!given.contains(needed)) {
        const Arg* other = command.find_arg(needed);
        usage_error(command,
                    path,
                    fmt::format("the argument '{}' requires '{}'",
                                describe(arg),
                                other != nullptr ? describe(*other) : needed));
      }
    }
  }
  for (const ArgGroup& group : command.groups()) {
    std::vector<std::string> present;
    for (const auto& member : group.members) {
      if (given.contains(member)) {
        const Arg* arg = command.find_arg(member);
        present.push_back(arg != nullptr ? describe(*arg) : member);
      }
    }
    if (group.required && present.empty()) {
      std::vector<std::string> all;
      for (const auto& member : group.members) {
        const Arg* arg = command.find_arg(member);
        all.push_back(arg != nullptr ? describe(*arg) : member);
      }
      usage_error(
          command,
          path,
          fmt::format("one of the following arguments is required: {}", fmt::join(all, ", ")));
    }
    // Names the first two present members in the order of the group's definition, not of the
    // command line.
    if (!group.multiple && present.size() > 1) {
      usage_error(
          command,
          path,
          fmt::format("the argument '{}' cannot be used with '{}'", present[0], present[1]));
    }
  }
  // Defaults last, so that they never count as given for the rules above.
  for (const Arg& arg : command.args()) {
    if (given.contains(arg.id)) {
      continue;
    }
    // An absent flag is stored as false, so reading it gives a value rather than none; its source
    // tells it from a given one.
    if (arg.action == Action::SetTrue) {
      matches.add_value(arg.id, false, ValueSource::Default);
    } else if (arg.default_value) {
      // A default passes the same checks and parser as a typed value, so it is stored with the
      // same type.
      store_value(command, path, arg, *arg.default_value, ValueSource::Default, matches);
    }
  }
}

} // namespace

ParseResult parse(const Command& root, std::span<const std::string> args) {
  Parser parser(args);
  // The root's name starts the path that nested levels extend, as in "tool run", and which usage
  // lines and version output show.
  try {
    return parser.parse_command(root, root.name(), 0);
  } catch (ExitRequest& request) {
    return std::move(request.exit);
  }
}

} // namespace platform::cli
