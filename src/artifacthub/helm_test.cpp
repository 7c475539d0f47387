/*
 * Checks the Helm source from the inside out: the time format, the walk over the versions, the
 * exact text in both markup formats, and the whole path from an HTTP answer to a potential issue.
 * The walk tests need no server, since write_helm_versions takes the versions as plain records.
 * Only the end-to-end test starts a FakeServer, whose address replaces the API base while the link
 * base stays a fixed text. The helpers at the top build short records and reduce the written text
 * to the list of versions in it.
 */
#include "artifacthub_client/apis/packages_api.hpp"
#include "artifacthub_client/testdata/answers.hpp"
#include "platform/time/time.hpp"
#include "src/artifacthub/helm.hpp"
#include "tests/support/expect_error/expect_error.hpp"
#include "tests/support/fake_server/fake_server.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferrycat::artifacthub {
namespace {

using artifacthub_client::models::PackageAllOfAvailableVersions;
using ferry_test::FakeServer;
using ferry_test::Reply;
using markup::MarkupFormat;
using CallError = artifacthub_client::apis::Error<
    artifacthub_client::apis::packages_api::GetHelmPackageDetailsError>;

// Builds a record from the fields the walk looks at; the rest get fixed values that do not affect
// which versions are listed.
PackageAllOfAvailableVersions version(std::string v, bool prerelease = false) {
  // Made before the record, because `v` is moved into its last field below.
  std::string app = "app-" + v;
  return {.app_version = std::move(app),
          .contains_security_updates = false,
          .prerelease = prerelease,
          .ts = 0,
          .version = std::move(v)};
}

options::HelmOptions helm(std::string latest, bool prereleases = false) {
  return {.repository = "bitnami",
          .package = "nginx",
          .prereleases = prereleases,
          .latest_known_version = std::move(latest)};
}

// The versions written for `latest`, as "1.0.0 0.9.0 …", and the create-if-missing flag.
std::pair<std::string, bool> walk(const std::vector<PackageAllOfAvailableVersions>& versions,
                                  const options::HelmOptions& options) {
  std::string text;
  // The base "W" is a placeholder: only the link labels are read back, never their targets.
  const bool create = write_helm_versions(text, MarkupFormat::Markdown, options, versions, "W");
  std::string listed;
  // Relies on the Markdown link form, where the version stands between "[" and "]"; Textile output
  // would not contain this mark.
  const std::string mark = "Available version [";
  // Each hit yields the text up to the next "]". The search resumes one character after the hit,
  // so it moves on and ends when no further mark is found.
  for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
    const auto start = at + mark.size();
    listed += (listed.empty() ? "" : " ") + text.substr(start, text.find(']', start) - start);
  }
  return {listed, create};
}

TEST(HelmSource, ReleaseTimeInUtcOverTheWholeRange) {
  // Covers the epoch, one second before it, an ordinary date and both ends of the 32-bit range.
  // The lowest value is written as a subtraction because 2147483648 alone does not fit an int.
  const std::pair<std::int32_t, std::string> cases[] = {
      {0, "1970-01-01 00:00:00 +00:00:00"},
      {-1, "1969-12-31 23:59:59 +00:00:00"},
      {1709622489, "2024-03-05 07:08:09 +00:00:00"},
      {2147483647, "2038-01-19 03:14:07 +00:00:00"},
      {-2147483647 - 1, "1901-12-13 20:45:52 +00:00:00"},
  };
  for (const auto& [ts, text] : cases) {
    SCOPED_TRACE(ts);
    EXPECT_EQ(release_time(ts), text);
  }
}

