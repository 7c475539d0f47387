#pragma once

#include "platform/process/process.hpp"

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Runs the built ferrycat binary as a black box, the way a user or CI would.
namespace ferry_test {

struct RunOptions {
  // The whole environment of the run, on top of an empty one (the test's own is not passed).
  std::map<std::string, std::string> env;
  // Adds the test process's PATH unless `env` sets PATH itself.
  bool inherit_path = true;
  // Adds NO_COLOR=1 unless `env` sets NO_COLOR itself, so log lines compare as plain text.
  bool no_color = true;
  // Where the binary runs; a fresh empty temporary directory (removed afterwards) when unset,
  // so no stray `.env` file of an ancestor folder is found.
  std::optional<std::filesystem::path> working_directory;
  // A run that takes longer is killed and reported with `timed_out`.
  std::chrono::milliseconds time_limit{std::chrono::seconds(60)};
};

struct RunResult {
  platform::process::ExitStatus status = platform::process::ExitStatus::exited(0);
  std::string out;
  std::string err;
  bool timed_out = false;

  // The exit code, or -1 for a run ended by a signal.
  int exit_code() const { return status.code().value_or(-1); }
  // Status and both streams, for failure messages.
  std::string summary() const;
};

// Lets GoogleTest print a result in assertion messages.
void PrintTo(const RunResult& result, std::ostream* os);

// The path of the built binary.
std::filesystem::path ferrycat_path();

// Runs ferrycat with `args` (without the program name) and waits for it.
RunResult run_ferrycat(const std::vector<std::string>& args, RunOptions options = {});

} // namespace ferry_test
