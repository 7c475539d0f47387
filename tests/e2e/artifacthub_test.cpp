/*
 * Drives the whole program in-process through run, with a dispatch that sends the Artifact Hub
 * source to a fake server while Redmine is a second fake. A test queues the hub's answer, calls
 * run_helm, and then compares the exit status, the captured output and what both fakes recorded.
 * The expected issue texts are written out in full, so a change in wording, line breaks or order
 * shows up here.
 */
#include "artifacthub_client/testdata/answers.hpp"
#include "platform/log/log.hpp"
#include "platform/time/time.hpp"
#include "src/app.hpp"
#include "src/artifacthub/subcommand.hpp"
#include "tests/support/fake_redmine/fake_redmine.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

// "artifact-hub helm" end to end: the run against the fake Redmine, its source against a fake
// Artifact Hub.
namespace ferrycat {
namespace {

using ferry_test::FakeRedmine;
using ferry_test::FakeServer;
using ferry_test::Reply;

constexpr const char* k_path = "/api/v1/packages/helm/bitnami/nginx";

// Builds one entry of the versions array. The application version is the version with "app-" in
// front, so the two can't be confused in the issue text, and the fixed ts 1709622489 is shown
// there as 2024-03-05 07:08:09 UTC.
std::string version(const std::string& v, bool prerelease = false, bool security = false) {
  return R"({"version":")" + v + R"(","app_version":"app-)" + v + R"(","ts":1709622489,)" +
         R"("prerelease":)" + (prerelease ? "true" : "false") + R"(,"contains_security_updates":)" +
         (security ? "true" : "false") + "}";
}

// What a user of the command would see of one run: its exit status and both output streams.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

class ArtifactHubRun : public ::testing::Test {
protected:
  // Answers the package details with these versions (a JSON array).
  void answer(const std::string& versions) {
    // Queues one reply, so a test with two runs calls this before each of them.
    hub.enqueue("GET", k_path, Reply::json(200, ferry_test::artifacthub::full_package(versions)));
  }

  // Runs "artifact-hub helm" for bitnami/nginx with the latest known version and `extra`
  // arguments before the subcommand (and `--prereleases` after it when asked).
  Outcome run_helm(const std::string& latest, std::vector<const char*> extra = {},
                   bool prereleases = false) {
    std::vector<const char*> args = {"ferrycat", "-p", "web", "-t", "Bug", "-s", "Chart nginx"};
    // These are options of the main command, so they have to stand before the subcommand's name.
    args.insert(args.end(), extra.begin(), extra.end());
    for (const char* word : {"artifact-hub",
                             "helm",
                             "--repository",
                             "bitnami",
                             "--package",
                             "nginx",
                             "--latest-known-version"}) {
      args.push_back(word);
    }
    // args holds bare pointers. latest is a reference to the caller's string, which lives until
    // run_helm returns, so the pointer stays valid during run.
    args.push_back(latest.c_str());
    if (prereleases) {
      args.push_back("--prereleases");
    }
    // The fake's address and key travel in the context's own Environment, so the process
    // environment needs no change.
    std::vector<platform::env::Variable> variables;
    for (const auto& [name, value] : redmine.env()) {
      variables.push_back({name, value});
    }
    const RunContext context{.environment = platform::env::Environment(std::move(variables)),
                             .clock = platform::time::system_clock()};
    // Only the API address is redirected. The web address stays the public one, which keeps the
    // links in the expected texts free of the fake's changing port.
    const artifacthub::BaseUrls urls{.api = hub.url("/api/v1"), .web = "https://artifacthub.io"};
    // Takes the place of the normal dispatch so that the URLs can be passed in. std::get throws if
    // the arguments selected another tool, and urls is captured by reference, which is enough
    // because it outlives the call to run.
    const Dispatch dispatch = [&urls](const Tool& tool,
                                      const SourceContext& source,
                                      std::vector<PotentialIssue>& potential_issues) {
      return std::get<artifacthub::Subcommand>(tool).run_against(source, potential_issues, urls);
    };
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int status = run(args, context, dispatch);
    // Reading a stream also ends its capture. Both have to end before the next run_helm, since
    // gtest permits one capture per stream at a time.
    std::string out = ::testing::internal::GetCapturedStdout();
    std::string err = ::testing::internal::GetCapturedStderr();
    return {status, std::move(out), std::move(err)};
  }

