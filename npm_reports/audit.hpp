#pragma once

#include "npm_reports/format1.hpp"
#include "npm_reports/format2.hpp"
#include "platform/debug/debug.hpp"
#include "platform/process/process.hpp"

#include <cstdint>
#include <string_view>
#include <utility>
#include <variant>

// `npm audit` in the working directory: npm's version picks the report format, the audit's
// exit status tells whether an update is required.
namespace npm_reports::audit {

// `UpdateRequired` exactly when the audit did not end successfully (exit code or signal).
enum class IndicatedUpdateRequirement : std::uint8_t { UpToDate = 0, UpdateRequired = 1 };

// The report in the format that was read. Debug form: `Version1(NpmAuditDataV1 { ... })`.
struct NpmAuditData : std::variant<NpmAuditDataV1, NpmAuditDataV2> {
  using variant::variant;
  void write_debug(platform::debug::Writer& w) const;
};

// The report format for the trimmed output of `npm --version`: 1 before 7.0.0, 2 otherwise
// and for a text that is no version. Logs its decision at DEBUG.
int report_format_for(std::string_view version_text);

// Reads an audit's standard output as report `format` (1 or 2); throws `Error` (JsonPathError,
// naming the path of the failing place).
NpmAuditData read_report(int format, std::string_view text);

// Runs `npm --version`, then `npm audit --json`, and reads the audit's report. `process` is a
// seam for tests (the child's PATH); the program passes nothing. Throws `npm_reports::Error`.
std::pair<IndicatedUpdateRequirement, NpmAuditData>
audit(const platform::process::Options& process = {});

} // namespace npm_reports::audit

// `UpToDate` or `UpdateRequired`.
template <> struct platform::debug::Debug<npm_reports::audit::IndicatedUpdateRequirement> {
  static void write(Writer& w, npm_reports::audit::IndicatedUpdateRequirement v) {
    w.raw(v == npm_reports::audit::IndicatedUpdateRequirement::UpToDate ? "UpToDate"
                                                                        : "UpdateRequired");
  }
};
