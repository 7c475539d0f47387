/*
 * Derives the command line from the Tool variant: the same list of alternatives yields the
 * subcommands of the tree and the reader that turns matches back into a Tool. parse_command_line
 * runs the parser on that tree and returns either the parser's Exit or the Options read from its
 * matches. Names tie the two halves together, since a subcommand is registered and later found by
 * its k_name. The debug form also works from the alternative's type, so a new tool needs no entry
 * here.
 */
#include "src/command_line.hpp"

#include <fmt/format.h>

#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace ferrycat {

namespace {

using platform::cli::Action;
using platform::cli::Arg;
using platform::cli::Command;

template <std::size_t I> using SubcommandAt = std::variant_alternative_t<I, Tool>;

// The subcommand's node: its own arguments (or nested subcommands), then the tree's about text,
// which replaces whatever the option group set.
template <class S> Command subcommand_node() {
  Command command{std::string(S::k_name)};
  // A tool without arguments of its own simply has no augment_args and keeps the bare node.
  if constexpr (requires(Command c) { S::augment_args(std::move(c)); }) {
    command = S::augment_args(std::move(command));
  }
  command.about(std::string(S::k_about));
  return command;
}

template <class S> S subcommand_from(platform::cli::ArgMatches& matches) {
  // Mirrors subcommand_node: a type that reads no arguments is default-constructed.
  if constexpr (requires { S::from_arg_matches(matches); }) {
    return S::from_arg_matches(matches);
  } else {
    return S{};
  }
}

// The comma fold runs from left to right, so the help lists the subcommands in the order of Tool's
// alternatives.
template <std::size_t... I>
Command with_subcommands(Command root, std::index_sequence<I...> /*unused*/) {
  (root.subcommand(subcommand_node<SubcommandAt<I>>()), ...);
  return root;
}

// Tries the alternatives in order and gives an empty optional when no k_name equals `name`.
template <std::size_t... I>
std::optional<Tool> tool_from(std::string_view name, platform::cli::ArgMatches& matches,
                              std::index_sequence<I...> /*unused*/) {
  std::optional<Tool> tool;
  // The pointer only carries the type S into the lambda. It is null and never dereferenced, so no
  // tool has to be constructed just to compare names.
  const auto read_if_named = [&]<class S>(S* /*unused*/) {
    // Once a tool is set, later alternatives are passed over, so the matches are read at most
    // once.
    if (!tool && name == S::k_name) {
      tool.emplace(subcommand_from<S>(matches));
    }
  };
  (read_if_named(static_cast<SubcommandAt<I>*>(nullptr)), ...);
  return tool;
}

// A subcommand's debug form: its name alone, or its name around its options (the active
// alternative's record for nested subcommands).
struct ToolForm {
  const Tool& tool;

  void write_debug(platform::debug::Writer& w) const {
    std::visit(
        [&w](const auto& subcommand) {
          using S = std::decay_t<decltype(subcommand)>;
          if constexpr (requires { subcommand.options; }) {
            const auto write = [&](const auto& options) {
              w.tuple(S::k_debug_name).field(options).finish();
            };
            // index() tells a variant of nested options from a plain record: the variant is
            // visited, so `icinga2 host` prints Icinga2(Icinga2HostOptions { … }) without a layer
            // for the variant.
            if constexpr (requires { subcommand.options.index(); }) {
              std::visit(write, subcommand.options);
            } else {
              write(subcommand.options);
            }
          } else {
            w.raw(S::k_debug_name);
          }
        },
        tool);
  }
};

} // namespace

Command Options::command() {
  Command root("ferrycat");
  root.group({.id = "Options", .members = {"dry_run"}});
  root.arg(Arg{.id = "dry_run",
               .long_name = "dry-run",
               .action = Action::SetTrue,
               .help = "only print what would be done instead of actually creating issues"});
  root = with_subcommands(std::move(root), std::make_index_sequence<std::variant_size_v<Tool>>{});
  root.subcommand_required(true).arg_required_else_help(true);
  // The heading applies to arguments added from here on, so it has to come after --dry-run, which
  // stays under "Options", and before the Redmine group.
  root.next_help_heading("REDMINE");
  root = options::RedmineOptions::augment_args(std::move(root));
  // Set after the Redmine group, so this text is the one that stays. The version number also
  // stands in k_user_agent in src/artifacthub/helm.cpp.
  root.about("Calls various tools (e.g. static analysis tools like composer outdated, npm "
             "outdated or npm audit) or APIs (e.g. Dependency Track, Icinga) and creates Redmine "
             "tickets if necessary")
      .version("0.14.5")
      .after_help("REDMINE_URL and REDMINE_API_KEY need to be set in the environment");
  return root;
}

Options Options::from_arg_matches(platform::cli::ArgMatches& matches) {
  Options options{
      .dry_run = matches.remove_one<bool>("dry_run").value_or(false), .tool = {}, .redmine = {}};
  // Taken out with its own matches, while the Redmine options below are read from the root's: they
  // belong in front of the subcommand.
  auto sub = matches.remove_subcommand();
  if (!sub) {
    throw platform::cli::Error::missing_subcommand();
  }
  std::optional<Tool> tool =
      tool_from(sub->first, sub->second, std::make_index_sequence<std::variant_size_v<Tool>>{});
  if (!tool) {
    throw platform::cli::Error(platform::cli::Error::Kind::InvalidSubcommand,
                               fmt::format("unknown subcommand `{}`", sub->first));
  }
  options.tool = std::move(*tool);
  options.redmine = options::RedmineOptions::from_arg_matches_mut(matches);
  return options;
}

void Options::write_debug(platform::debug::Writer& w) const {
  w.record("Options")
      .field("dry_run", dry_run)
      .field("tool", ToolForm{tool})
      .field("redmine", redmine)
      .finish();
}

ParsedCommandLine parse_command_line(std::span<const std::string> args) {
  // Built on the first call and reused by later ones, which only read it.
  static const Command definition = Options::command();
  platform::cli::ParseResult result = platform::cli::parse(definition, args);
  if (auto* exit = std::get_if<platform::cli::Exit>(&result)) {
    return std::move(*exit);
  }
  return Options::from_arg_matches(std::get<platform::cli::ArgMatches>(result));
}

} // namespace ferrycat
