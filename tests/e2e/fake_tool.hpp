#pragma once

#include "platform/fs/fs.hpp"
#include "tests/support/fake_tool/fake_tool.hpp"

#include <string>

namespace ferry_test {

// A package tool (npm, composer, dotnet) first on the PATH of the binary, handing out the current
// report and exit code, which a test may change between runs. `deliver` is the shell that hands
// out "$report_file" (print it, or copy it where the tool was told to write).
class FakePackageTool : public FakeTool {
public:
  FakePackageTool(const std::string& name, const std::string& deliver)
      : FakeTool(name, "own=\"$(dirname \"$0\")/..\"\nreport_file=\"$own/report\"\n" + deliver +
                           "\nexit \"$(cat \"$own/exit\")\"") {
    set_report("");
    set_exit_code(0);
  }

  void set_report(const std::string& report) const {
    platform::fs::write_file_atomically(file("report"), report);
  }
  void set_exit_code(int code) const {
    platform::fs::write_file_atomically(file("exit"), std::to_string(code));
  }
};

} // namespace ferry_test
