#pragma once

#include "platform/json/options.hpp"
#include "platform/process/process.hpp"

#include <string>
#include <string_view>
#include <vector>

// What both npm runners share: running npm, logging an unsuccessful end, decoding its output.
namespace npm_reports::detail {

// Runs `npm` with `args`; a child that cannot be run becomes `Error::std_io`.
platform::process::Output run_npm(const std::vector<std::string>& args,
                                  const platform::process::Options& options);

// For an unsuccessful end: WARN "{command} did not return with a successful exit code: {}",
// DEBUG "stdout:\n{}" and, for a non-empty standard error, WARN "stderr:\n{}", under `target`.
// The outputs are decoded lossily here, so the log filter never decides whether a report is
// read; the report itself is decoded strictly by `strict_utf8`.
void log_unsuccessful_run(std::string_view target, std::string_view command,
                          const platform::process::Output& output);

// `bytes` if they are valid UTF-8; otherwise throws `Error::utf8`.
std::string_view strict_utf8(std::string_view bytes);

// The reading rules of npm reports: path tracking, text after the first value ignored.
platform::json::ReadOptions report_read_options();

} // namespace npm_reports::detail
