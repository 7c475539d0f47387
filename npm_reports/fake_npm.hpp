#pragma once

#include "platform/fs/fs.hpp"
#include "platform/process/process.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

// Test double: an `npm` script first on the PATH that the runners hand their child. It records
// every call's arguments, answers "--version" with `version_body` and anything else with
// `body` (shell commands: print a fixture, exit with a code, kill itself).
class FakeNpm {
public:
  FakeNpm(const std::string& version_body, const std::string& body) {
    std::filesystem::create_directory(bin());
    const auto script = bin() / "npm";
    platform::fs::write_file_atomically(
        script, "#!/bin/sh\nprintf '%s|' \"$@\" >> '" + calls_file().string() + "'\necho >> '" +
                    calls_file().string() + "'\nif [ \"$1\" = --version ]; then\n" + version_body +
                    "\nexit 0\nfi\n" + body + "\n");
    ::chmod(script.c_str(), 0755);
  }

  // Serves `fixture` of the test data folder (FERRY_NPM_TESTDATA) with exit code `code`.
  static std::string serve(const std::string& fixture, int code = 0) {
    return "cat '" + std::string(FERRY_NPM_TESTDATA) + "/" + fixture + "'\nexit " +
           std::to_string(code);
  }

  platform::process::Options options() const {
    platform::process::Options options;
    const char* path = std::getenv("PATH");
    options.environment.set["PATH"] = bin().string() + ":" + (path != nullptr ? path : "");
    return options;
  }

  // One entry per call, the arguments joined by "|" with a "|" after each.
  std::vector<std::string> calls() const {
    std::vector<std::string> out;
    if (!std::filesystem::exists(calls_file())) {
      return out;
    }
    std::istringstream in(platform::fs::read_file(calls_file()));
    for (std::string line; std::getline(in, line);) {
      out.push_back(line);
    }
    return out;
  }

private:
  std::filesystem::path bin() const { return m_dir.path() / "bin"; }
  std::filesystem::path calls_file() const { return m_dir.path() / "calls"; }
  platform::fs::TempDir m_dir;
};
