#include "npm_reports/audit.hpp"
#include "npm_reports/version.hpp"
#include "platform/log/log.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace npm_reports {
namespace {

using ::testing::ElementsAre;

TEST(Version, ParsesStrictSemanticVersions) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"6.14.18", "6.14.18"},
      {"7.0.0", "7.0.0"},
      {"10.2.0-pre.1+b.2", "10.2.0-pre.1+b.2"},
      {"v7.0.0", ""},
      {"7.0", ""},
      {"07.0.0", ""},
      {"7.0.0-", ""},
      {"7.0.0-01", ""},
      {"", ""},
      {"7.0.0 ", ""},
      {"18446744073709551616.0.0", ""},
  };
  for (const auto& [text, display] : cases) {
    SCOPED_TRACE(text);
    auto v = version::parse(text);
    EXPECT_EQ(v ? v->display() : "", display);
  }
}

TEST(Version, OrdersBySemanticPrecedence) {
  const std::vector<std::string> ascending = {"1.0.0-alpha",
                                              "1.0.0-alpha.1",
                                              "1.0.0-alpha.beta",
                                              "1.0.0-beta",
                                              "1.0.0-beta.2",
                                              "1.0.0-beta.11",
                                              "1.0.0-rc.1",
                                              "1.0.0",
                                              "1.0.1",
                                              "1.10.0",
                                              "2.0.0"};
  for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
    SCOPED_TRACE(ascending[i]);
    EXPECT_TRUE(std::is_lt(
        version::compare(*version::parse(ascending[i]), *version::parse(ascending[i + 1]))));
    EXPECT_TRUE(std::is_gt(
        version::compare(*version::parse(ascending[i + 1]), *version::parse(ascending[i]))));
  }
  EXPECT_TRUE(std::is_eq(version::compare(*version::parse("1.0.0+a"), *version::parse("1.0.0+b"))));
}

TEST(ReportFormat, BeforeSevenIsFormatOneAndTheLinesNameSevenZeroZero) {
  struct Case {
    std::string text;
    int format;
    std::vector<std::string> lines;
  };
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
    platform::log::CaptureForTest capture("debug");
    EXPECT_EQ(audit::report_format_for(c.text), c.format);
    EXPECT_EQ(capture.lines(), c.lines);
  }
}

} // namespace
} // namespace npm_reports
