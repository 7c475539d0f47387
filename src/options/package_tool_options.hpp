/*
 * Declares how the two package-tool subcommands get their arguments and give back their option
 * records, and holds the value tables for the enumerated dotnet options. The record and enum types
 * come from the report libraries and are only made available under this namespace. The tables feed
 * the accepted values and their help texts.
 */
#pragma once

#include "composer_reports/options.hpp"
#include "dotnet_reports/options.hpp"
#include "platform/cli/command.hpp"
#include "platform/cli/matches.hpp"
#include "platform/debug/debug.hpp"
#include "src/options/enum_values.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The option groups of the package-tool subcommands "composer-outdated" and "dotnet-outdated".
namespace ferrycat::options {

using composer_reports::ComposerOutdatedOptions;
using dotnet_reports::DotnetOutdatedOptions;
using dotnet_reports::PreRelease;
using dotnet_reports::VersionLock;

// Adds the group "ComposerOutdatedOptions" and sets a placeholder about text.
platform::cli::Command augment_composer_outdated_args(platform::cli::Command command);
// Expects matches from a command prepared by augment_composer_outdated_args, since it looks up the
// id defined there.
ComposerOutdatedOptions composer_outdated_from_arg_matches_mut(platform::cli::ArgMatches& matches);

// The default of `--pre-release` is the text `auto`, so that spelling must stay in this table.
inline constexpr std::array<EnumValue<PreRelease>, 3> k_pre_releases = {{
    {PreRelease::Never, "Never", "never", "Never look for pre-releases"},
    {PreRelease::Auto,
     "Auto",
     "auto",
     "automatically let dotnet-outdated determine if pre-releases are appropriate to look for"},
    {PreRelease::Always, "Always", "always", "Always look for pre-releases"},
}};

// From version 1.2.3, `major` still allows 1.3.0 but not 2.0.0, and `minor` allows 1.2.4 but not
// 1.3.0. The default is the spelling `none`.
inline constexpr std::array<EnumValue<VersionLock>, 3> k_version_locks = {{
    {VersionLock::None, "None", "none", "do not lock the version when considering upgrades"},
    {VersionLock::Major,
     "Major",
     "major",
     "lock the version to the current major version (i.e. only consider minor versions and "
     "patch levels)"},
    {VersionLock::Minor,
     "Minor",
     "minor",
     "lock the version to the current minor version (i.e. only consider patch levels)"},
}};

// Adds the group "DotnetOutdatedOptions" with its eight arguments in field order.
platform::cli::Command augment_dotnet_outdated_args(platform::cli::Command command);
DotnetOutdatedOptions dotnet_outdated_from_arg_matches_mut(platform::cli::ArgMatches& matches);

} // namespace ferrycat::options
