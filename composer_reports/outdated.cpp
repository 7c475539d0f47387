/*
 * Runs composer, takes a verdict from its exit status and a report from its standard output.
 * `outdated` builds the command words, runs the process, logs an unsuccessful exit, then checks
 * the bytes as UTF-8 before parsing them as JSON. Process, UTF-8 and JSON failures are each
 * rethrown as this module's `Error` with the matching kind.
 */
#include "composer_reports/outdated.hpp"

#include "platform/log/log.hpp"
#include "platform/utf8/utf8.hpp"

namespace composer_reports {

namespace {

constexpr std::string_view k_target = "composer_reports";

// Output that goes only into log lines is decoded lossily, so that the log filter never
// decides whether a valid report is read.
void log_unsuccessful_run(const platform::process::Output& output) {
  FERRY_LOG_WARN(k_target,
                 "composer outdated did not return with a successful exit code: {}",
                 output.status.display());
  FERRY_LOG_DEBUG(k_target, "stdout:\n{}", platform::utf8::to_lossy(output.out));
  if (!output.err.empty()) {
    FERRY_LOG_WARN(k_target, "stderr:\n{}", platform::utf8::to_lossy(output.err));
  }
}

} // namespace

std::string_view display(UpdateRequirement requirement) {
  return platform::json::wire_text(requirement);
}

ComposerOutdatedData read_report(std::string_view text) {
  platform::json::ReadOptions options;
  // 127 nested levels at most; values under unknown keys are skipped whatever they hold.
  options.max_depth = 127;
  // Without this, deep nesting under an unknown key would count towards the limit and fail the
  // report.
  options.count_skipped_depth = false;
  return platform::json::read_text<ComposerOutdatedData>(text, options);
}

std::vector<std::string> outdated_args(const ComposerOutdatedOptions& options) {
  std::vector<std::string> args = {
      "outdated", "-f", "json", "--no-plugins", "--strict", "--locked", "-m"};
  for (const auto& package : options.ignored_packages) {
    // Flag and name are separate arguments, so a name with a space such as `vendor/b c` stays one
    // word.
    args.emplace_back("--ignore");
    args.push_back(package);
  }
  return args;
}

std::pair<IndicatedUpdateRequirement, ComposerOutdatedData>
outdated(const ComposerOutdatedOptions& options, const platform::process::Options& process) {
  platform::process::Output output;
  try {
    output = platform::process::run("composer", outdated_args(options), process);
  } catch (const platform::process::Error& error) {
    throw Error::std_io(platform::share(error));
  }

  auto indication = IndicatedUpdateRequirement::UpToDate;
  // No early return here: under `--strict` a failed exit may just mean that updates exist. Death
  // by a signal counts as unsuccessful too.
  if (!output.status.success()) {
    log_unsuccessful_run(output);
    indication = IndicatedUpdateRequirement::UpdateRequired;
  }

  // Has to come before parsing, so that bad bytes are reported as `Utf8Error` with their offset
  // and not as a JSON fault.
  if (auto fault = platform::utf8::validate(output.out)) {
    throw Error::utf8(*fault);
  }
  try {
    return {indication, read_report(output.out)};
  } catch (const platform::json::Error& error) {
    throw Error::json(error);
  }
}

} // namespace composer_reports
