#pragma once

#include "platform/debug/debug.hpp"
#include "platform/json/json.hpp"
#include "platform/process/process.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// `npm outdated` in the working directory: every dependency with the version its package.json
// range wants and the latest one published.
namespace npm_reports::outdated {

namespace json = platform::json;

// `UpdateRequired` exactly when npm did not end successfully (exit code or signal).
enum class IndicatedUpdateRequirement : std::uint8_t { UpToDate = 0, UpdateRequired = 1 };

// One package of the report; `location` is read but not written anywhere.
struct PackageStatus {
  std::string wanted;
  std::string latest;
  std::optional<std::string> location;
  std::optional<std::string> dependent;
  std::string package_type;
  std::optional<std::string> homepage;
  static constexpr auto json_record() {
    using T = PackageStatus;
    return json::record("PackageStatus",
                        json::field("wanted", &T::wanted),
                        json::field("latest", &T::latest),
                        json::optional("location", &T::location),
                        json::optional("dependent", &T::dependent),
                        json::field("type", &T::package_type).named("package_type"),
                        json::optional("homepage", &T::homepage));
  }
};

// The report: the top-level JSON object, one member per package, kept in byte order of the
// names; a name given twice keeps its last value. Debug form: `NpmOutdatedData({...})`.
struct NpmOutdatedData {
  std::map<std::string, PackageStatus> packages;
  void write_debug(platform::debug::Writer& w) const;
};

// Reads npm's standard output; throws `Error` (JsonPathError) naming the failing member.
NpmOutdatedData read_report(std::string_view text);

// Runs `npm outdated --json --long` and reads its report. `process` is a seam for tests (the
// child's PATH); the program passes nothing. Throws `npm_reports::Error`.
std::pair<IndicatedUpdateRequirement, NpmOutdatedData>
outdated(const platform::process::Options& process = {});

} // namespace npm_reports::outdated

template <> struct platform::json::Codec<npm_reports::outdated::NpmOutdatedData> {
  template <class R> static npm_reports::outdated::NpmOutdatedData read(R& r) {
    return {json::read<std::map<std::string, npm_reports::outdated::PackageStatus>>(r)};
  }
  static void write(Writer& w, const npm_reports::outdated::NpmOutdatedData& data) {
    json::write(w, data.packages);
  }
};

// `UpToDate` or `UpdateRequired`.
template <> struct platform::debug::Debug<npm_reports::outdated::IndicatedUpdateRequirement> {
  static void write(Writer& w, npm_reports::outdated::IndicatedUpdateRequirement v) {
    w.raw(v == npm_reports::outdated::IndicatedUpdateRequirement::UpToDate ? "UpToDate"
                                                                           : "UpdateRequired");
  }
};