TEST(HelmSource, WalksTheAnswerOrderDownToTheLatestKnownVersion) {
  // Newest first and without prereleases, so where the walk stops depends on the version in use
  // alone.
  const std::vector<PackageAllOfAvailableVersions> plain = {
      version("3.0.0"), version("2.0.0"), version("1.0.0"), version("0.9.0")};
  // One prerelease leads the list and one sits between two releases, so skipping can be seen both
  // before the first listed version and in the middle.
  const std::vector<PackageAllOfAvailableVersions> with_pre = {
      version("3.0.0-rc.1", true), version("2.0.0"), version("2.0.0-rc.1", true), version("1.0.0")};
  struct Case {
    std::string name;
    // Held by reference, so the lists are named locals that outlive the table, the empty one
    // included.
    const std::vector<PackageAllOfAvailableVersions>& versions;
    options::HelmOptions options;
    std::string listed;
    bool create;
  };
  const std::vector<PackageAllOfAvailableVersions> none;
  // In "latest third" the walk lists 3.0.0 and 2.0.0, each setting the flag, then 1.0.0, where it
  // stops before 0.9.0. In "only prereleases before the latest" 3.0.0-rc.1 is skipped without
  // touching the flag, so 2.0.0 is the first version listed and the flag stays false.
  const Case cases[] = {
      {"latest first", plain, helm("3.0.0"), "3.0.0", false},
      {"latest third", plain, helm("1.0.0"), "3.0.0 2.0.0 1.0.0", true},
      {"latest not listed", plain, helm("4.0.0"), "3.0.0 2.0.0 1.0.0 0.9.0", true},
      {"a leading v never matches", plain, helm("v3.0.0"), "3.0.0 2.0.0 1.0.0 0.9.0", true},
      {"no versions", none, helm("1.0.0"), "", false},
      {"prereleases skipped", with_pre, helm("1.0.0"), "2.0.0 1.0.0", true},
      {"a skipped prerelease does not stop the walk",
       with_pre,
       helm("2.0.0-rc.1"),
       "2.0.0 1.0.0",
       true},
      {"only prereleases before the latest", with_pre, helm("2.0.0"), "2.0.0", false},
      {"prereleases listed and compared",
       with_pre,
       helm("2.0.0-rc.1", true),
       "3.0.0-rc.1 2.0.0 2.0.0-rc.1",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [listed, create] = walk(c.versions, c.options);
    EXPECT_EQ(listed, c.listed);
    EXPECT_EQ(create, c.create);
  }
  // Older versions ahead of the latest known one are listed too: the answer's order decides.
  EXPECT_EQ(walk({version("0.1.0"), version("2.0.0")}, helm("2.0.0")).first, "0.1.0 2.0.0");
}

TEST(HelmSource, WritesTheVersionLinesInBothFormats) {
  // The first record fills both optional notes and has an application version; the second has none
  // of the three, so the two lines show the longest and the shortest form.
  const std::vector<PackageAllOfAvailableVersions> versions = {
      {.app_version = "1.25.3",
       .contains_security_updates = true,
       .prerelease = true,
       .ts = 1709622489,
       .version = "2.0.0-rc.1"},
      {.app_version = std::nullopt,
       .contains_security_updates = false,
       .prerelease = false,
       .ts = 0,
       .version = "1.0.0"},
  };
  // Prereleases are switched on, otherwise the first record would be skipped and its line never
  // written.
  const auto options = helm("1.0.0", true);
  std::string markdown;
  // True because 2.0.0-rc.1 is listed ahead of 1.0.0, the version in use.
  EXPECT_TRUE(
      write_helm_versions(markdown, MarkupFormat::Markdown, options, versions, "https://w"));
  EXPECT_EQ(markdown,
            "[Artifact Hub](https://w/packages/helm/bitnami/nginx)\r\n\r\n"
            "Latest known version / version in use: 1.0.0\r\n\r\n"
            "Available version [2.0.0-rc.1](https://w/packages/helm/bitnami/nginx/2.0.0-rc.1) "
            "(pre-release) with application version 1.25.3 released 2024-03-05 07:08:09 +00:00:00"
            " (contains security updates)\r\n\r\n"
            "Available version [1.0.0](https://w/packages/helm/bitnami/nginx/1.0.0) "
            "released 1970-01-01 00:00:00 +00:00:00\r\n\r\n");
  std::string textile;
  // The same records again: only the link syntax may differ from the Markdown text.
  write_helm_versions(textile, MarkupFormat::Textile, options, versions, "https://w");
  EXPECT_EQ(textile,
            "\"Artifact Hub\":https://w/packages/helm/bitnami/nginx\r\n\r\n"
            "Latest known version / version in use: 1.0.0\r\n\r\n"
            "Available version \"2.0.0-rc.1\":https://w/packages/helm/bitnami/nginx/2.0.0-rc.1 "
            "(pre-release) with application version 1.25.3 released 2024-03-05 07:08:09 +00:00:00"
            " (contains security updates)\r\n\r\n"
            "Available version \"1.0.0\":https://w/packages/helm/bitnami/nginx/1.0.0 "
            "released 1970-01-01 00:00:00 +00:00:00\r\n\r\n");
}

TEST(HelmSource, AppendsOneFramedIssueFromTheAnswer) {
  FakeServer server;
  // The request path carries the space as "+" and the slash as "%2F", so "a/b" stays a single path
  // segment.
  server.enqueue(
      "GET",
      "/api/v1/packages/helm/my+repo/a%2Fb",
      Reply::json(200,
                  ferry_test::artifacthub::full_package(
                      R"([{"version":"1.1.0","app_version":"2","ts":1,"prerelease":false,)"
                      R"("contains_security_updates":false},)"
                      R"({"version":"1.0.0","app_version":"1","ts":0,"prerelease":false,)"
                      R"("contains_security_updates":false}])")));
  const platform::time::FixedClock clock{platform::time::DateTime{}, platform::time::UtcOffset{}};
  const RunContext run{.environment = {}, .clock = clock};
  options::RedmineOptions redmine;
  redmine.issue_subject = "Chart updates";
  redmine.prefix = "PRE";
  redmine.suffix = "SUF";
  redmine.create_private_issue = true;
  redmine.markup_format = MarkupFormat::Markdown;
  ResolvedTarget target;
  // Each id is a different number, so a mix-up between the fields would show in the checks below.
  target.project_id = 3;
  target.tracker_id = 4;
  target.user_id = 5;
  target.priority_id = 6;
  target.watcher_ids = {7, 8};
  // Fills the context; collect_helm_issues makes no call on it itself.
  const redmine_client::api::Redmine redmine_handle{
      platform::http::Client(), platform::url::Url::parse("http://redmine.test/"), "key"};
  const SourceContext source{.run = run,
                             .redmine_options = redmine,
                             .dry_run = false,
                             .target = target,
                             .redmine = redmine_handle};
  options::HelmOptions options{.repository = "my repo",
                               .package = "a/b",
                               .prereleases = false,
                               .latest_known_version = "1.0.0"};
  std::vector<PotentialIssue> issues;
  // Two different bases, so the test shows that the request goes to one and the links name the
  // other.
  const BaseUrls urls{.api = server.url("/api/v1"), .web = "https://site"};
  collect_helm_issues(options, source, issues, urls);

  ASSERT_EQ(issues.size(), 1U);
  const auto& issue = issues[0];
  // The frame sets three line ends after the prefix and after the suffix, while the body brings
  // its own blank line before "SUF".
  EXPECT_EQ(issue.text,
            "PRE\r\n\r\n\r\n"
            "[Artifact Hub](https://site/packages/helm/my repo/a/b)\r\n\r\n"
            "Latest known version / version in use: 1.0.0\r\n\r\n"
            "Available version [1.1.0](https://site/packages/helm/my repo/a/b/1.1.0) "
            "with application version 2 released 1970-01-01 00:00:01 +00:00:00\r\n\r\n"
            "Available version [1.0.0](https://site/packages/helm/my repo/a/b/1.0.0) "
            "with application version 1 released 1970-01-01 00:00:00 +00:00:00\r\n\r\n"
            "SUF\r\n\r\n\r\n");
  EXPECT_EQ(issue.subject, "Chart updates");
  // 1.1.0 comes before 1.0.0 in the answer, hence a new issue is asked for.
  EXPECT_TRUE(issue.create_if_missing);
  EXPECT_TRUE(issue.create_private_issue);
  EXPECT_EQ(issue.project_id, 3U);
  EXPECT_EQ(issue.tracker_id, 4U);
  EXPECT_EQ(issue.user_id, 5U);
  EXPECT_EQ(issue.priority_id, 6U);
  EXPECT_EQ(issue.watcher_ids, (std::vector<std::uint64_t>{7, 8}));
  ASSERT_EQ(server.requests().size(), 1U);
  // The same text as k_user_agent in helm.cpp, so a new version number has to be entered in both
  // places.
  EXPECT_EQ(server.requests()[0].header("user-agent"), "ferrycat v0.14.5");

  // A missing package ends the routine with the client's error and appends nothing.
  server.enqueue(
      "GET", "/api/v1/packages/helm/my+repo/a%2Fb", Reply::json(404, R"({"message":"not found"})"));
  FERRY_EXPECT_THROW_MSG(collect_helm_issues(options, source, issues, urls),
                         CallError,
                         "error in response: status code 404 Not Found");
  // Still the one issue from the first call: the error leaves the vector as it was.
  EXPECT_EQ(issues.size(), 1U);
}

TEST(HelmSource, DefaultsToThePublicServiceUnlessTheBuildSaysOtherwise) {
  const auto urls = default_base_urls();
  EXPECT_EQ(urls.web, "https://artifacthub.io");
  // The build may set another API root, so its value is not compared, only its form.
  EXPECT_FALSE(urls.api.empty());
  // BaseUrls promises roots without a trailing slash.
  EXPECT_NE(urls.api.back(), '/');
}

} // namespace
} // namespace ferrycat::artifacthub
