/*
 * Starts npm as a child process and prepares what it returns for the report readers. A child that
 * ran is returned whatever its exit status, so a caller has to look at the status itself. A failed
 * start and invalid UTF-8 both surface as the module's own Error.
 */
#include "npm_reports/run.hpp"

#include "npm_reports/error.hpp"
#include "platform/log/log.hpp"
#include "platform/utf8/utf8.hpp"

namespace npm_reports::detail {

platform::process::Output run_npm(const std::vector<std::string>& args,
                                  const platform::process::Options& options) {
  try {
    return platform::process::run("npm", args, options);
  } catch (const platform::process::Error& error) {
    throw Error::std_io(platform::share(error));
  }
}

void log_unsuccessful_run(std::string_view target, std::string_view command,
                          const platform::process::Output& output) {
  FERRY_LOG_WARN(target,
                 "{} did not return with a successful exit code: {}",
                 command,
                 output.status.display());
  FERRY_LOG_DEBUG(target, "stdout:\n{}", platform::utf8::to_lossy(output.out));
  if (!output.err.empty()) {
    FERRY_LOG_WARN(target, "stderr:\n{}", platform::utf8::to_lossy(output.err));
  }
}

std::string_view strict_utf8(std::string_view bytes) {
  if (auto fault = platform::utf8::validate(bytes)) {
    throw Error::utf8(*fault);
  }
  // The view still points into the caller's buffer, which must outlive it.
  return bytes;
}

platform::json::ReadOptions report_read_options() {
  platform::json::ReadOptions options;
  // Lets a parse error name the place it happened, such as the "a" in "a: missing field".
  options.track_path = true;
  options.allow_trailing = true;
  // 127 nested levels at most, as the reports' own JSON reader allows; values under keys the
  // records do not know are skipped whatever they hold.
  options.max_depth = 127;
  options.count_skipped_depth = false;
  return options;
}

} // namespace npm_reports::detail
