/*
 * Runs ferrycat's `composer-outdated` command twice against a real Redmine, with a fake composer
 * that delivers a fixed report. The first run has to create an issue and the second has to find it
 * up to date. The test then looks the issue up itself with the project's own Redmine functions,
 * called inside the test process, and compares the stored text. Everything depends on a subject
 * that is unique to the run, since the server keeps its issues.
 */
#include "platform/log/log.hpp"
#include "redmine_client/api/redmine.hpp"
#include "src/redmine/notes.hpp"
#include "src/redmine/resolve.hpp"
#include "src/redmine/search.hpp"
#include "tests/e2e/fake_tool.hpp"
#include "tests/support/real_redmine/real_redmine.hpp"
#include "tests/support/runner/runner.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using ferry_test::FakePackageTool;
using ::testing::HasSubstr;

namespace api = redmine_client::api;

// The binary with a fake composer against the Redmine of the test command: the issue is
// created once, and a second run with the same report finds it up to date.
TEST(PackageToolRealRedmine, CreatesTheIssueThenFindsItUpToDate) {
  FakePackageTool composer("composer", "cat \"$report_file\"");
  composer.set_report(R"({"locked":[{"name":"acme/http","version":"3.1.0","latest":"3.1.4",)"
                      R"("latest-status":"semver-safe-update","description":null}]})");
  // Exit status 1 is how composer says that updates are due, and that makes ferrycat ask for a new
  // issue; with 0 the first run would create nothing.
  composer.set_exit_code(1);
  // A subject no earlier run used, so the seeded server need not be reset.
  const std::string subject = fmt::format("composer outdated {}",
                                          std::chrono::system_clock::now().time_since_epoch() /
                                              std::chrono::microseconds(1));

  ferry_test::RunOptions options;
  // Putting the fake's path in PATH makes ferrycat start it under the name composer.
  options.env = {{"REDMINE_URL", ferry_test::real_redmine_url()},
                 {"REDMINE_API_KEY", ferry_test::real_redmine_key()},
                 {"PATH", composer.path()}};
  const std::vector<std::string> args = {"-p",
                                         "web",
                                         "-t",
                                         "Bug",
                                         "-s",
                                         subject,
                                         "--prefix",
                                         "P",
                                         "--suffix",
                                         "S",
                                         "composer-outdated"};
  const auto first = ferry_test::run_ferrycat(args, options);
  ASSERT_EQ(first.exit_code(), 0) << first.summary();
  EXPECT_THAT(first.out, HasSubstr("successfully created"));

  const auto second = ferry_test::run_ferrycat(args, options);
  ASSERT_EQ(second.exit_code(), 0) << second.summary();
  EXPECT_THAT(second.out, HasSubstr("is up to date"));
  EXPECT_THAT(second.out, ::testing::Not(HasSubstr("Creating new issue")));

  platform::log::CaptureForTest quiet("warn");
  platform::http::ClientOptions client_options;
  client_options.timeout = std::chrono::seconds(30);
  const api::Redmine redmine(platform::http::Client(client_options),
                             platform::url::Url::parse(ferry_test::real_redmine_url()),
                             ferry_test::real_redmine_key());
  const auto found = ferrycat::redmine::get_redmine_issues(
      redmine,
      ferrycat::redmine::resolve_redmine_project_id(redmine, "web").id,
      std::nullopt,
      subject);
  // Exactly one match also shows that the second run didn't add an issue of its own.
  ASSERT_EQ(found.size(), 1u);
  const auto issue = ferrycat::redmine::load_issue(redmine, found[0].id);
  // This is the text as the server stored it, so it would also show a change made on the way in.
  // The report gives no warning for the package, hence the "-" in the last column.
  EXPECT_EQ(issue.description,
            "P\r\n\r\n\r\n|_.Paket|_.Version im Lockfile|_.aktuellste Version|_.Update-Status|"
            "_.Warnung|\r\n| acme/http| 3.1.0| 3.1.4| semver-safe-update| -|\r\n\r\n\r\nS\r\n");
  // A note would appear as a journal entry. No journal list and an empty one both count as zero.
  EXPECT_EQ(issue.journals.value_or(std::vector<api::issues::Journal>{}).size(), 0u);
}

} // namespace
