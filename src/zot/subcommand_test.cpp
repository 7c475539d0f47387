/*
 * Runs the Zot subcommand inside the test process against a fake registry and checks where its
 * settings come from, what issue it appends and which markup format it refuses. Fixture holds the
 * parts of a run, and source() binds them into the SourceContext that run takes.
 */
#include "platform/env/error.hpp"
#include "platform/time/time.hpp"
#include "src/source/text_error.hpp"
#include "src/zot/subcommand.hpp"
#include "tests/support/expect_error/expect_error.hpp"
#include "tests/support/fake_zot/fake_zot.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace ferrycat::zot {
namespace {

struct Fixture {
  // Has to stay ahead of run: members are initialised in declaration order, and run's initialiser
  // takes the clock.
  const platform::time::FixedClock clock{platform::time::DateTime{}, platform::time::UtcOffset{}};
  RunContext run;
  options::RedmineOptions redmine_options;
  ResolvedTarget target;
  redmine_client::api::Redmine redmine{
      platform::http::Client(), platform::url::Url::parse("http://redmine.test/"), "key"};

  explicit Fixture(platform::env::Environment environment)
      : run{.environment = std::move(environment), .clock = clock} {
    redmine_options.issue_subject = "CVE";
    redmine_options.markup_format = markup::MarkupFormat::Markdown;
  }
  SourceContext source() const {
    return SourceContext{.run = run,
                         .redmine_options = redmine_options,
                         .dry_run = false,
                         .target = target,
                         .redmine = redmine};
  }
};

TEST(ZotSubcommand, ReadsItsSettingsFromTheRunsEnvironmentOnly) {
  ferry_test::FakeZot zot;
  zot.add_image({"team/app", "latest", std::nullopt, std::nullopt});
  zot.set_cves("team/app:latest", {R"({"Id":"CVE-1","Severity":"LOW"})"});
  // The process environment must play no part.
  ::setenv("ZOT_API_URL", "http://127.0.0.1:1/", 1);
  const Fixture fixture(platform::env::Environment{{"ZOT_API_URL", zot.base_url()}});
  // Unknown as the minimum severity lets the single LOW CVE count, so create_if_missing is
  // expected to be true.
  const Subcommand subcommand{.options = {"team/app", std::nullopt, options::Severity::Unknown}};
  std::vector<PotentialIssue> issues;
  EXPECT_EQ(subcommand.run(fixture.source(), issues), nullptr);
  ::unsetenv("ZOT_API_URL");
  ASSERT_EQ(issues.size(), 1U);
  EXPECT_EQ(issues[0].subject, "CVE - team/app");
  EXPECT_TRUE(issues[0].create_if_missing);
  // The searches arrived at the fake, so the address set in the process environment was not the
  // one used.
  EXPECT_EQ(zot.search_bodies().size(), 2U);

  // With an empty environment the same call has to throw, naming the field it could not fill.
  const Fixture without(platform::env::Environment{});
  FERRY_EXPECT_THROW_MSG(subcommand.run(without.source(), issues),
                         platform::env::Error,
                         "missing value for field api_url");
  // Left at its default format, which is not Markdown, so check has to throw.
  options::RedmineOptions textile;
  FERRY_EXPECT_THROW_MSG(subcommand.check(textile),
                         TextError,
                         "The zot tool only supports Markdown, use --markup-format markdown");
}

} // namespace
} // namespace ferrycat::zot
