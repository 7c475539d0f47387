#pragma once

#include "dotnet_reports/error.hpp"
#include "dotnet_reports/options.hpp"
#include "platform/debug/debug.hpp"
#include "platform/json/json.hpp"
#include "platform/process/process.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// `dotnet outdated` run in the working directory, and the JSON report file it writes.
namespace dotnet_reports::outdated {

using dotnet_reports::DotnetOutdatedOptions;
using dotnet_reports::PreRelease;
using dotnet_reports::VersionLock;

// The tool's own verdict (it runs with --fail-on-updates): it fails exactly when something is
// outdated.
enum class IndicatedUpdateRequirement : std::uint8_t { UpToDate = 0, UpdateRequired = 1 };

// The kind of an available upgrade; the wire text is also the display text.
enum class Severity : std::uint8_t { Major = 0, Minor = 1, Patch = 2 };

constexpr auto json_enum(Severity) {
  namespace json = platform::json;
  return json::enumeration("Severity",
                           json::variant(Severity::Major, "Major", "Major"),
                           json::variant(Severity::Minor, "Minor", "Minor"),
                           json::variant(Severity::Patch, "Patch", "Patch"));
}

// "Major", "Minor" or "Patch".
std::string_view display(Severity severity);

struct Dependency {
  std::string name;
  std::string resolved_version;
  std::string latest_version;
  Severity upgrade_severity = Severity::Major;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record(
        "Dependency",
        json::field("Name", &Dependency::name).named("name"),
        json::field("ResolvedVersion", &Dependency::resolved_version).named("resolved_version"),
        json::field("LatestVersion", &Dependency::latest_version).named("latest_version"),
        json::field("UpgradeSeverity", &Dependency::upgrade_severity).named("upgrade_severity"));
  }
};

struct Framework {
  std::string name;
  std::vector<Dependency> dependencies;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record(
        "Framework",
        json::field("Name", &Framework::name).named("name"),
        json::field("Dependencies", &Framework::dependencies).named("dependencies"));
  }
};

// A project of the solution (not a Redmine project).
struct Project {
  std::string name;
  std::string file_path;
  std::vector<Framework> target_frameworks;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record(
        "Project",
        json::field("Name", &Project::name).named("name"),
        json::field("FilePath", &Project::file_path).named("file_path"),
        json::field("TargetFrameworks", &Project::target_frameworks).named("target_frameworks"));
  }
};

struct DotnetOutdatedData {
  std::vector<Project> projects;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record("DotnetOutdatedData",
                        json::field("Projects", &DotnetOutdatedData::projects).named("projects"));
  }
};

// Reads a report file's content with the path-tracking reader; what follows the first JSON
// value is not examined. Throws platform::json::Error carrying the path.
DotnetOutdatedData read_report(std::string_view text);

// The dotnet command words after the program name, in order, writing the report to
// `report_path`.
std::vector<std::string> outdated_args(const DotnetOutdatedOptions& options,
                                       std::string_view report_path);

// Runs `dotnet outdated` with its report going to a fresh temporary directory (removed again
// on every return) and reads that report. A failed exit is no error: it gives UpdateRequired
// and the report is read all the same. `process` sets where and with which environment dotnet
// runs (default: here, with ours). Throws dotnet_reports::Error.
std::pair<IndicatedUpdateRequirement, DotnetOutdatedData>
outdated(const DotnetOutdatedOptions& options, const platform::process::Options& process = {});

} // namespace dotnet_reports::outdated

template <> struct platform::debug::Debug<dotnet_reports::outdated::IndicatedUpdateRequirement> {
  static void write(Writer& w, dotnet_reports::outdated::IndicatedUpdateRequirement v) {
    w.raw(v == dotnet_reports::outdated::IndicatedUpdateRequirement::UpToDate ? "UpToDate"
                                                                              : "UpdateRequired");
  }
};
