/*
 * Runs the release source against a fake GitHub server and checks the issue it appends, the
 * reasons it logs for skipped releases and the number of requests it makes. `collect` does one
 * whole run for the table-driven cases; tests that need a special server reply, the raw log or the
 * request targets set up the same pieces by hand. The last test goes through `Subcommand::run`,
 * which has to find the fake server through the run's environment.
 */
#include "platform/log/log.hpp"
#include "platform/time/time.hpp"
#include "src/github/releases.hpp"
#include "src/github/subcommand.hpp"
#include "src/markup/markdown_to_textile.hpp"
#include "tests/support/expect_error/expect_error.hpp"
#include "tests/support/fake_github/fake_github.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ferrycat::github {
namespace {

using ferry_test::FakeGitHub;
using ferry_test::FakeRelease;
using ::testing::ElementsAreArray;
using ::testing::StartsWith;

// User, project, tracker, priority and assignee have different ids, so a mix-up between these
// fields would show in the debug text of the issue.
const ResolvedTarget k_target{
    .user_id = 3,
    .project_id = 7,
    .project_name = "Web",
    .tracker_id = 9,
    .tracker_is_inbox = true,
    .priority_id = 4,
    .category_id = std::nullopt,
    .custom_fields = {{.id = 3, .name = std::nullopt, .value = "ACME"}},
    .assignee_id = 5,
    .watcher_ids = {4, 20},
};

// The subject, prefix, suffix and private flag are set to recognisable values, because the
// expected subjects and texts are built from them.
options::RedmineOptions
redmine_options(markup::MarkupFormat format = markup::MarkupFormat::Markdown) {
  options::RedmineOptions options;
  options.issue_subject = "New release of app";
  options.prefix = "Bitte prüfen";
  options.suffix = "Danke";
  options.create_private_issue = true;
  options.markup_format = format;
  return options;
}

// Drafts and prereleases are off by default, so both filters are active unless a case turns one
// off.
options::GitHubReleaseOptions release_options(std::string latest, bool drafts = false,
                                              bool prereleases = false) {
  return {.owner = "octo-org",
          .repository = "app",
          .drafts = drafts,
          .prereleases = prereleases,
          .latest_known_release_tag = std::move(latest)};
}

// What one run left behind: the issues, the skip messages without level and target, and the count
// of requests the server received.
struct Outcome {
  std::vector<PotentialIssue> issues;
  std::vector<std::string> skips;
  std::size_t requests = 0;
};

// The run's world around `k_target` and the given Redmine options.
struct Context {
  // Declared before `run`, whose initializer uses it; members are initialized in the order of
  // their declaration.
  const platform::time::FixedClock clock{platform::time::DateTime{}, platform::time::UtcOffset{}};
  RunContext run{.environment = {}, .clock = clock};
  options::RedmineOptions redmine_options;
  redmine_client::api::Redmine redmine{
      platform::http::Client(), platform::url::Url::parse("http://redmine.test/"), "key"};

  explicit Context(options::RedmineOptions options) : redmine_options(std::move(options)) {}

