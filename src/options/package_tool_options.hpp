#pragma once

#include "src/options/enum_values.hpp"

#include "platform/cli/command.hpp"
#include "platform/cli/matches.hpp"
#include "platform/debug/debug.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The option groups of the package-tool subcommands "composer-outdated" and "dotnet-outdated".
namespace ferrycat::options {

struct ComposerOutdatedOptions {
  // From the repeatable `-i`/`--ignore`, in command-line order.
  std::vector<std::string> ignored_packages;

  // Adds the group "ComposerOutdatedOptions" and sets a placeholder about text.
  static platform::cli::Command augment_args(platform::cli::Command command);
  static ComposerOutdatedOptions from_arg_matches_mut(platform::cli::ArgMatches& matches);
  void write_debug(platform::debug::Writer& w) const;
};

// Whether dotnet-outdated looks for pre-release versions; passed to the tool capitalised.
enum class PreRelease : std::uint8_t { Never = 0, Auto = 1, Always = 2 };
// Which updates dotnet-outdated considers; passed to the tool capitalised.
enum class VersionLock : std::uint8_t { None = 0, Major = 1, Minor = 2 };

inline constexpr std::array<EnumValue<PreRelease>, 3> k_pre_releases = {{
    {PreRelease::Never, "Never", "never", "Never look for pre-releases"},
    {PreRelease::Auto, "Auto", "auto",
     "automatically let dotnet-outdated determine if pre-releases are appropriate to look for"},
    {PreRelease::Always, "Always", "always", "Always look for pre-releases"},
}};

inline constexpr std::array<EnumValue<VersionLock>, 3> k_version_locks = {{
    {VersionLock::None, "None", "none", "do not lock the version when considering upgrades"},
    {VersionLock::Major, "Major", "major",
     "lock the version to the current major version (i.e. only consider minor versions and "
     "patch levels)"},
    {VersionLock::Minor, "Minor", "minor",
     "lock the version to the current minor version (i.e. only consider patch levels)"},
}};

struct DotnetOutdatedOptions {
  bool include_auto_references = false;
  PreRelease pre_release = PreRelease::Auto;
  std::vector<std::string> include;
  std::vector<std::string> exclude;
  bool transitive = false;
  std::uint64_t transitive_depth = 1;
  VersionLock version_lock = VersionLock::None;
  std::optional<std::filesystem::path> input_dir;

  // Adds the group "DotnetOutdatedOptions" with its eight arguments in field order.
  static platform::cli::Command augment_args(platform::cli::Command command);
  static DotnetOutdatedOptions from_arg_matches_mut(platform::cli::ArgMatches& matches);
  void write_debug(platform::debug::Writer& w) const;
};

} // namespace ferrycat::options

template <> struct platform::debug::Debug<ferrycat::options::PreRelease> {
  static void write(Writer& w, ferrycat::options::PreRelease v) {
    w.raw(ferrycat::options::entry_of<ferrycat::options::PreRelease>(
              ferrycat::options::k_pre_releases, v)
              .name);
  }
};
template <> struct platform::debug::Debug<ferrycat::options::VersionLock> {
  static void write(Writer& w, ferrycat::options::VersionLock v) {
    w.raw(ferrycat::options::entry_of<ferrycat::options::VersionLock>(
              ferrycat::options::k_version_locks, v)
              .name);
  }
};
