#include "dotnet_reports/outdated.hpp"

#include "platform/fs/fs.hpp"
#include "platform/log/log.hpp"
#include "platform/utf8/utf8.hpp"

#include <filesystem>

namespace dotnet_reports::outdated {

namespace {

constexpr std::string_view k_target = "dotnet_reports::outdated";

// Output that goes only into log lines is decoded lossily, so that the log filter never
// decides whether a valid report is read.
void log_unsuccessful_run(const platform::process::Output& output) {
  FERRY_LOG_WARN(k_target,
                 "dotnet outdated did not return with a successful exit code: {}",
                 output.status.display());
  FERRY_LOG_DEBUG(k_target, "stdout:\n{}", platform::utf8::to_lossy(output.out));
  if (!output.err.empty()) {
    FERRY_LOG_WARN(k_target, "stderr:\n{}", platform::utf8::to_lossy(output.err));
  }
}

} // namespace

std::string_view display(Severity severity) {
  return platform::json::wire_text(severity);
}

DotnetOutdatedData read_report(std::string_view text) {
  platform::json::ReadOptions options;
  options.track_path = true;
  options.allow_trailing = true;
  // 127 nested levels at most; values under unknown keys are skipped whatever they hold.
  options.max_depth = 127;
  options.count_skipped_depth = false;
  return platform::json::read_text<DotnetOutdatedData>(text, options);
}

std::vector<std::string> outdated_args(const DotnetOutdatedOptions& options,
                                       std::string_view report_path) {
  std::vector<std::string> args = {"outdated",
                                   "--fail-on-updates",
                                   "--output",
                                   std::string(report_path),
                                   "--output-format",
                                   "json"};
  if (options.include_auto_references) {
    args.emplace_back("--include-auto-references");
  }
  args.emplace_back("--pre-release");
  args.emplace_back(to_name(options.pre_release));
  for (const auto& package : options.include) {
    args.emplace_back("--include");
    args.push_back(package);
  }
  for (const auto& package : options.exclude) {
    args.emplace_back("--exclude");
    args.push_back(package);
  }
  if (options.transitive) {
    args.emplace_back("--transitive");
    args.emplace_back("--transitive-depth");
    args.push_back(std::to_string(options.transitive_depth));
  }
  args.emplace_back("--version-lock");
  args.emplace_back(to_name(options.version_lock));
  if (options.input_dir) {
    args.push_back(options.input_dir->string());
  }
  return args;
}

std::pair<IndicatedUpdateRequirement, DotnetOutdatedData>
outdated(const DotnetOutdatedOptions& options, const platform::process::Options& process) {
  std::optional<platform::fs::TempDir> dir;
  try {
    dir.emplace("ferrycat-dotnet-");
  } catch (const platform::fs::Error& error) {
    throw Error::std_io(platform::share(error));
  }
  const std::filesystem::path report_path = dir->path() / "outdated.json";
  if (!platform::utf8::is_valid(report_path.native())) {
    throw Error::path_conversion();
  }

  platform::process::Output output;
  try {
    output =
        platform::process::run("dotnet", outdated_args(options, report_path.native()), process);
  } catch (const platform::process::Error& error) {
    throw Error::std_io(platform::share(error));
  }

  auto indication = IndicatedUpdateRequirement::UpToDate;
  if (!output.status.success()) {
    log_unsuccessful_run(output);
    indication = IndicatedUpdateRequirement::UpdateRequired;
  }

  std::string content;
  try {
    content = platform::fs::read_utf8_file(report_path);
  } catch (const platform::fs::Error& error) {
    throw Error::std_io(platform::share(error));
  }
  FERRY_LOG_TRACE(k_target, "Read output file content:\n{}", content);

  try {
    return {indication, read_report(content)};
  } catch (const platform::json::Error& error) {
    throw Error::json_path(error);
  }
}

} // namespace dotnet_reports::outdated
