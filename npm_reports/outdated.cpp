/*
 * Runs `npm outdated` and turns its standard output into packages plus a flag taken from the exit
 * status. The output must be valid UTF-8 before it is parsed, and JSON faults leave as path
 * errors.
 */
#include "npm_reports/outdated.hpp"

#include "npm_reports/error.hpp"
#include "npm_reports/run.hpp"

namespace npm_reports::outdated {

namespace {
constexpr std::string_view k_target = "npm_reports::outdated";
} // namespace

void NpmOutdatedData::write_debug(platform::debug::Writer& w) const {
  w.tuple("NpmOutdatedData").field(packages).finish();
}

NpmOutdatedData read_report(std::string_view text) {
  try {
    return json::read_text<NpmOutdatedData>(text, detail::report_read_options());
  } catch (const json::Error& error) {
    throw Error::json_path(error);
  }
}

std::pair<IndicatedUpdateRequirement, NpmOutdatedData>
outdated(const platform::process::Options& process) {
  auto output = detail::run_npm({"outdated", "--json", "--long"}, process);
  auto indication = IndicatedUpdateRequirement::UpToDate;
  // An unsuccessful exit does not end the call: it is logged, and the report is still read and
  // returned beside `UpdateRequired`.
  if (!output.status.success()) {
    detail::log_unsuccessful_run(k_target, "npm outdated", output);
    indication = IndicatedUpdateRequirement::UpdateRequired;
  }
  return {indication, read_report(detail::strict_utf8(output.out))};
}

} // namespace npm_reports::outdated
