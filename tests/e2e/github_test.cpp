/*
 * Runs ferrycat's `github release` command end to end against a fake GitHub and a fake Redmine,
 * then checks the exit status, the output, the requests GitHub received and the issues left in
 * Redmine. A test registers repositories in the fake, describes the command line with an
 * Invocation, and run_release turns that into arguments and an environment that points at both
 * fakes. The fakes keep their state from one run to the next, so a repository has to be registered
 * before the run that asks for it, and tests that file an issue in a loop need fresh fakes or
 * --dry-run.
 */
#include "tests/support/fake_github/fake_github.hpp"
#include "tests/support/fake_redmine/fake_redmine.hpp"
#include "tests/support/runner/runner.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using ferry_test::FakeGitHub;
using ferry_test::FakeRedmine;
using ferry_test::FakeRelease;
using ferry_test::Reply;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

// The taken release's tag is appended after " - ", so the tag v2.1.0 gives the issue subject
// "Neues Release - v2.1.0".
const std::string k_subject = "Neues Release";

// The defaults let a test name just what it varies. Tests fill this with designated initializers,
// which must follow the order of declaration, so moving a field breaks calls such as {.flags =
// ..., .before = ..., .log = ...}.
struct Invocation {
  std::string latest_known = "v2.0.0";
  std::vector<std::string> flags = {};
  // Options for ferrycat as a whole, such as --dry-run, which go ahead of the subcommand; `flags`
  // holds those that belong to `github release` and go at the very end.
  std::vector<std::string> before = {};
  std::string owner = "octo-org";
  // Becomes FERRYCAT_LOG. It takes a level, or a comma-separated list in which single targets get
  // their own level, as in "info,ferrycat::github=debug".
  std::string log = "info";
};

// Takes the fakes as arguments, so that a test can use its own pair for each case instead of those
// of the GitHubRelease fixture.
ferry_test::RunResult run_release(const FakeRedmine& redmine, const FakeGitHub& github,
                                  const Invocation& r) {
  std::vector<std::string> args = r.before;
  args.insert(args.end(),
              {"-p",
               "web",
               "-t",
               "Bug",
               "-s",
               k_subject,
               "--prefix",
               "Vorwort",
               "--suffix",
               "Nachwort",
               "github",
               "release",
               "--owner",
               r.owner,
               "--repository",
               "app",
               "--latest-known-release-tag",
               r.latest_known});
  args.insert(args.end(), r.flags.begin(), r.flags.end());
  ferry_test::RunOptions options;
  options.env = redmine.env();
  // On a clash of names merge keeps the entry already there, so Redmine's settings would win over
  // GitHub's. FERRYCAT_LOG is assigned afterwards and replaces whatever either fake may have put
  // there.
  options.env.merge(github.env());
  options.env["FERRYCAT_LOG"] = r.log;
  return ferry_test::run_ferrycat(args, options);
}

// Gives every test its own pair of fakes, so no issue, repository or recorded request carries
// over. The prefix is handed to the fake GitHub, which lets a derived fixture place the API below
// a path.
class GitHubRelease : public ::testing::Test {
protected:
  explicit GitHubRelease(std::string prefix = "") : github(std::move(prefix)) {}

  ferry_test::RunResult run(const Invocation& r = {}) const {
    return run_release(redmine, github, r);
  }

  // Reduces the recorded requests to path and query. Tests compare the whole list, so a surplus
  // request fails them just as a missing one does.
  std::vector<std::string> github_targets() const {
    std::vector<std::string> out;
    for (const auto& request : github.requests()) {
      out.push_back(request.target);
    }
    return out;
  }

  FakeRedmine redmine;
  FakeGitHub github;
};