  FakeRedmine redmine;
  FakeServer hub;
};

// With no prefix and no suffix given, their line breaks still stand at the start and the end. The
// list ends with the known version 15.4.3 itself, so 15.4.2 is left out.
const std::string k_markdown_text =
    "\r\n\r\n\r\n"
    "[Artifact Hub](https://artifacthub.io/packages/helm/bitnami/nginx)\r\n\r\n"
    "Latest known version / version in use: 15.4.3\r\n\r\n"
    "Available version "
    "[16.0.0-rc.1](https://artifacthub.io/packages/helm/bitnami/nginx/16.0.0-rc.1) "
    "(pre-release) with application version app-16.0.0-rc.1 released 2024-03-05 07:08:09 +00:00:00"
    "\r\n\r\n"
    "Available version [15.4.4](https://artifacthub.io/packages/helm/bitnami/nginx/15.4.4) "
    "with application version app-15.4.4 released 2024-03-05 07:08:09 +00:00:00"
    " (contains security updates)\r\n\r\n"
    "Available version [15.4.3](https://artifacthub.io/packages/helm/bitnami/nginx/15.4.3) "
    "with application version app-15.4.3 released 2024-03-05 07:08:09 +00:00:00\r\n\r\n"
    "\r\n\r\n\r\n";

const std::string k_versions = "[" + version("16.0.0-rc.1", true) + "," +
                               version("15.4.4", false, true) + "," + version("15.4.3") + "," +
                               version("15.4.2") + "]";

TEST_F(ArtifactHubRun, CreatesOneIssueThenFindsItUpToDate) {
  platform::log::CaptureForTest log("info");
  answer(k_versions);
  const auto first = run_helm("15.4.3", {"--markup-format", "markdown"}, true);
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_EQ(redmine.issues().size(), 1U);
  const auto issue = redmine.issues()[0];
  EXPECT_EQ(issue.subject, "Chart nginx");
  EXPECT_EQ(issue.description, k_markdown_text);
  // The source's message is the second captured line; at() throws if the log is shorter, where an
  // index would read past its end.
  EXPECT_EQ(log.lines().at(1), "INFO ferrycat: Querying Artifact Hub API");

  // The same answer again: nothing new, so neither a second issue nor a note.
  answer(k_versions);
  const auto second = run_helm("15.4.3", {"--markup-format", "markdown"}, true);
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(redmine.issues().size(), 1U);
  EXPECT_TRUE(redmine.issues()[0].journals.empty());
  // The one write is the first run's creation, so the second run neither created nor updated
  // anything.
  EXPECT_EQ(redmine.writes().size(), 1U);

  const auto requests = hub.requests();
  // Both runs did ask the hub, so the second one stayed quiet because of its answer and not for
  // lack of a request.
  ASSERT_EQ(requests.size(), 2U);
  EXPECT_EQ(requests[0].target, k_path);
  EXPECT_EQ(requests[0].header("user-agent"), "ferrycat v0.14.5");
}

TEST_F(ArtifactHubRun, WritesTextileWithoutPrereleasesAndEveryVersionWhenNoneMatches) {
  answer(k_versions);
  // "v15.4.3" is not equal to "15.4.3", so no entry ends the list and 15.4.2 appears too. Without
  // --markup-format the text is Textile.
  const auto outcome = run_helm("v15.4.3", {"--prefix", "P", "--suffix", "S"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  ASSERT_EQ(redmine.issues().size(), 1U);
  EXPECT_EQ(
      redmine.issues()[0].description,
      "P\r\n\r\n\r\n"
      "\"Artifact Hub\":https://artifacthub.io/packages/helm/bitnami/nginx\r\n\r\n"
      "Latest known version / version in use: v15.4.3\r\n\r\n"
      "Available version \"15.4.4\":https://artifacthub.io/packages/helm/bitnami/nginx/15.4.4 "
      "with application version app-15.4.4 released 2024-03-05 07:08:09 +00:00:00"
      " (contains security updates)\r\n\r\n"
      "Available version \"15.4.3\":https://artifacthub.io/packages/helm/bitnami/nginx/15.4.3 "
      "with application version app-15.4.3 released 2024-03-05 07:08:09 +00:00:00\r\n\r\n"
      "Available version \"15.4.2\":https://artifacthub.io/packages/helm/bitnami/nginx/15.4.2 "
      "with application version app-15.4.2 released 2024-03-05 07:08:09 +00:00:00\r\n\r\n"
      "S\r\n\r\n\r\n");
}

TEST_F(ArtifactHubRun, TheLatestKnownVersionFirstAsksForNoIssue) {
  answer(k_versions);
  // The prerelease ahead of it is skipped without --prereleases.
  const auto outcome = run_helm("15.4.4");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_TRUE(redmine.issues().empty());
  EXPECT_TRUE(redmine.writes().empty());
}

TEST_F(ArtifactHubRun, ReadsVersionsWithoutAppVersionAndShortCrdEntries) {
  // full_package carries a CRD entry with only kind, version and name.
  answer(R"([{"version":"2.0.0","ts":0,"prerelease":false,"contains_security_updates":false},)" +
         version("1.0.0") + "]");
  // The first entry has no app_version, so the phrase "with application version" has to vanish
  // from its line, and ts 0 has to show as the start of 1970 instead of counting as absent.
  const auto outcome = run_helm("1.0.0", {"--markup-format", "markdown"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  ASSERT_EQ(redmine.issues().size(), 1U);
  const auto text = *redmine.issues()[0].description;
  EXPECT_NE(text.find("Available version [2.0.0](https://artifacthub.io/packages/helm/bitnami/"
                      "nginx/2.0.0) released 1970-01-01 00:00:00 +00:00:00\r\n\r\n"),
            std::string::npos)
      << text;
}

TEST_F(ArtifactHubRun, AMissingPackageEndsTheRunWithTheClientError) {
  hub.enqueue("GET", k_path, Reply::json(404, R"({"message":"not found"})"));
  const auto outcome = run_helm("1.0.0");
  EXPECT_EQ(outcome.status, 1);
  // The body appears twice: once as raw text with its quotes escaped, and once as the message
  // parsed from it.
  EXPECT_EQ(outcome.err,
            "Error: ResponseError(ResponseContent { status: 404, content: "
            "\"{\\\"message\\\":\\\"not found\\\"}\", entity: Some(Status404(Error { message: "
            "Some(\"not found\") })) })\n");
  EXPECT_TRUE(redmine.issues().empty());
  EXPECT_TRUE(redmine.writes().empty());
}

TEST_F(ArtifactHubRun, DryRunWritesNothingAndTraceNeverShowsTheKey) {
  platform::log::CaptureForTest log("trace");
  answer(k_versions);
  // 15.4.2 is the last entry, so newer versions exist and an issue is due; it is --dry-run that
  // keeps the writes empty.
  const auto outcome = run_helm("15.4.2", {"--dry-run"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_TRUE(redmine.writes().empty());
  EXPECT_EQ(hub.requests().size(), 1U);
  // The key could leak through the log or through either stream, so all three are searched
  // together.
  const std::string all = log.text() + outcome.out + outcome.err;
  // Shows that the log was really captured; on an empty text the search for the key would prove
  // nothing.
  EXPECT_NE(all.find("Querying Artifact Hub API"), std::string::npos);
  EXPECT_EQ(all.find(FakeRedmine::k_api_key), std::string::npos) << all;
}

} // namespace
} // namespace ferrycat
