#include "tests/support/runner/runner.hpp"

#include "platform/fs/fs.hpp"

#include <fmt/format.h>

#include <cstdlib>

namespace ferry_test {

std::string RunResult::summary() const {
  return fmt::format("{}{}\n--- stdout ---\n{}\n--- stderr ---\n{}",
                     status.display(),
                     timed_out ? " (timed out)" : "",
                     out,
                     err);
}

void PrintTo(const RunResult& result, std::ostream* os) {
  *os << result.summary();
}

std::filesystem::path ferrycat_path() {
  return FERRY_FERRYCAT_BINARY;
}

RunResult run_ferrycat(const std::vector<std::string>& args, RunOptions options) {
  platform::process::Options run_options;
  run_options.environment.clear = true;
  run_options.environment.set = std::move(options.env);
  if (options.inherit_path) {
    if (const char* path = std::getenv("PATH"); path != nullptr) {
      run_options.environment.set.emplace("PATH", path);
    }
  }
  if (options.no_color) {
    run_options.environment.set.emplace("NO_COLOR", "1");
  }
  run_options.timeout = options.time_limit;

  std::optional<platform::fs::TempDir> scratch;
  if (options.working_directory) {
    run_options.working_directory = options.working_directory->string();
  } else {
    scratch.emplace("ferrycat-run-");
    run_options.working_directory = scratch->path().string();
  }

  auto output = platform::process::run(ferrycat_path().string(), args, run_options);
  RunResult result;
  result.status = output.status;
  result.out = std::move(output.out);
  result.err = std::move(output.err);
  result.timed_out = output.timed_out;
  return result;
}

} // namespace ferry_test
