/*
 * Builds the complete command-line definition, runs the parser over the arguments and converts the
 * matches into an Options value. parse_command_line drives this: it obtains the definition from
 * Options::command(), returns the parser's Exit if there is one, and otherwise lets
 * Options::from_arg_matches read the root matches and tool_from the matches of the chosen
 * subcommand. Adding a subcommand means changing the Tool variant, the name table, command(),
 * tool_from and ToolDebug together.
 */
#include "src/options/options.hpp"

#include <fmt/format.h>

#include <array>

namespace ferrycat::options {

namespace {

using platform::cli::Action;
using platform::cli::Arg;
using platform::cli::Command;

// Indexed by the position of the alternative in Tool, so the order here must be that of the
// variant: index 2 is NpmAudit and "npm-audit". Too many names fail to compile, but a missing one
// would silently leave an empty name at the end.
constexpr std::array<std::string_view, std::variant_size_v<Tool>> k_subcommand_names = {
    "composer-outdated",
    "npm-outdated",
    "npm-audit",
    "dotnet-outdated",
    "deptrack",
    "icinga2",
    "github",
    "artifact-hub",
    "content-select",
    "zot"};

// Creates the subcommand, lets its group attach itself, then sets the tree's about text, which
// replaces whatever the group set.
template <class Augment>
Command subcommand(std::string_view name, std::string about, Augment augment) {
  Command command = augment(Command(std::string(name)));
  // Has to come after `augment`, or the group's own about text would win. A version set by the
  // group is not touched.
  command.about(std::move(about));
  return command;
}

// For tools without arguments of their own; the augment step hands the command back unchanged.
Command plain_subcommand(std::string_view name, std::string about) {
  return subcommand(name, std::move(about), [](Command command) { return command; });
}

// Maps the parsed name to its Tool alternative. The strings must equal the names registered in
// Options::command(); an unmatched one ends in the InvalidSubcommand error.
Tool tool_from(std::string_view name, platform::cli::ArgMatches& matches) {
  if (name == "composer-outdated") {
    return tool::ComposerOutdated{composer_outdated_from_arg_matches_mut(matches)};
  }
  if (name == "npm-outdated") {
    // There are no options to read, so `matches` is left untouched.
    return tool::NpmOutdated{};
  }
  if (name == "npm-audit") {
    return tool::NpmAudit{};
  }
  if (name == "dotnet-outdated") {
    return tool::DotnetOutdated{dotnet_outdated_from_arg_matches_mut(matches)};
  }
  if (name == "deptrack") {
    return tool::DependencyTrack{DeptrackOptions::from_arg_matches_mut(matches)};
  }
  if (name == "icinga2") {
    return tool::Icinga2{icinga2_options_from_arg_matches_mut(matches)};
  }
  if (name == "github") {
    return tool::GitHub{github_options_from_arg_matches_mut(matches)};
  }
  if (name == "artifact-hub") {
    return tool::ArtifactHub{artifacthub_options_from_arg_matches_mut(matches)};
  }
  if (name == "content-select") {
    return tool::ContentSelect{ContentSelectOptions::from_arg_matches_mut(matches)};
  }
  if (name == "zot") {
    return tool::Zot{ZotOptions::from_arg_matches_mut(matches)};
  }
  throw platform::cli::Error(platform::cli::Error::Kind::InvalidSubcommand,
                             fmt::format("unknown subcommand `{}`", name));
}

// Visitor with one overload for each Tool alternative; std::visit does not compile if an
// alternative lacks one.
struct ToolDebug {
  platform::debug::Writer& w;
  void operator()(const tool::NpmOutdated&) const { w.raw("NpmOutdated"); }
  void operator()(const tool::NpmAudit&) const { w.raw("NpmAudit"); }
  void operator()(const tool::ComposerOutdated& t) const { one("ComposerOutdated", t.options); }
  void operator()(const tool::DotnetOutdated& t) const { one("DotnetOutdated", t.options); }
  void operator()(const tool::DependencyTrack& t) const { one("DependencyTrack", t.options); }
  void operator()(const tool::ContentSelect& t) const { one("ContentSelect", t.options); }
  void operator()(const tool::Zot& t) const { one("Zot", t.options); }
  void operator()(const tool::Icinga2& t) const {
    // The options are themselves a variant, so a second visit is needed. The inner record prints
    // its own name, for example Icinga2HostOptions, which shows the subcommand chosen.
    std::visit([&](const auto& o) { one("Icinga2", o); }, t.options);
  }
  void operator()(const tool::GitHub& t) const {
    std::visit([&](const auto& o) { one("GitHub", o); }, t.options);
  }
  void operator()(const tool::ArtifactHub& t) const {
    std::visit([&](const auto& o) { one("ArtifactHub", o); }, t.options);
  }
  template <class T> void one(std::string_view name, const T& options) const {
    w.tuple(name).field(options).finish();
  }
};

// Lets the visitor write in place, so that the pretty form indents the tool like any field.
struct ToolForm {
  // Holds a reference only, so a ToolForm must not outlive the Tool it was made from.
  // Options::write_debug uses it as a temporary within one expression.
  const Tool& tool;
  void write_debug(platform::debug::Writer& w) const { std::visit(ToolDebug{w}, tool); }
};

} // namespace

std::string_view subcommand_name(const Tool& tool) {
  // Relies on index() counting in the declaration order of the variant.
  return k_subcommand_names[tool.index()];
}

Command Options::command() {
  Command root("ferrycat");
  root.group({.id = "Options", .members = {"dry_run"}});
  root.arg(Arg{.id = "dry_run",
               .long_name = "dry-run",
               .action = Action::SetTrue,
               .help = "only print what would be done instead of actually creating issues"});
  root.subcommand(
          subcommand("composer-outdated", "composer outdated", augment_composer_outdated_args))
      .subcommand(plain_subcommand("npm-outdated", "npm outdated"))
      .subcommand(plain_subcommand("npm-audit", "npm audit"))
      .subcommand(subcommand("dotnet-outdated", "dotnet outdated", augment_dotnet_outdated_args))
      .subcommand(subcommand("deptrack", "Dependency Track", DeptrackOptions::augment_args))
      .subcommand(subcommand("icinga2", "Icinga2", augment_icinga2_subcommands))
      .subcommand(subcommand("github", "GitHub", augment_github_subcommands))
      .subcommand(subcommand("artifact-hub", "Artifact Hub", augment_artifacthub_subcommands))
      .subcommand(subcommand("content-select",
                             "Content Select, requires CONTENT_SELECT_API_KEY environment variable",
                             ContentSelectOptions::augment_args))
      .subcommand(subcommand(
          "zot",
          "Vulnerabilities (CVEs) of images in a Zot registry, requires ZOT_API_URL and "
          "optionally ZOT_USERNAME, ZOT_PASSWORD (password or API key) and ZOT_FRONTEND_URL in "
          "the environment, only supports --markup-format markdown",
          ZotOptions::augment_args));
  root.subcommand_required(true).arg_required_else_help(true);
  // Set after `--dry-run` and the subcommands have been added and just before the Redmine
  // arguments, which are the ones meant for this heading.
  root.next_help_heading("REDMINE");
  // These arguments belong to the root command, so their short names do not collide with those of
  // a subcommand: `-t` is the tracker here and `--transitive` under "dotnet-outdated".
  root = RedmineOptions::augment_args(std::move(root));
  root.about("Calls various tools (e.g. static analysis tools like composer outdated, npm "
             "outdated or npm audit) or APIs (e.g. Dependency Track, Icinga) and creates Redmine "
             "tickets if necessary")
      .version("0.14.5")
      .after_help("REDMINE_URL and REDMINE_API_KEY need to be set in the environment");
  return root;
}

Options Options::from_arg_matches(platform::cli::ArgMatches& matches) {
  // The NpmAudit value is only a filler, because the variant has to hold something; it is
  // overwritten before the function returns.
  Options options{.dry_run = matches.remove_one<bool>("dry_run").value_or(false),
                  .tool = tool::NpmAudit{},
                  .redmine = {}};
  auto sub = matches.remove_subcommand();
  if (!sub) {
    throw platform::cli::Error::missing_subcommand();
  }
  // The tool reads from the matches nested under the subcommand, whereas the Redmine options below
  // are read from the root matches.
  options.tool = tool_from(sub->first, sub->second);
  options.redmine = RedmineOptions::from_arg_matches_mut(matches);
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
  // Built on the first call and reused afterwards; the initialisation of a function-local static
  // is thread-safe.
  static const Command definition = Options::command();
  platform::cli::ParseResult result = platform::cli::parse(definition, args);
  if (auto* exit = std::get_if<platform::cli::Exit>(&result)) {
    // `exit` points into the local `result`, so its content can be moved out instead of copied.
    return std::move(*exit);
  }
  // Passes the matches held in `result` by reference, since reading them back modifies them. A
  // platform::cli::Error thrown there reaches the caller as an exception, not as an Exit.
  return Options::from_arg_matches(std::get<platform::cli::ArgMatches>(result));
}

} // namespace ferrycat::options
