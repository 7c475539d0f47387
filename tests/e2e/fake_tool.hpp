#pragma once

#include "platform/fs/fs.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// A package tool (npm, composer, dotnet) as a shell script first on the PATH of the binary.
// Each call records its arguments and hands out the current report and exit code, which a test
// may change between runs. `deliver` is the shell that hands out "$report_file" (print it, or
// copy it where the tool was told to write); "$@" holds the call's arguments.
class FakeTool {
public:
  FakeTool(const std::string& name, const std::string& deliver) {
    std::filesystem::create_directory(bin());
    const auto script = bin() / name;
    platform::fs::write_file_atomically(
        script, "#!/bin/sh\nprintf '%s|' \"$@\" >> '" + file("calls") + "'\necho >> '" +
                    file("calls") + "'\nreport_file='" + file("report") + "'\n" + deliver +
                    "\nexit \"$(cat '" + file("exit") + "')\"\n");
    ::chmod(script.c_str(), 0755);
    set_report("");
    set_exit_code(0);
  }

  void set_report(const std::string& report) const {
    platform::fs::write_file_atomically(file("report"), report);
  }
  void set_exit_code(int code) const {
    platform::fs::write_file_atomically(file("exit"), std::to_string(code));
  }

  // PATH with the script first, for the binary's environment.
  std::string path() const {
    const char* inherited = std::getenv("PATH");
    return bin().string() + ":" + (inherited != nullptr ? inherited : "/usr/bin:/bin");
  }

  // One entry per call: the arguments, each followed by "|".
  std::vector<std::string> calls() const {
    std::vector<std::string> out;
    if (!std::filesystem::exists(file("calls"))) {
      return out;
    }
    std::istringstream in(platform::fs::read_file(file("calls")));
    for (std::string line; std::getline(in, line);) {
      out.push_back(line);
    }
    return out;
  }

private:
  std::filesystem::path bin() const { return m_dir.path() / "bin"; }
  std::string file(const char* name) const { return (m_dir.path() / name).string(); }
  platform::fs::TempDir m_dir;
};
