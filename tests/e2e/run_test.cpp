#include "tests/support/fake_redmine/fake_redmine.hpp"
#include "tests/support/fake_server/fake_server.hpp"
#include "tests/support/runner/runner.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using ferry_test::FakeServer;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

ferry_test::RunOptions against(const FakeServer& server, const std::string& key = "secret-key") {
  ferry_test::RunOptions options;
  options.env = {{"REDMINE_URL", server.base_url()}, {"REDMINE_API_KEY", key}};
  return options;
}

TEST(Run, LogsItsStartThenRunsTheSubcommandsCheckBeforeAnyRequest) {
  FakeServer server;
  const auto result = ferry_test::run_ferrycat(
      {"-p", "web", "-t", "Bug", "-s", "S", "--dry-run", "zot", "--repository", "r"},
      against(server));
  EXPECT_EQ(result.exit_code(), 1) << result.summary();
  const auto lines = lines_of(result.out);
  ASSERT_EQ(lines.size(), 2u) << result.summary();
  EXPECT_THAT(lines[0],
              MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}"
                           "\\.[0-9]{6}Z  INFO ferrycat: Starting ferrycat 0\\.14\\.5"));
  EXPECT_THAT(lines[1],
              MatchesRegex(".*Z  INFO ferrycat: Now running in --dry-run mode, will "
                           "not create or update any issues"));
  EXPECT_EQ(result.err,
            "Error: TextError { err: \"The zot tool only supports Markdown, use --markup-format "
            "markdown\" }\n");
  EXPECT_THAT(server.requests(), IsEmpty());
}

TEST(Run, ZotWithTextileFailsBeforeAnyRequest) {
  FakeServer server;
  const auto result = ferry_test::run_ferrycat(
      {"-p", "web", "-t", "Bug", "-s", "S", "zot", "--repository", "r", "--tag-regex", "x"},
      against(server));
  EXPECT_EQ(result.exit_code(), 1) << result.summary();
  EXPECT_EQ(result.err,
            "Error: TextError { err: \"The zot tool only supports Markdown, use "
            "--markup-format markdown\" }\n");
  EXPECT_THAT(server.requests(), IsEmpty());
}

// The lookups fail before the package tool would run, so none is needed on PATH.
TEST(Run, StartUpLookupFailuresEndWithTheirFixedTexts) {
  ferry_test::FakeRedmine redmine;
  ferry_test::RunOptions options;
  options.env = redmine.env();
  const std::vector<std::string> args = {"-p", "web", "-t", "Task", "-s", "S", "composer-outdated"};

  options.env["REDMINE_API_KEY"] = "wrong";
  const auto no_account = ferry_test::run_ferrycat(args, options);
  EXPECT_EQ(no_account.exit_code(), 1) << no_account.summary();
  EXPECT_EQ(no_account.err, "Error: TextError { err: \"Could not load my account data\" }\n");

  options.env = redmine.env();
  const auto no_tracker = ferry_test::run_ferrycat(args, options);
  EXPECT_EQ(no_tracker.exit_code(), 1) << no_tracker.summary();
  EXPECT_EQ(no_tracker.err, "Error: TextError { err: \"Could not resolve the tracker id\" }\n");
  EXPECT_TRUE(redmine.writes().empty());
}

} // namespace
