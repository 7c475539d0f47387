/*
 * Feeds sample `npm --version` outputs to `audit::report_format_for` and checks two results for
 * each: the format number returned and the exact debug lines logged on the way. One table holds
 * the cases, and one loop runs them under a log capture.
 */
#include "npm_reports/audit.hpp"
#include "platform/log/log.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace npm_reports {
namespace {

using ::testing::ElementsAre;

TEST(ReportFormat, BeforeSevenIsFormatOneAndTheLinesNameSevenZeroZero) {
  struct Case {
    std::string text;
    int format;
    std::vector<std::string> lines;
  };
  // "7.0.0-beta.1" gets format 1 because a pre-release orders before its release, so it still
  // counts as before 7.0.0.
  const std::vector<Case> cases = {
      {"6.14.18",
       1,
       {"DEBUG npm_reports::audit: Got version 6.14.18 from npm --version",
        "DEBUG npm_reports::audit: Dealing with npm before version 7.0.0, using report format 1"}},
      {"7.0.0",
       2,
       {"DEBUG npm_reports::audit: Got version 7.0.0 from npm --version",
        "DEBUG npm_reports::audit: Dealing with npm version 7.0.0 or above, using report format "
        "2"}},
      {"7.0.0-beta.1",
       1,
       {"DEBUG npm_reports::audit: Got version 7.0.0-beta.1 from npm --version",
        "DEBUG npm_reports::audit: Dealing with npm before version 7.0.0, using report format 1"}},
      {"",
       2,
       {"DEBUG npm_reports::audit: Could not parse npm version, defaulting to report format 2"}},
      {"npm is great",
       2,
       {"DEBUG npm_reports::audit: Could not parse npm version, defaulting to report format 2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Built anew for each case and before the call, so `lines()` holds what this one call logged.
    platform::log::CaptureForTest capture("debug");
    EXPECT_EQ(audit::report_format_for(c.text), c.format);
    EXPECT_EQ(capture.lines(), c.lines);
  }
}

} // namespace
} // namespace npm_reports
