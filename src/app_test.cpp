/*
 * Runs whole invocations of ferrycat in process against a fake Redmine and checks the exit status,
 * the output streams, the log lines and the requests received. The fixture installs the answers,
 * run_with builds the context and captures the streams, and FakeSource can take the place of the
 * subcommand: it records the resolved target and appends prepared findings for the issue loop.
 * Tests therefore set routes, key and findings before they call run_with. A target that is still
 * empty afterwards shows that the run ended before the dispatch.
 */
#include "platform/log/log.hpp"
#include "src/app.hpp"
#include "src/dispatch.hpp"
#include "src/redmine/testing.hpp"
#include "src/source/text_error.hpp"
#include "src/target.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferrycat {
namespace {

using namespace ferry_test::redmine;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// The target of the run, and the issues the fake source appends.
struct FakeSource {
  // Empty until the dispatch is called, which happens only after the command line and the target
  // have been resolved.
  std::optional<ResolvedTarget> target;
  std::vector<PotentialIssue> findings;

  // The callable holds `this`, so the FakeSource has to outlive the run. It returns a default
  // RunGuard because the fake has no lock or cache to keep for the issue loop.
  Dispatch dispatch() {
    return [this](const Tool&, const SourceContext& source, std::vector<PotentialIssue>& out) {
      target = source.target;
      out.insert(out.end(), findings.begin(), findings.end());
      return RunGuard();
    };
  }
};

// A Redmine with the account 12, project "web" (7, "Web"), trackers Bug 2 and Inbox 9, the
// priority Hoch 4, the category Wartung 11, the custom fields Kunde 3 and Umgebung 5, and the
// members Erika (3) and the group Ops (20); user 5 exists.
class RunTest : public ::testing::Test {
protected:
  RunTest() {
    route("/my/account.json",
          R"({"user":{"id":12,"login":"bot","admin":false,"firstname":"B","lastname":"Ot",)"
          R"("created_on":"2024-01-01T00:00:00Z","last_login_on":null,"api_key":"k"}})");
    // Only the answer by id carries "issue_custom_fields". A run with --custom-field therefore
    // asks for "/projects/web.json" first and for "/projects/7.json" later.
    route("/projects/web.json", project_json(false));
    route("/projects/7.json", project_json(true));
    route("/trackers.json",
          R"({"trackers":[{"id":2,"name":"Bug","default_status":{"id":1,"name":"Neu"},)"
          R"("enabled_standard_fields":[]},{"id":9,"name":"Inbox","default_status":{"id":1,)"
          R"("name":"Neu"},"enabled_standard_fields":[]}]})");
    route("/enumerations/issue_priorities.json",
          R"({"issue_priorities":[{"id":4,"name":"Hoch","is_default":false,"active":true}]})");
    route("/projects/7/issue_categories.json",
          R"({"issue_categories":[{"id":11,"name":"Wartung","project":{"id":7,"name":"Web"}}]})");
    route("/projects/7/memberships.json",
          page_json("memberships",
                    {R"({"id":1,"project":{"id":7,"name":"Web"},)"
                     R"("user":{"id":3,"name":"Erika"},"roles":[]})",
                     R"({"id":2,"project":{"id":7,"name":"Web"},)"
                     R"("group":{"id":20,"name":"Ops"},"roles":[]})"}));
    // Serves a numeric assignee: "-a 5" is looked up here, while a name is looked up in the
    // membership list.
    route("/users/5.json", R"({"user":{"id":5,"login":"x"}})");
    serve_statuses(server);
  }

  // The optional part brings its own leading comma, and the final "}}" closes the project and its
  // wrapper, so the text is valid JSON with and without the custom fields.
  static std::string project_json(bool with_fields) {
    return std::string(
               R"({"project":{"id":7,"name":"Web","identifier":"web","status":1,)"
               R"("created_on":"2024-01-01T00:00:00Z","updated_on":"2024-01-01T00:00:00Z")") +
           (with_fields
                ? R"(,"issue_custom_fields":[{"id":3,"name":"Kunde"},{"id":5,"name":"Umgebung"}])"
                : "") +
           "}}";
  }