  // Built anew from the members on each call, so a test can change `run.environment` first and
  // then ask for the source.
  SourceContext source() const {
    return SourceContext{.run = run,
                         .redmine_options = redmine_options,
                         .dry_run = false,
                         .target = k_target,
                         .redmine = redmine};
  }
};

// Points the client at the fake server through the same environment variable that the subcommand
// test sets, so the lookup of the base URL is exercised too.
github_client::Client client_of(const FakeGitHub& github) {
  return github_client::Client(
      github_client::base_url_from_environment({{"FERRYCAT_GITHUB_API_URL", github.base_url()}}),
      "ferrycat-test");
}

// Each call has a server of its own, so the request count belongs to this run alone.
Outcome collect(const std::vector<FakeRelease>& releases,
                const options::GitHubReleaseOptions& options,
                const options::RedmineOptions& redmine = redmine_options()) {
  FakeGitHub github;
  github.add_repository("octo-org", "app", releases);
  auto client = client_of(github);
  const Context context(redmine);
  // Has to exist before the collecting starts, and needs the debug level, since the skip reasons
  // are debug messages.
  platform::log::CaptureForTest capture("ferrycat::github=debug");
  Outcome out;
  collect_release_issues(options, context.source(), client, out.issues);
  for (const auto& line : capture.lines()) {
    // Drops the full dump of each release; what remains are the skip reasons.
    if (line.find("Considering release") == std::string::npos) {
      // Cuts after the first ": ", which ends the target: "DEBUG ferrycat::github: Skipping
      // prerelease" becomes "Skipping prerelease". The "::" inside the target does not match, as
      // no space follows it.
      out.skips.push_back(line.substr(line.find(": ") + 2));
    }
  }
  out.requests = github.requests().size();
  return out;
}

// Counts down with both ends included, as GitHub lists the newest first: ("v1.", 10, 0) gives
// v1.10 to v1.0, eleven releases. Empty when `from` is below `to`.
std::vector<FakeRelease> numbered(const std::string& prefix, int from, int to) {
  std::vector<FakeRelease> out;
  for (int i = from; i >= to; --i) {
    out.push_back({.tag_name = prefix + std::to_string(i)});
  }
  return out;
}

TEST(GitHubReleases, TakesTheFirstReleaseWithOneRequestAndFillsEveryField) {
  // The second release equals the latest known tag but is never reached, as v2.1.0 is already
  // taken.
  const Outcome r = collect({{.tag_name = "v2.1.0", .body = "Fixes"}, {.tag_name = "v2.0.0"}},
                            release_options("v2.0.0"));
  ASSERT_EQ(r.issues.size(), 1u);
  EXPECT_EQ(r.requests, 1u);
  // The debug form covers all fields at once. `create_if_missing` is true because v2.1.0 differs
  // from v2.0.0.
  EXPECT_EQ(platform::debug::to_string(r.issues[0]),
            "PotentialIssue { project_id: 7, tracker_is_inbox: true, tracker_id: 9, user_id: 3, "
            "subject: \"New release of app - v2.1.0\", text: \"Bitte prüfen\\r\\n\\r\\n\\r\\n"
            "https://github.com/octo-org/app/releases/tag/v2.1.0\\r\\n\\r\\nFixes\\r\\n\\r\\n"
            "Danke\\r\\n\\r\\n\\r\\n\", priority_id: Some(4), category_id: None, custom_fields: "
            "[CustomField { id: 3, name: None, value: \"ACME\" }], assignee_id: Some(5), "
            "watcher_ids: [4, 20], create_private_issue: true, create_if_missing: true }");
}

// Each case gives a list of releases and options, and expects the tag taken, the skip reasons in
// order and the number of requests.
TEST(GitHubReleases, FiltersDraftsPrereleasesAndOlderVersions) {
  struct Case {
    std::string name;
    std::vector<FakeRelease> releases;
    options::GitHubReleaseOptions options;
    // The tag taken, or empty for none.
    std::string taken;
    // Not looked at when no release is taken.
    bool create_if_missing;
    std::vector<std::string> skips;
    std::size_t requests;
  };
  // Eleven older releases fill the first page of ten and start the second, so v3.0 in twelfth
  // place costs a second request.
  std::vector<FakeRelease> older_then_newer = numbered("v1.", 10, 0);
  older_then_newer.push_back({.tag_name = "v3.0"});
  // Some cases hinge on small differences. v4.0.0 is both draft and prerelease but is logged once,
  // as a draft. Tags 3, 2 and 1 are older than 10 as numbers, though as text "3" sorts after "10".
  // "v1.0" and "1.0" are the same version but different text, so the release is taken and may
  // create an issue.
  const std::vector<Case> cases = {
      {"latest known first",
       {{.tag_name = "v2.0.0"}, {.tag_name = "v1.0.0"}},
       release_options("v2.0.0"),
       "v2.0.0",
       false,
       {},
       1},
      {"drafts and prereleases skipped",
       {{.tag_name = "v3.0.0", .draft = true},
        {.tag_name = "v3.0.0-rc.1", .prerelease = true},
        {.tag_name = "v4.0.0", .draft = true, .prerelease = true},
        {.tag_name = "v2.1.0"}},
       release_options("v2.0.0"),
       "v2.1.0",
       true,
       {"Skipping draft release", "Skipping prerelease", "Skipping draft release"},
       1},
      {"drafts taken with --drafts",
       {{.tag_name = "v3.0.0", .draft = true}, {.tag_name = "v2.1.0"}},
       release_options("v2.0.0", true),
       "v3.0.0",
       true,
       {},
       1},
      {"prereleases taken with --prereleases",
       {{.tag_name = "v3.0.0-rc.1", .prerelease = true}, {.tag_name = "v2.1.0"}},
       release_options("v2.0.0", false, true),
       "v3.0.0-rc.1",
       true,
       {},
       1},
      {"a prerelease of the latest known version is older",
       {{.tag_name = "v2.0.0-rc.1", .prerelease = true}, {.tag_name = "v1.0.0"}},
       release_options("v2.0.0", false, true),
       "",
       false,
       {"Skipping release with version 2.0.0-rc.1 since it is smaller than 2.0.0",
        "Skipping release with version 1.0.0 since it is smaller than 2.0.0"},
       1},
      {"older releases skipped across a page",
       older_then_newer,
       release_options("v2.0"),
       "v3.0",
       true,
       {"Skipping release with version 1.10 since it is smaller than 2.0",
        "Skipping release with version 1.9 since it is smaller than 2.0",
        "Skipping release with version 1.8 since it is smaller than 2.0",
        "Skipping release with version 1.7 since it is smaller than 2.0",
        "Skipping release with version 1.6 since it is smaller than 2.0",
        "Skipping release with version 1.5 since it is smaller than 2.0",
        "Skipping release with version 1.4 since it is smaller than 2.0",
        "Skipping release with version 1.3 since it is smaller than 2.0",
        "Skipping release with version 1.2 since it is smaller than 2.0",
        "Skipping release with version 1.1 since it is smaller than 2.0",
        "Skipping release with version 1.0 since it is smaller than 2.0"},
       2},
      {"all older",
       numbered("", 3, 1),
       release_options("10"),
       "",
       false,
       {"Skipping release with version 3 since it is smaller than 10",
        "Skipping release with version 2 since it is smaller than 10",
        "Skipping release with version 1 since it is smaller than 10"},
       1},
      {"no releases", {}, release_options("v1.0"), "", false, {}, 1},
      {"a tag that is no version is taken",
       {{.tag_name = "nightly-2024-05-01"}, {.tag_name = "v9.0"}},
       release_options("v2.0"),
       "nightly-2024-05-01",
       true,
       {},
       1},
      {"a latest known tag that is no version filters nothing",
       {{.tag_name = "v0.1"}},
       release_options("stable"),
       "v0.1",
       true,
       {},
       1},
      {"equal as a version, different as text",
       {{.tag_name = "v1.0"}},
       release_options("1.0"),
       "v1.0",
       true,
       {},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome r = collect(c.releases, c.options);
    // Compares the messages in order, so a skip too many, too few or for another reason fails the
    // case.
    EXPECT_THAT(r.skips, ElementsAreArray(c.skips));
    EXPECT_EQ(r.requests, c.requests);
    // With nothing taken there is no issue whose fields could be compared.
    if (c.taken.empty()) {
      EXPECT_TRUE(r.issues.empty());
      continue;
    }
    // Stops the test before the element access below if the list is empty.
    ASSERT_EQ(r.issues.size(), 1u);
    EXPECT_EQ(r.issues[0].subject, "New release of app - " + c.taken);
    EXPECT_EQ(r.issues[0].create_if_missing, c.create_if_missing);
  }
}

TEST(GitHubReleases, LogsEveryReleaseLookedAtInFull) {
  FakeGitHub github;
  // One release that is skipped and one that is taken, to show that both are logged.
  github.add_repository(
      "octo-org", "app", {{.tag_name = "v3.0", .draft = true}, {.tag_name = "v2.0", .body = "x"}});
  auto client = client_of(github);
  const Context context(redmine_options());
  // Created by hand because `collect` throws the dumps away.
  platform::log::CaptureForTest capture("ferrycat::github=debug");
  std::vector<PotentialIssue> issues;
  collect_release_issues(release_options("v1.0"), context.source(), client, issues);
  const auto lines = capture.lines();
  // Dump and skip reason for the draft, then the dump of v2.0; taking a release logs nothing more.
  ASSERT_EQ(lines.size(), 3u);
  // The pretty form spreads each field over its own line, with unset ones shown as None.
  EXPECT_EQ(lines[0],
            "DEBUG ferrycat::github: Considering release:\n"
            "Release {\n"
            "    html_url: \"https://github.com/octo-org/app/releases/tag/v3.0\",\n"
            "    id: Some(\n        5000,\n    ),\n"
            "    tag_name: \"v3.0\",\n"
            "    name: None,\n"
            "    draft: true,\n"
            "    prerelease: false,\n"
            "    created_at: Some(\n        \"2024-05-01T09:30:00Z\",\n    ),\n"
            "    published_at: None,\n"
            "    body: None,\n"
            "}");
  EXPECT_EQ(lines[1], "DEBUG ferrycat::github: Skipping draft release");
  // The layout is pinned down above, so the start is enough here.
  EXPECT_THAT(lines[2], StartsWith("DEBUG ferrycat::github: Considering release:\nRelease {\n"));
}

// The frame is prefix, three CR LF, web address, two CR LF, notes, two CR LF, suffix, three CR LF.
// Each case writes this out in full with another kind of body.
TEST(GitHubReleases, WritesTheReleaseFrameAroundTheConvertedNotes) {
  struct Case {
    std::string name;
    FakeRelease release;
    markup::MarkupFormat format;
    std::string prefix;
    std::string suffix;
    std::string text;
  };
  const std::string url = "https://github.com/octo-org/app/releases/tag/v2";
  // The Textile cases take the expected notes from the converter itself, so they check that it is
  // applied, not how it converts. With empty prefix and suffix the line ends of the frame remain,
  // five CR LF after the notes. Empty notes leave four CR LF between address and suffix, and not
  // the substitute text used for a null or absent body.
  const std::vector<Case> cases = {
      {"markdown unchanged",
       {.tag_name = "v2", .body = "## Fixes\n* **a**\r\n* b"},
       markup::MarkupFormat::Markdown,
       "P",
       "S",
       "P\r\n\r\n\r\n" + url + "\r\n\r\n## Fixes\n* **a**\r\n* b\r\n\r\nS\r\n\r\n\r\n"},
      {"textile converted",
       {.tag_name = "v2", .body = "## Fixes\n\n* **a**"},
       markup::MarkupFormat::Textile,
       "P",
       "S",
       "P\r\n\r\n\r\n" + url + "\r\n\r\n" + markup::markdown_to_textile("## Fixes\n\n* **a**") +
           "\r\n\r\nS\r\n\r\n\r\n"},
      {"null body",
       {.tag_name = "v2"},
       markup::MarkupFormat::Markdown,
       "",
       "",
       "\r\n\r\n\r\n" + url + "\r\n\r\nNo description/body\r\n\r\n\r\n\r\n\r\n"},
      {"absent body",
       {.tag_name = "v2", .omit_body = true},
       markup::MarkupFormat::Textile,
       "P",
       "S",
       "P\r\n\r\n\r\n" + url + "\r\n\r\n" + markup::markdown_to_textile("No description/body") +
           "\r\n\r\nS\r\n\r\n\r\n"},
      {"empty body stays empty",
       {.tag_name = "v2", .body = ""},
       markup::MarkupFormat::Markdown,
       "P",
       "S",
       "P\r\n\r\n\r\n" + url + "\r\n\r\n\r\n\r\nS\r\n\r\n\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto redmine = redmine_options(c.format);
    redmine.prefix = c.prefix;
    redmine.suffix = c.suffix;
    // v2 is newer than the latest known v1, so the one release is always taken.
    const Outcome r = collect({c.release}, release_options("v1"), redmine);
    ASSERT_EQ(r.issues.size(), 1u);
    EXPECT_EQ(r.issues[0].text, c.text);
  }
}

TEST(GitHubReleases, EndsWithTheClientsErrorAndAppendsNothing) {
  FakeGitHub github;
  // Queues a 404 for the release list, so the very first request fails.
  github.server().enqueue("GET", "/repos/octo-org/app/releases", FakeGitHub::not_found());
  auto client = client_of(github);
  const Context context(redmine_options());
  std::vector<PotentialIssue> issues;
  // The client's own error type and message must come through without wrapping.
  FERRY_EXPECT_THROW_MSG(
      collect_release_issues(release_options("v1"), context.source(), client, issues),
      github_client::Error,
      "GitHub API answered with status 404: Not Found");
  EXPECT_TRUE(issues.empty());
}

// A renamed repository answers under its old name with a redirect to an address that uses its
// numeric id, and the source has to follow it.
TEST(GitHubReleases, FollowsTheListOfARenamedRepository) {
  struct Case {
    int status;
    bool relative;
  };
  // Covers four redirect statuses, two with an absolute and two with a relative target.
  for (const Case c : {Case{301, false}, Case{302, true}, Case{307, false}, Case{308, true}}) {
    SCOPED_TRACE(c.status);
    FakeGitHub github;
    // Thirteen releases, v1.12 down to v1.0, stored under the new name only.
    const std::uint64_t id =
        github.add_repository("octo-org", "renamed-app", numbered("v1.", 12, 0));
    // Makes the old name redirect to the repository with this id.
    github.move_repository("octo-org", "app", id, c.status, c.relative);
    auto client = client_of(github);
    const Context context(redmine_options());
    std::vector<PotentialIssue> issues;

    // Asks under the old name. v1.12 is newer than v1.11, so the first release of the first page
    // is taken.
    collect_release_issues(release_options("v1.11"), context.source(), client, issues);

    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].subject, "New release of app - v1.12");
    std::vector<std::string> targets;
    for (const auto& request : github.requests()) {
      targets.push_back(request.target);
    }
    // Exactly two requests: the redirected one and its target. The page size must survive the
    // redirect, and no second page is fetched although more than ten releases exist.
    EXPECT_EQ(targets,
              (std::vector<std::string>{"/repos/octo-org/app/releases?per_page=10",
                                        "/repositories/1000/releases?per_page=10"}));
  }
}

// A bad next-page link must not spoil a run that finds its release on the first page; it becomes
// an error only once the walk has to go on.
TEST(GitHubReleases, MindsTheNextPageLinkOnlyWhenItNeedsTheNextPage) {
  struct Case {
    std::string name;
    std::string link;
    // Decides whether the walk needs the link: a draft is skipped, so the next page would be asked
    // for.
    bool first_is_draft;
    // Either the subject of the issue or the message of the client's error.
    std::string outcome;
  };
  FakeGitHub github;
  // Two kinds of link, one that cannot be parsed and one that leads to another host than the API
  // in use, each with a release that is taken and one that is skipped.
  const std::vector<Case> cases = {
      {"malformed, release taken",
       "<" + github.base_url() + "x",
       false,
       "New release of app - v2.1"},
      {"proxy naming the public API, release taken",
       "<https://api.github.com/repositories/1/releases?page=2>; rel=\"next\"",
       false,
       "New release of app - v2.1"},
      {"malformed, nothing taken",
       "<" + github.base_url() + "x",
       true,
       "GitHub API paging failed: malformed Link header \"<" + github.base_url() + "x\""},
      {"proxy naming the public API, nothing taken",
       "<https://api.github.com/repositories/1/releases?page=2>; rel=\"next\"",
       true,
       "GitHub API paging failed: next-page link leaves the API: "
       "https://api.github.com/repositories/1/releases?page=2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The queued reply holds a single release, v2.1, together with the link under test.
    github.server().enqueue(
        "GET",
        "/repos/octo-org/app/releases",
        ferry_test::Reply::json(
            200,
            std::string(R"([{"html_url":"https://github.com/octo-org/app/releases/tag/v2.1",)") +
                R"("tag_name":"v2.1","draft":)" + (c.first_is_draft ? "true" : "false") +
                R"(,"prerelease":false}])")
            .header("Link", c.link));
    auto client = client_of(github);
    const Context context(redmine_options());
    std::vector<PotentialIssue> issues;
    // Folds both endings into one string, so the cases that succeed and those that throw share one
    // comparison.
    EXPECT_EQ(ferry_test::outcome_of<github_client::Error>([&] {
                collect_release_issues(release_options("v1"), context.source(), client, issues);
                return issues.empty() ? std::string("no issue") : issues[0].subject;
              }),
              c.outcome);
  }
  // One request per case: neither kind of link was followed, not even where the walk needed
  // another page.
  EXPECT_EQ(github.requests().size(), cases.size());
}

TEST(GitHubSubcommand, AsksTheApiNamedByTheRunsEnvironment) {
  FakeGitHub github;
  github.add_repository("octo-org", "app", {{.tag_name = "v2.0"}});
  // Not const, unlike in the other tests, because the environment is set afterwards.
  Context context(redmine_options());
  // The only hint to the fake server: the test passes no client, so `run` has to build its own
  // from here.
  context.run.environment =
      platform::env::Environment{{"FERRYCAT_GITHUB_API_URL", github.base_url()}};
  // At info level the debug messages about releases stay out, which leaves the single line
  // expected below.
  platform::log::CaptureForTest capture("info");
  std::vector<PotentialIssue> issues;
  const Subcommand subcommand{.options = release_options("v1.0")};
  // The source keeps nothing for the issue loop, hence the null guard.
  EXPECT_EQ(subcommand.run(context.source(), issues), nullptr);
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"INFO ferrycat: Querying GitHub API"});
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_EQ(issues[0].subject, "New release of app - v2.0");
  EXPECT_EQ(github.requests().size(), 1u);
}

} // namespace
} // namespace ferrycat::github
