#pragma once

#include "composer_reports/error.hpp"
#include "composer_reports/options.hpp"
#include "platform/debug/debug.hpp"
#include "platform/json/json.hpp"
#include "platform/process/process.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// `composer outdated` run in the working directory, and its JSON report.
namespace composer_reports {

// The tool's own verdict on the whole project: it fails exactly when something is outdated.
enum class IndicatedUpdateRequirement : std::uint8_t { UpToDate = 0, UpdateRequired = 1 };

// Composer's verdict on one package; the wire text is also the display text.
enum class UpdateRequirement : std::uint8_t {
  UpToDate = 0,
  SemverSafeUpdate = 1,
  UpdatePossible = 2,
};

constexpr auto json_enum(UpdateRequirement) {
  namespace json = platform::json;
  return json::enumeration(
      "UpdateRequirement",
      json::variant(UpdateRequirement::UpToDate, "UpToDate", "up-to-date"),
      json::variant(UpdateRequirement::SemverSafeUpdate, "SemverSafeUpdate", "semver-safe-update"),
      json::variant(UpdateRequirement::UpdatePossible, "UpdatePossible", "update-possible"));
}

// "up-to-date", "semver-safe-update" or "update-possible".
std::string_view display(UpdateRequirement requirement);

// One package of the lock file.
struct PackageStatus {
  std::string name;
  std::string version;
  std::string latest;
  UpdateRequirement latest_status = UpdateRequirement::UpToDate;
  // Composer writes null for a package without one; never written into the issue text.
  std::optional<std::string> description;
  std::optional<std::string> warning;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record(
        "PackageStatus",
        json::field("name", &PackageStatus::name),
        json::field("version", &PackageStatus::version),
        json::field("latest", &PackageStatus::latest),
        json::field("latest-status", &PackageStatus::latest_status).named("latest_status"),
        json::field("description", &PackageStatus::description),
        json::optional("warning", &PackageStatus::warning));
  }
};

// The report: the packages in the tool's order.
struct ComposerOutdatedData {
  std::vector<PackageStatus> locked;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record("ComposerOutdatedData",
                        json::field("locked", &ComposerOutdatedData::locked));
  }
};

// Reads a whole report text (white space around it allowed); throws platform::json::Error.
ComposerOutdatedData read_report(std::string_view text);

// The composer command words after the program name, in order.
std::vector<std::string> outdated_args(const ComposerOutdatedOptions& options);

// Runs `composer outdated` and reads its report. A failed exit is no error: it gives
// UpdateRequired and the report is read all the same. `process` sets where and with which
// environment composer runs (default: here, with ours). Throws composer_reports::Error.
std::pair<IndicatedUpdateRequirement, ComposerOutdatedData>
outdated(const ComposerOutdatedOptions& options, const platform::process::Options& process = {});

} // namespace composer_reports

template <> struct platform::debug::Debug<composer_reports::IndicatedUpdateRequirement> {
  static void write(Writer& w, composer_reports::IndicatedUpdateRequirement v) {
    w.raw(v == composer_reports::IndicatedUpdateRequirement::UpToDate ? "UpToDate"
                                                                      : "UpdateRequired");
  }
};