  // Runs ferrycat in a world whose environment names the fake Redmine.
  Outcome run_with(std::vector<const char*> args, const Dispatch& dispatch = run_subcommand) {
    // run_in skips the first word as the program name. Without this insertion the first real
    // argument, such as "-p", would be lost.
    args.insert(args.begin(), "ferrycat");
    // This context is the run's whole environment, as this overload of run loads no `.env`. The
    // key is read at each call, so a test can change `api_key` beforehand.
    const RunContext context{
        .environment = {{"REDMINE_URL", server.base_url()}, {"REDMINE_API_KEY", api_key}},
        .clock = platform::time::system_clock()};
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Errors derived from std::exception come back as a status with a text on standard error,
    // because run catches them. The two calls below then end the captures.
    const int status = run(args, context, dispatch);
    std::string out = ::testing::internal::GetCapturedStdout();
    std::string err = ::testing::internal::GetCapturedStderr();
    return {status, std::move(out), std::move(err)};
  }

  // The handler keeps its own copy of the body, since it answers requests after the caller's
  // string is gone.
  void route(const char* path, const std::string& body) {
    server.route("GET", path, [body](const auto&) { return Reply::json(200, body); });
  }

  // Repeated paths are kept, so a test can check the number of lookups as well as their order.
  std::vector<std::string> paths() const {
    std::vector<std::string> found;
    for (const auto& request : server.requests()) {
      found.emplace_back(request.path());
    }
    return found;
  }

