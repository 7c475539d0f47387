/*
 * Declares the command-line arguments below the two release-source commands and turns the parsed
 * matches back into option structs. Each source has a pair of functions that meet through the
 * argument ids: the augment function registers an id such as "drafts", and the reading function
 * takes the value out under the same string, so a renamed id has to change in both. The reading
 * functions first step down into the one nested subcommand and then take its values out of the
 * matches.
 */
#include "src/options/release_options.hpp"

#include <fmt/format.h>

namespace ferrycat::options {

namespace {

using platform::cli::Action;
using platform::cli::Arg;

// The one nested subcommand `expected`, taken out of `matches`.
platform::cli::ArgMatches nested(platform::cli::ArgMatches& matches, std::string_view parent,
                                 std::string_view expected) {
  auto sub = matches.remove_subcommand();
  if (!sub) {
    throw platform::cli::Error::missing_subcommand();
  }
  // Checked before a value is read, because the ids asked for later belong to `expected`. With
  // parent "github" and a nested name "foo" the text reads "unknown subcommand `foo` of github".
  if (sub->first != expected) {
    throw platform::cli::Error(platform::cli::Error::Kind::InvalidSubcommand,
                               fmt::format("unknown subcommand `{}` of {}", sub->first, parent));
  }
  // `sub` is a local that ends here, so its matches are moved to the caller instead of copied.
  return std::move(sub->second);
}

} // namespace

platform::cli::Command augment_github_subcommands(platform::cli::Command command) {
  platform::cli::Command release("release");
  // The two SetTrue flags take no value on the command line; the other three options are required,
  // which is what lets the reading function ask for them without a fallback.
  release.about("search for a release")
      .arg(Arg{.id = "owner",
               .long_name = "owner",
               .value_name = "OWNER",
               .help = "The GitHub repository owner whose repository to search for releases",
               .required = true})
      .arg(Arg{.id = "repository",
               .long_name = "repository",
               .value_name = "REPOSITORY",
               .help = "The GitHub repository name we want to search for releases",
               .required = true})
      .arg(Arg{.id = "drafts",
               .long_name = "drafts",
               .action = Action::SetTrue,
               .help = "Whether or not to include draft releases"})
      .arg(Arg{.id = "prereleases",
               .long_name = "prereleases",
               .action = Action::SetTrue,
               .help = "Whether or not to include prereleases"})
      .arg(Arg{.id = "latest_known_release_tag",
               .long_name = "latest-known-release-tag",
               .value_name = "LATEST_KNOWN_RELEASE_TAG",
               .help = "the latest known release tag, i.e. the release for which we want an "
                       "issue created if any newer releases exist",
               .required = true});
  // The nested subcommand is declared required, so a missing one is an error in nested() too and
  // not a case with defaults. `command` is a by-value parameter changed in place, and returning it
  // by name moves it out.
  command.subcommand(std::move(release)).subcommand_required(true).arg_required_else_help(true);
  return command;
}

// `options` converts to the sole alternative of the variant on return; a second release subcommand
// would need another alternative and a choice by name here.
GitHubOptions github_options_from_arg_matches_mut(platform::cli::ArgMatches& matches) {
  platform::cli::ArgMatches release = nested(matches, "github", "release");
  GitHubReleaseOptions options;
  options.owner = release.remove_required<std::string>("owner");
  options.repository = release.remove_required<std::string>("repository");
  // The fallback keeps an absent flag at false, the same as the field's default.
  options.drafts = release.remove_one<bool>("drafts").value_or(false);
  options.prereleases = release.remove_one<bool>("prereleases").value_or(false);
  options.latest_known_release_tag =
      release.remove_required<std::string>("latest_known_release_tag");
  return options;
}

platform::cli::Command augment_artifacthub_subcommands(platform::cli::Command command) {
  platform::cli::Command helm("helm");
  // The group lists the four ids by hand, so an option added to this command has to be entered in
  // both places to belong to it.
  helm.about("search for a helm chart")
      .group({.id = "HelmOptions",
              .members = {"repository", "package", "prereleases", "latest_known_version"}})
      .arg(Arg{.id = "repository",
               .long_name = "repository",
               .value_name = "REPOSITORY",
               .help = "The Artifacthub repository name we want to search for new versions",
               .required = true})
      .arg(Arg{.id = "package",
               .long_name = "package",
               .value_name = "PACKAGE",
               .help = "The Artifacthub package name we want to search for new versions",
               .required = true})
      .arg(Arg{.id = "prereleases",
               .long_name = "prereleases",
               .action = Action::SetTrue,
               .help = "Whether or not to include prereleases"})
      .arg(Arg{.id = "latest_known_version",
               .long_name = "latest-known-version",
               .value_name = "LATEST_KNOWN_VERSION",
               .help = "the latest known version, i.e. the version for which we want an issue "
                       "created if any newer versions exist",
               .required = true});
  command.subcommand(std::move(helm)).subcommand_required(true).arg_required_else_help(true);
  return command;
}

ArtifactHubOptions artifacthub_options_from_arg_matches_mut(platform::cli::ArgMatches& matches) {
  // The parent text serves just the error message, while "helm" is compared with the parsed name.
  platform::cli::ArgMatches helm = nested(matches, "artifact-hub", "helm");
  HelmOptions options;
  options.repository = helm.remove_required<std::string>("repository");
  options.package = helm.remove_required<std::string>("package");
  options.prereleases = helm.remove_one<bool>("prereleases").value_or(false);
  options.latest_known_version = helm.remove_required<std::string>("latest_known_version");
  return options;
}

// The fields are listed by hand in declaration order; a new one stays out of the debug output
// until it is added here.
void GitHubReleaseOptions::write_debug(platform::debug::Writer& w) const {
  w.record("GitHubReleaseOptions")
      .field("owner", owner)
      .field("repository", repository)
      .field("drafts", drafts)
      .field("prereleases", prereleases)
      .field("latest_known_release_tag", latest_known_release_tag)
      .finish();
}

void HelmOptions::write_debug(platform::debug::Writer& w) const {
  w.record("HelmOptions")
      .field("repository", repository)
      .field("package", package)
      .field("prereleases", prereleases)
      .field("latest_known_version", latest_known_version)
      .finish();
}

} // namespace ferrycat::options
