#pragma once

#include "tests/support/fake_tool/fake_tool.hpp"

#include <string>

namespace ferry_test {

// Test double: an `npm` first on the PATH that the runners hand their child. It answers
// "--version" with `version_body` and anything else with `body` (shell commands: print a
// fixture, exit with a code, kill itself).
struct FakeNpm : FakeTool {
  FakeNpm(const std::string& version_body, const std::string& body)
      : FakeTool("npm",
                 "if [ \"$1\" = --version ]; then\n" + version_body + "\nexit 0\nfi\n" + body) {}

  // Serves `fixture` of the test data folder (FERRY_TESTDATA) with exit code `code`.
  static std::string serve(const std::string& fixture, int code = 0) {
    return "cat '" + std::string(FERRY_TESTDATA) + "/" + fixture + "'\nexit " +
           std::to_string(code);
  }
};

} // namespace ferry_test
