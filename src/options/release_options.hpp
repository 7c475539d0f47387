#pragma once

#include "platform/cli/command.hpp"
#include "platform/cli/matches.hpp"
#include "platform/debug/debug.hpp"

#include <string>
#include <variant>

// The option groups of the release sources, "github release" and "artifact-hub helm".
namespace ferrycat::options {

struct GitHubReleaseOptions {
  std::string owner;
  std::string repository;
  bool drafts = false;
  bool prereleases = false;
  std::string latest_known_release_tag;
  void write_debug(platform::debug::Writer& w) const;
};

// The chosen subcommand of "github"; "release" is the only one.
using GitHubOptions = std::variant<GitHubReleaseOptions>;

// Adds the required subcommand "release" to the "github" command.
platform::cli::Command augment_github_subcommands(platform::cli::Command command);
GitHubOptions github_options_from_arg_matches_mut(platform::cli::ArgMatches& matches);

struct HelmOptions {
  std::string repository;
  std::string package;
  bool prereleases = false;
  std::string latest_known_version;
  void write_debug(platform::debug::Writer& w) const;
};

// The chosen subcommand of "artifact-hub"; "helm" is the only one.
using ArtifactHubOptions = std::variant<HelmOptions>;

// Adds the required subcommand "helm" to the "artifact-hub" command.
platform::cli::Command augment_artifacthub_subcommands(platform::cli::Command command);
ArtifactHubOptions artifacthub_options_from_arg_matches_mut(platform::cli::ArgMatches& matches);

} // namespace ferrycat::options