// The body uses \r\n line ends and the whole description is compared, so a changed line end or a
// lost blank line fails the test.
TEST(GitHubReleaseText, TakesTheFirstReleaseWithOneRequestAndFilesItsNotesByteForByte) {
  struct Case {
    std::string format;
    std::string notes;
  };
  // Markdown notes have to arrive unchanged, while for textile "## Fixes" becomes "h4. Fixes" and
  // "**Proxy**" becomes "*Proxy*". The additional line breaks around the textile blocks are part
  // of the expected text.
  const std::vector<Case> cases = {
      {"markdown", "## Fixes\r\n\r\n* **Proxy** works\r\n"},
      {"textile", "\r\n\r\nh4. Fixes\r\n\r\n* *Proxy* works\r\n\r\n\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    // Fresh fakes for each format: the issue filed for markdown has the same subject, so the
    // textile run would otherwise find it instead of creating its own, and the request count would
    // include both runs.
    FakeRedmine redmine;
    FakeGitHub github;
    github.add_repository("octo-org",
                          "app",
                          {{.tag_name = "v2.1.0", .body = "## Fixes\r\n\r\n* **Proxy** works\r\n"},
                           {.tag_name = "v2.0.0", .body = "older"}});
    const auto result = run_release(redmine, github, {.before = {"--markup-format", c.format}});
    ASSERT_EQ(result.exit_code(), 0) << result.summary();
    EXPECT_THAT(result.out, HasSubstr("INFO ferrycat: Querying GitHub API\n"));
    // The first release listed, v2.1.0, is already newer than the known v2.0.0, so one query has
    // to be enough.
    ASSERT_EQ(github.requests().size(), 1u);
    EXPECT_EQ(github.requests()[0].target, "/repos/octo-org/app/releases?per_page=10");

    const auto issues = redmine.issues();
    ASSERT_EQ(issues.size(), 1u) << result.summary();
    EXPECT_EQ(issues[0].subject, k_subject + " - v2.1.0");
    EXPECT_EQ(issues[0].description,
              "Vorwort\r\n\r\n\r\nhttps://github.com/octo-org/app/releases/tag/v2.1.0\r\n\r\n" +
                  c.notes + "\r\n\r\nNachwort\r\n\r\n\r\n");
  }
}

TEST_F(GitHubRelease, SkipsDraftsAndPrereleasesUnlessAskedAndLogsWhy) {
  github.add_repository("octo-org",
                        "app",
                        {{.tag_name = "v3.0.0", .draft = true},
                         {.tag_name = "v3.0.0-rc.1", .prerelease = true},
                         {.tag_name = "v2.1.0"}});
  struct Case {
    std::vector<std::string> flags;
    std::string taken;
    std::vector<std::string> skipped;
  };
  // The list is searched from the top. Without flags the draft and the prerelease are both passed
  // over and v2.1.0 is taken. With --drafts the first entry is taken at once, so the prerelease is
  // never considered and no skip is logged. With --prereleases only the draft ahead of v3.0.0-rc.1
  // is skipped.
  const std::vector<Case> cases = {
      {{}, "v2.1.0", {"Skipping draft release", "Skipping prerelease"}},
      {{"--drafts"}, "v3.0.0", {}},
      {{"--prereleases"}, "v3.0.0-rc.1", {"Skipping draft release"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.flags));
    // The dry run leaves Redmine empty, so every case starts without an existing issue; the skip
    // messages need the debug level.
    const auto result = run({.flags = c.flags, .before = {"--dry-run"}, .log = "debug"});
    ASSERT_EQ(result.exit_code(), 0) << result.summary();
    EXPECT_THAT(result.out,
                HasSubstr("Would create new issue for potential issue since none exists: " +
                          k_subject + " - " + c.taken + "\n"));
    for (const std::string skip : {"Skipping draft release", "Skipping prerelease"}) {
      // Compares presence with expectation in both directions, so a missing skip message and an
      // unexpected one both fail.
      const bool expected = std::find(c.skipped.begin(), c.skipped.end(), skip) != c.skipped.end();
      EXPECT_EQ(result.out.find("DEBUG ferrycat::github: " + skip + "\n") != std::string::npos,
                expected)
          << skip;
    }
    EXPECT_THAT(result.out, HasSubstr("DEBUG ferrycat::github: Considering release:\nRelease {\n"));
  }
  EXPECT_THAT(redmine.writes(), IsEmpty());
}

// The list holds v1.10 down to v1.0 and then v10.0, twelve releases in all. With ten per page the
// first page ends at v1.1, and the release to take is on the second. The numbers also tell numeric
// from textual comparison: as text "v10.0" sorts before "v2.0", but as a version 10.0 is greater.
TEST_F(GitHubRelease, SkipsOlderReleasesAndFollowsTheLinkToTheNextPage) {
  std::vector<FakeRelease> releases;
  for (int minor = 10; minor >= 0; --minor) {
    releases.push_back({.tag_name = "v1." + std::to_string(minor)});
  }
  releases.push_back({.tag_name = "v10.0"});
  github.add_repository("octo-org", "app", releases);

  const auto result = run({.latest_known = "v2.0", .log = "info,ferrycat::github=debug"});
  ASSERT_EQ(result.exit_code(), 0) << result.summary();
  // The second path names the repository by an id that the command line doesn't contain, so the
  // program has to take the address from the first answer instead of counting up the page itself.
  EXPECT_EQ(github_targets(),
            (std::vector<std::string>{"/repos/octo-org/app/releases?per_page=10",
                                      "/repositories/1000/releases?per_page=10&page=2"}));
  EXPECT_THAT(result.out,
              HasSubstr("DEBUG ferrycat::github: Skipping release with version 1.10 since it is "
                        "smaller than 2.0\n"));
  ASSERT_EQ(redmine.issues().size(), 1u);
  EXPECT_EQ(redmine.issues()[0].subject, k_subject + " - v10.0");
}

// Both tags are below the default v2.0.0, so the search ends without a candidate. That is a normal
// result: status 0, no issue, and not even a message about a potential one.
TEST_F(GitHubRelease, NoReleasePassingGivesNoIssue) {
  github.add_repository("octo-org", "app", {{.tag_name = "v1.9"}, {.tag_name = "v1.8"}});
  const auto result = run();
  ASSERT_EQ(result.exit_code(), 0) << result.summary();
  EXPECT_EQ(github.requests().size(), 1u);
  EXPECT_THAT(redmine.writes(), IsEmpty());
  EXPECT_THAT(result.out, Not(HasSubstr("potential issue")));
}

// A release whose version equals the known one is not skipped as older; it goes on to the issue
// step, where the tag's text decides whether a new issue is wanted. "v1.0" against "v1.0" asks for
// none, while "v1.0" against "1.0" is the same version in different bytes and does create one.
TEST_F(GitHubRelease, AsksForANewIssueOnlyForATagThatDiffersByteForByte) {
  github.add_repository("octo-org", "app", {{.tag_name = "v1.0"}});

  const auto same = run({.latest_known = "v1.0"});
  ASSERT_EQ(same.exit_code(), 0) << same.summary();
  EXPECT_THAT(same.out,
              HasSubstr("No existing issue found for potential issue and tool indicates we "
                        "should not create one: " +
                        k_subject + " - v1.0\n"));
  EXPECT_THAT(redmine.writes(), IsEmpty());

  const auto equal_version = run({.latest_known = "1.0"});
  ASSERT_EQ(equal_version.exit_code(), 0) << equal_version.summary();
  ASSERT_EQ(redmine.issues().size(), 1u);
  EXPECT_EQ(redmine.issues()[0].subject, k_subject + " - v1.0");
}

TEST_F(GitHubRelease, AnErrorAnswerEndsTheRunWithStatusOne) {
  struct Case {
    std::string name;
    Reply reply;
    std::string err;
  };
  // Covers a failure reported by the status and one hidden behind status 200. The expected errors
  // are just beginnings, since what follows depends on the content of the answer.
  const std::vector<Case> cases = {
      {"unknown repository",
       FakeGitHub::not_found(),
       "Error: Response(ErrorResponse { status: 404, message: Some(\"Not Found\"), content: "},
      {"not JSON", Reply::text(200, "<html>down for maintenance</html>"), "Error: Json(Error("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // No repository is registered in this test; each run gets the answer queued for it here.
    github.server().enqueue("GET", "/repos/octo-org/app/releases", c.reply);
    const auto result = run();
    EXPECT_EQ(result.exit_code(), 1) << result.summary();
    EXPECT_THAT(result.err, StartsWith(c.err));
  }
  EXPECT_THAT(redmine.writes(), IsEmpty());
}

TEST_F(GitHubRelease, FollowsTheRedirectOfARenamedRepositoryAndFilesAsUsual) {
  // The repository exists under its new name only, and the old name is then pointed at its id. A
  // request for "app" is answered with a redirect to the address by id, which is the second target
  // expected below.
  const std::uint64_t id =
      github.add_repository("octo-org", "new-name", {{.tag_name = "v2.1.0", .body = "notes"}});
  github.move_repository("octo-org", "app", id);

  const auto result = run({.log = "info,github_client=debug"});

  ASSERT_EQ(result.exit_code(), 0) << result.summary();
  EXPECT_EQ(github_targets(),
            (std::vector<std::string>{"/repos/octo-org/app/releases?per_page=10",
                                      "/repositories/1000/releases?per_page=10"}));
  EXPECT_THAT(
      result.out,
      HasSubstr(
          "DEBUG github_client: GitHub API answered with status 301, following the redirect\n"));
  ASSERT_EQ(redmine.issues().size(), 1u);
  EXPECT_EQ(redmine.issues()[0].subject, k_subject + " - v2.1.0");
  // The link carries new-name although the command line said app, so it comes from the release
  // data and not from the arguments. A missing description turns into an empty string here and
  // fails the match instead of throwing.
  EXPECT_THAT(redmine.issues()[0].description.value_or(""),
              StartsWith("Vorwort\r\n\r\n\r\nhttps://github.com/octo-org/new-name/releases/tag/"
                         "v2.1.0\r\n\r\n"));
}

// The owner "a/../../x" must reach GitHub as "a%2F..%2F..%2Fx". Left unencoded, its slashes and
// dots would change which path is asked for. The fake therefore knows the repository by the
// encoded name.
TEST_F(GitHubRelease, AnOwnerHoldingSlashesStaysOnePathSegment) {
  github.add_repository("a%2F..%2F..%2Fx", "app", {{.tag_name = "v3.0"}});
  const auto result = run({.before = {"--dry-run"}, .owner = "a/../../x"});
  ASSERT_EQ(result.exit_code(), 0) << result.summary();
  EXPECT_EQ(github_targets(),
            (std::vector<std::string>{"/repos/a%2F..%2F..%2Fx/app/releases?per_page=10"}));
  EXPECT_THAT(result.out,
              HasSubstr("Would create new issue for potential issue since none exists"));
}

TEST_F(GitHubRelease, DryRunWritesNothingAndTraceShowsNoRedmineKey) {
  github.add_repository("octo-org", "app", {{.tag_name = "v3.0", .body = "notes"}});
  const auto result = run({.before = {"--dry-run"}, .log = "trace"});
  ASSERT_EQ(result.exit_code(), 0) << result.summary();
  EXPECT_THAT(result.out,
              HasSubstr("Would create new issue for potential issue since none exists: " +
                        k_subject + " - v3.0\n"));
  EXPECT_THAT(redmine.writes(), IsEmpty());
  // Shows that the log was really switched on; without it, the two checks for the absent key would
  // also pass on empty output.
  EXPECT_THAT(result.out, HasSubstr("GitHub API answered with status 200"));
  EXPECT_THAT(result.out, Not(HasSubstr(FakeRedmine::k_api_key)));
  EXPECT_THAT(result.err, Not(HasSubstr(FakeRedmine::k_api_key)));
}

TEST_F(GitHubRelease, AnUnusableBaseUrlEndsTheRunBeforeAskingGitHub) {
  github.add_repository("octo-org", "app", {{.tag_name = "v3.0"}});
  ferry_test::RunOptions options;
  options.env = redmine.env();
  options.env["FERRYCAT_GITHUB_API_URL"] = "ftp://user:hunter2@" + github.base_url().substr(7);
  // Calls the runner directly, because run_release would take the API address from the fake's own
  // environment.
  const auto result = ferry_test::run_ferrycat({"-p",
                                                "web",
                                                "-t",
                                                "Bug",
                                                "-s",
                                                k_subject,
                                                "github",
                                                "release",
                                                "--owner",
                                                "octo-org",
                                                "--repository",
                                                "app",
                                                "--latest-known-release-tag",
                                                "v1"},
                                               options);
  EXPECT_EQ(result.exit_code(), 1) << result.summary();
  // The whole error text is compared. It names the variable and the reason but repeats nothing of
  // the URL, so the password in it can't show up here.
  EXPECT_EQ(result.err,
            "Error: BaseUrl(BaseUrlError { variable: \"FERRYCAT_GITHUB_API_URL\", reason: \"the "
            "scheme must be http or https\" })\n");
  EXPECT_THAT(github.requests(), IsEmpty());
}

// Serves the fake API below /api/v3, so the base address has a path of its own that must stay in
// front of "/repos/...".
class GitHubEnterpriseRelease : public GitHubRelease {
protected:
  GitHubEnterpriseRelease() : GitHubRelease("/api/v3") {}
};

TEST_F(GitHubEnterpriseRelease, KeepsThePathOfTheBase) {
  github.add_repository("octo-org", "app", {{.tag_name = "v3.0"}});
  const auto result = run({.before = {"--dry-run"}});
  ASSERT_EQ(result.exit_code(), 0) << result.summary();
  EXPECT_EQ(github_targets(),
            (std::vector<std::string>{"/api/v3/repos/octo-org/app/releases?per_page=10"}));
}

} // namespace