  FakeServer server;
  std::string api_key = "secret-key";
  FakeSource source;
};

// run_options logs its start lines first, then calls check_subcommand, and only then builds the
// Redmine handle. The refusal therefore follows both lines but comes before any request.
TEST_F(RunTest, TheStartLinesComeBeforeTheSubcommandsCheck) {
  platform::log::CaptureForTest log("info");
  const Outcome outcome =
      run_with({"-p", "web", "-t", "Bug", "-s", "S", "--dry-run", "zot", "--repository", "r"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err,
            "Error: TextError { err: \"The zot tool only supports Markdown, use --markup-format "
            "markdown\" }\n");
  // Compares the complete list, so a further line at this level would fail the test too.
  EXPECT_EQ(
      log.lines(),
      (std::vector<std::string>{
          "INFO ferrycat: Starting ferrycat 0.14.5",
          "INFO ferrycat: Now running in --dry-run mode, will not create or update any issues"}));
  EXPECT_THAT(server.requests(), IsEmpty());
}

// Passes the fake source, which has no check of its own: the refusal has to come from the code
// that runs before the dispatch.
TEST_F(RunTest, ZotNeedsMarkdownBeforeAnyRequest) {
  platform::log::CaptureForTest log("info");
  const Outcome outcome = run_with(
      {"-p", "web", "-t", "Bug", "-s", "S", "zot", "--repository", "r", "--tag-regex", "x"},
      source.dispatch());
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err,
            "Error: TextError { err: \"The zot tool only supports Markdown, use "
            "--markup-format markdown\" }\n");
  EXPECT_THAT(server.requests(), IsEmpty());
}

TEST_F(RunTest, CommandLineExitsCarryTheirStatusAndStreams) {
  const Outcome version = run_with({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "ferrycat 0.14.5\n");
  EXPECT_EQ(version.err, "");

  // Without arguments the help goes to standard error with status 2, whereas --version writes to
  // standard output with status 0.
  const Outcome bare = run_with({});
  EXPECT_EQ(bare.status, 2);
  EXPECT_EQ(bare.out, "");
  EXPECT_THAT(bare.err, StartsWith("Calls various tools"));

  // The first -p stands before the subcommand and is accepted; the second stands behind it and is
  // a usage error.
  const Outcome usage = run_with({"-p", "web", "-t", "Bug", "-s", "S", "npm-audit", "-p", "x"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_THAT(usage.err, StartsWith("error: unexpected argument '-p' found\n"));
}

TEST_F(RunTest, FailedStartUpLookupsEndWithTheirFixedTexts) {
  struct Case {
    std::vector<const char*> args;
    const char* err;
  };
  // Each row makes one lookup fail. The second differs from the existing tracker "Bug" only in
  // case, so tracker names have to match exactly.
  const std::vector<Case> cases = {
      {{"-p", "gone", "-t", "Bug"}, "Could not resolve the project id"},
      {{"-p", "web", "-t", "bug"}, "Could not resolve the tracker id"},
      {{"-p", "web", "-t", "Bug", "--priority", "Sofort"}, "Could not resolve issue priority id"},
      {{"-p", "web", "-t", "Bug", "--category", "Sonstiges"},
       "Could not resolve issue category id for category name Sonstiges in project 7 (Web)"},
      {{"-p", "web", "-t", "Bug", "--custom-field", "Farbe=rot"},
       "Could not resolve custom field id for name Farbe in project 7 (Web)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    std::vector<const char*> args = c.args;
    // The subcommand goes last, because a run option such as -p is refused behind it.
    args.insert(args.end(), {"-s", "S", "npm-audit"});
    const Outcome outcome = run_with(args, source.dispatch());
    EXPECT_EQ(outcome.status, 1);
    // Doubled braces print as single ones, so the first row expects: Error: TextError { err:
    // "Could not resolve the project id" }
    EXPECT_EQ(outcome.err, fmt::format("Error: TextError {{ err: \"{}\" }}\n", c.err));
    // The source is shared by all rows, so this holds only if no earlier row reached the dispatch
    // either.
    EXPECT_FALSE(source.target);
  }
}

TEST_F(RunTest, AnUnreachableAccountIsAFixedText) {
  api_key = "wrong";
  // The queued 401 is served in place of the account answer from the fixture. The status does not
  // show up in the error text, and the path list below proves that the run stops at this first
  // lookup.
  server.enqueue("GET", "/my/account.json", Reply::empty(401));
  const Outcome outcome =
      run_with({"-p", "web", "-t", "Bug", "-s", "S", "npm-audit"}, source.dispatch());
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "Error: TextError { err: \"Could not load my account data\" }\n");
  EXPECT_THAT(paths(), ElementsAre("/my/account.json"));
}

TEST_F(RunTest, ResolvesTheWholeTargetOnce) {
  const Outcome outcome = run_with({"-p",
                                    "web",
                                    "-t",
                                    "Inbox",
                                    "--priority",
                                    "Hoch",
                                    "--category",
                                    "Wartung",
                                    "--custom-field",
                                    "Umgebung=test",
                                    "-a",
                                    "5",
                                    "--watcher",
                                    "Ops",
                                    "--watcher",
                                    "Erika",
                                    "-s",
                                    "S",
                                    "npm-audit"},
                                   source.dispatch());
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  ASSERT_TRUE(source.target);
  const ResolvedTarget& target = *source.target;
  EXPECT_EQ(target.user_id, 12u);
  EXPECT_EQ(target.project_id, 7u);
  EXPECT_EQ(target.project_name, "Web");
  EXPECT_EQ(target.tracker_id, 9u);
  // Follows from the tracker's name, "Inbox"; the lower-case spelling is covered by a test further
  // down.
  EXPECT_TRUE(target.tracker_is_inbox);
  EXPECT_EQ(target.priority_id, 4u);
  EXPECT_EQ(target.category_id, 11u);
  EXPECT_EQ(
      target.custom_fields,
      (std::vector<redmine_client::api::custom_fields::CustomField>{{5, "Umgebung", "test"}}));
  EXPECT_EQ(target.assignee_id, 5u);
  // Watchers keep the order of the command line: Ops (20) was given before Erika (3). A group is
  // accepted as well as a user.
  EXPECT_EQ(target.watcher_ids, (std::vector<std::uint64_t>{20, 3}));
  // Fixes the order of the lookups as well as their number. The membership list is fetched twice,
  // once for each of the two watchers; the assignee adds no third fetch because "5" goes to
  // "/users/5.json".
  EXPECT_THAT(paths(),
              ElementsAre("/my/account.json",
                          "/projects/web.json",
                          "/trackers.json",
                          "/enumerations/issue_priorities.json",
                          "/projects/7/issue_categories.json",
                          "/projects/7.json",
                          "/users/5.json",
                          "/projects/7/memberships.json",
                          "/projects/7/memberships.json"));
}

TEST_F(RunTest, CustomFieldsResolveInNameOrderAndTheFirstFailureNamesItsField) {
  const auto redmine = redmine_at(server);
  // Kunde comes back first although it is given second. Each result holds the id found in the
  // project, the name and the given value.
  EXPECT_EQ(
      resolve_redmine_custom_fields(redmine, {{"Umgebung", "test"}, {"Kunde", "ACME"}}, 7, "Web"),
      (std::vector<redmine_client::api::custom_fields::CustomField>{{3, "Kunde", "ACME"},
                                                                    {5, "Umgebung", "test"}}));
  // Neither name exists in the project, so the message shows which one is tried first: `a`,
  // although `b` is given first.
  if (const auto error = ferry_test::caught<TextError>([&] {
        resolve_redmine_custom_fields(redmine, {{"b", "1"}, {"a", "2"}}, 7, "Web");
      })) {
    EXPECT_EQ(error->err(), "Could not resolve custom field id for name a in project 7 (Web)");
  }
}

TEST_F(RunTest, TrackerInboxIsCaseSensitiveAndAssigneeByDisplayName) {
  // Replaces the fixture's tracker list for this test, so that "inbox" is an existing tracker and
  // the run gets past the tracker lookup.
  route("/trackers.json",
        R"({"trackers":[{"id":8,"name":"inbox","default_status":{"id":1,"name":"Neu"},)"
        R"("enabled_standard_fields":[]}]})");
  const Outcome outcome = run_with(
      {"-p", "web", "-t", "inbox", "-a", "Erika", "-s", "S", "npm-audit"}, source.dispatch());
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  ASSERT_TRUE(source.target);
  // The tracker resolves, but its lower-case name does not count as the inbox.
  EXPECT_FALSE(source.target->tracker_is_inbox);
  // "Erika" is not a number, so the id comes from the membership list, where she is user 3.
  EXPECT_EQ(source.target->assignee_id, 3u);
}

TEST_F(RunTest, UnknownAssigneeOrWatcherExitsDirectly) {
  struct Case {
    std::vector<const char*> args;
    const char* text;
    // How often the run fetches the membership list before it gives up.
    std::size_t membership_listings;
  };
  // The first row stops at the assignee after one fetch, so the watcher is not looked up. The
  // second finds Erika with one fetch and fails on Nobody with the next; Ops, which exists, is no
  // longer tried.
  const std::vector<Case> cases = {
      {{"-a", "Nobody", "--watcher", "Erika"},
       "Could not find assignee Nobody in project 7 (Web)",
       1},
      {{"--watcher", "Erika", "--watcher", "Nobody", "--watcher", "Ops"},
       "Could not find watcher Nobody in project 7 (Web)",
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    FakeServer& fake = server;
    // The server keeps its requests across the rows, so each row counts only its own. The second
    // row starts at 1 and ends at 3, which gives the expected 2.
    const std::size_t before = requests_to(fake, "/projects/7/memberships.json").size();
    std::vector<const char*> args = {"-p", "web", "-t", "Bug"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"-s", "S", "npm-audit"});
    platform::log::CaptureForTest log("info");
    const Outcome outcome = run_with(args, source.dispatch());
    EXPECT_EQ(outcome.status, 1);
    // The bare text, without "Error: " and the debug form: guarded prints nothing for a DirectExit
    // and only passes its status on. The same text is logged at ERROR.
    EXPECT_EQ(outcome.err, std::string(c.text) + "\n");
    EXPECT_EQ(log.lines().back(), std::string("ERROR ferrycat: ") + c.text);
    EXPECT_EQ(requests_to(fake, "/projects/7/memberships.json").size() - before,
              c.membership_listings);
    EXPECT_FALSE(source.target);
  }
}

TEST_F(RunTest, ARefusedCreationEndsTheRunWithStatusOneAfterTheLoop) {
  PotentialIssue finding{.project_id = 7,
                         .tracker_is_inbox = false,
                         .tracker_id = 2,
                         .user_id = 12,
                         .subject = "S",
                         .text = "T",
                         .priority_id = std::nullopt,
                         .category_id = std::nullopt,
                         .custom_fields = {},
                         .assignee_id = std::nullopt,
                         .watcher_ids = {},
                         .create_private_issue = false,
                         .create_if_missing = true};
  // Two equal findings, so that there is still one to write after the first has been refused.
  source.findings = {finding, finding};
  // The issue search finds nothing, and `create_if_missing` is set, so both findings lead to a
  // creation.
  route("/issues.json", page_json("issues", {}));
  // Queued answers are used in order: the first creation is refused with 422, the second succeeds
  // as issue 60. The success line expected below can therefore appear only if the loop goes on
  // after a refusal.
  server.enqueue("POST", "/issues.json", Reply::json(422, R"({"errors":["no"]})"));
  server.enqueue("POST",
                 "/issues.json",
                 Reply::json(201, fmt::format(R"({{"issue":{}}})", issue_json({.id = 60}))));
  platform::log::CaptureForTest log("info");
  const Outcome outcome =
      run_with({"-p", "web", "-t", "Bug", "-s", "S", "npm-audit"}, source.dispatch());
  EXPECT_EQ(outcome.status, 1);
  // The status comes from the result of the issue loop and not from an exception, so guarded
  // prints no "Error: " line.
  EXPECT_EQ(outcome.err, "");
  EXPECT_THAT(log.lines(),
              Contains("INFO ferrycat::redmine: Issue " + server.url("/issues/60") +
                       " successfully created issue_id=60"));
}

TEST_F(RunTest, ACompleteRunEndsWithStatusZero) {
  // The source has no findings here, so the loop has nothing to write, and its Ok outcome becomes
  // status 0.
  const Outcome outcome =
      run_with({"-p", "web", "-t", "Bug", "-s", "S", "npm-audit"}, source.dispatch());
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");
}

} // namespace
} // namespace ferrycat
