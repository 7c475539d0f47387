/*
 * Declares the arguments of "composer-outdated" and "dotnet-outdated" and reads their matches back
 * into the option types of the two report libraries. Each subcommand has a pair of functions, one
 * that extends a command and one that drains the matches, and the pair is held together by the
 * argument ids. The stored types must agree as well: a parser or value table decides what the read
 * function has to ask for.
 */
#include "src/options/package_tool_options.hpp"

#include "src/options/value_parsers.hpp"

namespace ferrycat::options {

namespace {

using platform::cli::Action;
using platform::cli::Arg;

// Placeholder for both groups; the subcommand() helper in the command tree replaces it with the
// tool's own text.
constexpr std::string_view k_group_about =
    "These are options to modify the behaviour of the program";

} // namespace

platform::cli::Command augment_composer_outdated_args(platform::cli::Command command) {
  command.group({.id = "ComposerOutdatedOptions", .members = {"ignored_packages"}});
  // Designated initialisers must follow the declaration order of Arg's members, so keep that order
  // when adding a property. The letter `i` means `--ignore` here but `--include-auto-references`
  // in the other group, which works because they are separate subcommands.
  command.arg(Arg{.id = "ignored_packages",
                  .long_name = "ignore",
                  .short_name = 'i',
                  .action = Action::Append,
                  .value_name = "PACKAGE_NAME",
                  .help = "Dependencies that should be ignored"});
  command.about(std::string(k_group_about));
  return command;
}

ComposerOutdatedOptions composer_outdated_from_arg_matches_mut(platform::cli::ArgMatches& matches) {
  // Gathers the values of the repeatable option: `-i a -i b` gives two package names.
  return {.ignored_packages = matches.remove_many<std::string>("ignored_packages")};
}

platform::cli::Command augment_dotnet_outdated_args(platform::cli::Command command) {
  // The ids listed here must match the ids of the arguments added below.
  command.group({.id = "DotnetOutdatedOptions",
                 .members = {"include_auto_references",
                             "pre_release",
                             "include",
                             "exclude",
                             "transitive",
                             "transitive_depth",
                             "version_lock",
                             "input_dir"}});
  // Three arguments carry defaults, written as command-line text: `auto`, `1` and `none`. The two
  // that belong to value tables must be spellings found in those tables. A typed depth is tied to
  // `--transitive` through requires_args.
  command
      .arg(Arg{.id = "include_auto_references",
               .long_name = "include-auto-references",
               .short_name = 'i',
               .action = Action::SetTrue,
               .help = "Include auto-referenced packages"})
      .arg(Arg{.id = "pre_release",
               .long_name = "pre-release",
               .value_name = "VALUE",
               .help = "Should dotnet-outdated look for pre-release versions of packages",
               .default_value = "auto",
               .possible_values = possible_values<PreRelease>(k_pre_releases)})
      .arg(Arg{.id = "include",
               .long_name = "include",
               .action = Action::Append,
               .value_name = "PACKAGE_NAME",
               .help = "Dependencies that should be included in the consideration"})
      .arg(Arg{.id = "exclude",
               .long_name = "exclude",
               .action = Action::Append,
               .value_name = "PACKAGE_NAME",
               .help = "Dependencies that should be excluded from consideration"})
      .arg(Arg{.id = "transitive",
               .long_name = "transitive",
               .short_name = 't',
               .action = Action::SetTrue,
               .help = "Should dotnet-outdated consider transitiv dependencies"})
      .arg(Arg{.id = "transitive_depth",
               .long_name = "transitive-depth",
               .value_name = "DEPTH",
               .help = "If transitive dependencies are considered, to which depth in the "
                       "dependency tree",
               .default_value = "1",
               .parser = parse_u64,
               .requires_args = {"transitive"}})
      .arg(Arg{.id = "version_lock",
               .long_name = "version-lock",
               .value_name = "LOCK",
               .help = "Should we consider all updates or just minor versions and/or patch levels",
               .default_value = "none",
               .possible_values = possible_values<VersionLock>(k_version_locks)})
      .arg(Arg{.id = "input_dir",
               .long_name = "input-dir",
               .value_name = "DIRECTORY",
               .help = "The input directory to pass to dotnet outdated",
               .parser = parse_path,
               .raw_bytes = true});
  command.about(std::string(k_group_about));
  return command;
}

DotnetOutdatedOptions dotnet_outdated_from_arg_matches_mut(platform::cli::ArgMatches& matches) {
  DotnetOutdatedOptions options;
  options.include_auto_references = matches.remove_required<bool>("include_auto_references");
  // Asks for the enumerator and not for a string, because possible_values pairs each spelling with
  // its enumerator: `never` arrives as PreRelease::Never.
  options.pre_release = matches.remove_required<PreRelease>("pre_release");
  options.include = matches.remove_many<std::string>("include");
  options.exclude = matches.remove_many<std::string>("exclude");
  options.transitive = matches.remove_required<bool>("transitive");
  // The default supplies 1 when no depth is typed, so this value does not tell whether transitive
  // dependencies were requested; `transitive` does.
  options.transitive_depth = matches.remove_required<std::uint64_t>("transitive_depth");
  options.version_lock = matches.remove_required<VersionLock>("version_lock");
  // The one argument here read with remove_one, as it is neither required nor repeatable and has
  // no default.
  options.input_dir = matches.remove_one<std::filesystem::path>("input_dir");
  return options;
}

} // namespace ferrycat::options
