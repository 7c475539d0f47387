#pragma once

#include "platform/debug/debug.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dotnet_reports {

// Whether dotnet-outdated looks for pre-release versions; passed to the tool by value name.
enum class PreRelease : std::uint8_t { Never = 0, Auto = 1, Always = 2 };
// Which updates dotnet-outdated considers; passed to the tool by value name.
enum class VersionLock : std::uint8_t { None = 0, Major = 1, Minor = 2 };

// "Never", "Auto", "Always": the value name, which is also what the tool takes.
constexpr std::string_view to_name(PreRelease value) {
  switch (value) {
  case PreRelease::Never:
    return "Never";
  case PreRelease::Always:
    return "Always";
  case PreRelease::Auto:
    break;
  }
  return "Auto";
}

// "None", "Major", "Minor".
constexpr std::string_view to_name(VersionLock value) {
  switch (value) {
  case VersionLock::Major:
    return "Major";
  case VersionLock::Minor:
    return "Minor";
  case VersionLock::None:
    break;
  }
  return "None";
}

// The options of the "dotnet-outdated" subcommand.
struct DotnetOutdatedOptions {
  bool include_auto_references = false;
  PreRelease pre_release = PreRelease::Auto;
  std::vector<std::string> include;
  std::vector<std::string> exclude;
  bool transitive = false;
  std::uint64_t transitive_depth = 1;
  VersionLock version_lock = VersionLock::None;
  std::optional<std::filesystem::path> input_dir;

  void write_debug(platform::debug::Writer& w) const;
};

} // namespace dotnet_reports

template <> struct platform::debug::Debug<dotnet_reports::PreRelease> {
  static void write(Writer& w, dotnet_reports::PreRelease v) { w.raw(dotnet_reports::to_name(v)); }
};
template <> struct platform::debug::Debug<dotnet_reports::VersionLock> {
  static void write(Writer& w, dotnet_reports::VersionLock v) { w.raw(dotnet_reports::to_name(v)); }
};
