/*
 * Checks the search for an existing issue and the issue loop against a fake Redmine server that
 * answers with replies queued beforehand. A loop test queues one issue list per expected search,
 * the full issue for the load that follows a match, and a reply for a write if one is due, so the
 * setup spells out the expected requests. It then runs the code and judges by the result, the
 * requests the server recorded and the captured log messages.
 */
#include "platform/log/log.hpp"
#include "redmine_client/lib/error.hpp"
#include "src/issue_loop.hpp"
#include "src/potential_issue.hpp"
#include "src/redmine/testing.hpp"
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

// Differs from the tracker id 2 that potential() fills in, so a request for 9 can only be the
// Inbox search.
constexpr std::uint64_t k_inbox = 9;

// User 12 is the account whose own comments count as old information; journals by user 3 in the
// tests below belong to somebody else.
PotentialIssue potential(std::string subject, std::string text, bool create_if_missing = true) {
  return PotentialIssue{.project_id = 7,
                        .tracker_is_inbox = false,
                        .tracker_id = 2,
                        .user_id = 12,
                        .subject = std::move(subject),
                        .text = std::move(text),
                        .priority_id = std::nullopt,
                        .category_id = std::nullopt,
                        .custom_fields = {},
                        .assignee_id = std::nullopt,
                        .watcher_ids = {},
                        .create_private_issue = false,
                        .create_if_missing = create_if_missing};
}

// Searches and creations share the path /issues.json, so a POST would be listed here as well.
std::vector<std::string> list_targets(const FakeServer& server) {
  std::vector<std::string> targets;
  for (const auto& request : requests_to(server, "/issues.json")) {
    targets.push_back(request.target);
  }
  return targets;
}

std::vector<std::string> messages(const platform::log::CaptureForTest& log,
                                  std::string_view target = "ferrycat") {
  std::vector<std::string> found;
  for (const auto& event : log.events()) {
    // The match is exact: messages logged under "ferrycat::redmine" are left out unless that
    // target is asked for.
    if (event.target == target) {
      found.push_back(event.message);
    }
  }
  return found;
}

TEST(PotentialIssue, DebugFormListsTheThirteenFieldsInOrder) {
  PotentialIssue issue = potential("S", "T\r\n");
  issue.priority_id = 4;
  issue.custom_fields = {{3, "Kunde", "ACME"}};
  issue.watcher_ids = {20};
  EXPECT_EQ(platform::debug::to_string(issue),
            "PotentialIssue { project_id: 7, tracker_is_inbox: false, tracker_id: 2, user_id: 12, "
            "subject: \"S\", text: \"T\\r\\n\", priority_id: Some(4), category_id: None, "
            "custom_fields: [CustomField { id: 3, name: Some(\"Kunde\"), value: \"ACME\" }], "
            "assignee_id: None, watcher_ids: [20], create_private_issue: false, "
            "create_if_missing: true }");
  const std::string pretty = platform::debug::to_pretty_string(issue);
  // 49 characters reach into the second field: 16 for the opening, 19 for the line break, indent
  // and "project_id: 7,", 5 for the next break and indent, 9 for "tracker_i".
  EXPECT_EQ(pretty.substr(0, 49), "PotentialIssue {\n    project_id: 7,\n    tracker_i");
}

TEST(FindExistingIssue, InboxSearchesEveryTrackerFirstAndRetriesInInbox) {
  // One outcome of the second search: the list it returns, the issue that must win and the message
  // that explains why.
  struct Case {
    const char* label;
    std::vector<IssueJson> in_inbox;
    std::uint64_t chosen;
    const char* info;
  };
  // Ignoring the tracker finds 1 (Inbox), 2 (moved, newest) and 3 (moved).
  const std::vector<Case> cases = {
      {"exactly one in Inbox",
       {{.id = 1, .tracker_id = k_inbox}},
       1,
       "There is exactly one matching issue in Inbox tracker, using that instead of the multiple "
       "issues found when ignoring tracker"},
      {"still several",
       {{.id = 1, .tracker_id = k_inbox}, {.id = 4, .tracker_id = k_inbox}},
       2,
       "There is still more than one issue matching our parameters even when limiting our search "
       "to the Inbox tracker"},
      {"none in Inbox", {}, 2, "There are no issues matching our parameters in the Inbox tracker"},
  };
  // Issue 2 wins as the newest of the first list when the Inbox search does not settle on one; a
  // single Inbox hit makes issue 1 win although it is the oldest. Issue 4, seen only in the second
  // list, is never chosen.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    FakeServer server;
    serve_statuses(server);
    enqueue_issue_list(server,
                       {{.id = 1, .created_on = "2024-01-01T00:00:00Z", .tracker_id = k_inbox},
                        {.id = 2, .created_on = "2024-03-01T00:00:00Z", .tracker_id = 3},
                        {.id = 3, .created_on = "2024-02-01T00:00:00Z", .tracker_id = 4}});
    enqueue_issue_list(server, c.in_inbox);
    enqueue_issue(server, {.id = c.chosen});
    PotentialIssue issue = potential("S", "T");
    issue.tracker_is_inbox = true;
    issue.tracker_id = k_inbox;
    platform::log::CaptureForTest log("info");
    const auto found = find_existing_issue_for_potential_issue(redmine_at(server), issue);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, c.chosen);
    const auto targets = list_targets(server);
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].find("tracker_id"), std::string::npos);
    // The "&" keeps an id such as 90 from matching.
    EXPECT_NE(targets[1].find("tracker_id=9&"), std::string::npos);
    EXPECT_THAT(messages(log), Contains(c.info));
  }
}

// One hit in the search over all trackers settles it, although the issue sits in tracker 3: no
// second search, and no message about several matches.
TEST(FindExistingIssue, ASingleInboxCandidateIsUsedWhereverItMoved) {
  FakeServer server;
  serve_statuses(server);
  enqueue_issue_list(server, {{.id = 5, .tracker_id = 3}});
  enqueue_issue(server, {.id = 5, .tracker_id = 3});
  PotentialIssue issue = potential("S", "T");
  issue.tracker_is_inbox = true;
  issue.tracker_id = k_inbox;
  platform::log::CaptureForTest log("info");
  EXPECT_EQ(find_existing_issue_for_potential_issue(redmine_at(server), issue)->id, 5u);
  EXPECT_EQ(list_targets(server).size(), 1u);
  EXPECT_THAT(messages(log),
              ElementsAre("Now trying to find an existing issue for potential issue: S"));
}

TEST(FindExistingIssue, TheNewestWinsAndTheLaterListedOnATie) {
  FakeServer server;
  serve_statuses(server);
  // Issue 5 was created at 01:00 with an offset of +01:00, the same instant as 00:00 UTC of issue
  // 6. Compared as text, 5 would look newer; as instants they tie, and 6 wins because it is listed
  // later. Issue 3 comes last in the list but is the oldest, so position decides only on a tie.
  enqueue_issue_list(server,
                     {{.id = 4, .created_on = "2024-01-01T00:00:00Z"},
                      {.id = 5, .created_on = "2024-02-01T01:00:00+01:00"},
                      {.id = 6, .created_on = "2024-02-01T00:00:00Z"},
                      {.id = 3, .created_on = "2023-12-01T00:00:00Z"}});
  enqueue_issue(server, {.id = 6});
  platform::log::CaptureForTest log("info");
  EXPECT_EQ(find_existing_issue_for_potential_issue(redmine_at(server), potential("S", "T"))->id,
            6u);
  EXPECT_THAT(messages(log),
              Contains("Found more than one issue matching our parameters, "
                       "updating the one with the latest creation date"));
}

TEST(IssueLoop, AnIssueDifferingOnlyInLineEndsIsUpToDate) {
  FakeServer server;
  serve_statuses(server);
  // The raw strings hold JSON, quotes included, so \r\n in them is a JSON escape. The comment by
  // user 12 is the one compared; neither the later journal by user 3 nor the description may take
  // its place.
  const IssueJson existing{.id = 8,
                           .description = R"("old")",
                           .journals = "[" + journal_json(1, 12, R"("a\r\nb")") + "," +
                                       journal_json(2, 3, R"("x")") + "]"};
  enqueue_issue_list(server, {existing});
  enqueue_issue(server, existing);
  platform::log::CaptureForTest log("info");
  EXPECT_EQ(run_issue_loop(redmine_at(server), {potential("S", "a\nb")}, false),
            redmine::WriteOutcome::Ok);
  // The one request is the load; a note would be a PUT to the same path.
  EXPECT_THAT(requests_to(server, "/issues/8.json").size(), 1u);
  EXPECT_EQ(log.lines().back(),
            "INFO ferrycat: Redmine issue " + server.url("/issues/8") +
                " is up to date issue_id=8");
}

TEST(IssueLoop, AChangedOrMissingInformationGetsANoteWithTheNewText) {
  // The second case holds the new text already, but in a comment by user 3. With no comment by
  // user 12 and a null description there is nothing to compare, so the note is still added.
  const std::vector<std::pair<const char*, IssueJson>> cases = {
      {"changed note",
       {.id = 8,
        .description = "null",
        .journals = "[" + journal_json(1, 12, R"("a\nb\n")") + "]"}},
      {"nothing to compare",
       {.id = 8, .description = "null", .journals = "[" + journal_json(1, 3, R"("a\nc\n")") + "]"}},
  };
  for (const auto& [label, existing] : cases) {
    SCOPED_TRACE(label);
    FakeServer server;
    serve_statuses(server);
    enqueue_issue_list(server, {existing});
    enqueue_issue(server, existing);
    server.enqueue("PUT", "/issues/8.json", Reply::empty(204));
    platform::log::CaptureForTest log("info");
    EXPECT_EQ(run_issue_loop(redmine_at(server), {potential("S", "a\r\nc\r\n")}, false),
              redmine::WriteOutcome::Ok);
    // Holds the GET of the load at index 0 and the PUT at index 1, as both use this path.
    const auto puts = requests_to(server, "/issues/8.json");
    ASSERT_EQ(puts.size(), 2u);
    EXPECT_EQ(puts[1].body, R"({"issue":{"notes":"a\r\nc\r\n"}})");
    EXPECT_THAT(messages(log),
                Contains("Issue is not up to date, adding note with new information"));
  }
}

TEST(IssueLoop, LogsTheDiffOfTheOldInformation) {
  FakeServer server;
  serve_statuses(server);
  const IssueJson existing{.id = 8, .description = R"("a\r\nb\r\n")"};
  enqueue_issue_list(server, {existing});
  enqueue_issue(server, existing);
  platform::log::CaptureForTest log("info");
  // A dry run is enough, since the diff is logged before the decision to write.
  run_issue_loop(redmine_at(server), {potential("S", "a\nc\n")}, true);
  // The old text has CR LF and the new one LF, yet "a" appears as an unchanged line: the diff
  // leaves line ends out and marks only "b" against "c".
  EXPECT_THAT(messages(log),
              Contains("Differences to latest information in issue\n--- in_issue\n"
                       "+++ new\n@@ -1,2 +1,2 @@\n a\n-b\n+c\n"));
}

TEST(IssueLoop, DryRunWritesNothing) {
  FakeServer server;
  serve_statuses(server);
  const IssueJson existing{.id = 8, .subject = "old", .description = R"("before")"};
  enqueue_issue_list(server, {existing});
  enqueue_issue(server, existing);
  enqueue_issue_list(server, {});
  enqueue_issue_list(server, {});
  platform::log::CaptureForTest log("info");
  EXPECT_EQ(
      run_issue_loop(redmine_at(server),
                     {potential("old", "after"), potential("new", "x"), potential("new", "x")},
                     true),
      redmine::WriteOutcome::Ok);
  for (const auto& request : server.requests()) {
    EXPECT_EQ(request.method, "GET") << request.target;
  }
  const auto said = messages(log);
  EXPECT_THAT(said, Contains("Issue is not up to date, would add note with new information"));
  // The issue "created" for the second record is still missing for the third.
  EXPECT_EQ(std::count(said.begin(),
                       said.end(),
                       "Would create new issue for potential issue since none exists: new"),
            2);
}

TEST(IssueLoop, CreatesOnlyWhenTheSourceAsksForIt) {
  FakeServer server;
  serve_statuses(server);
  enqueue_issue_list(server, {});
  enqueue_issue_list(server, {});
  server.enqueue("POST",
                 "/issues.json",
                 Reply::json(201, fmt::format(R"({{"issue":{}}})", issue_json({.id = 50}))));
  platform::log::CaptureForTest log("info");
  EXPECT_EQ(run_issue_loop(redmine_at(server),
                           {potential("quiet", "x", false), potential("loud", "D\r\n")},
                           false),
            redmine::WriteOutcome::Ok);
  const auto posts = requests_to(server, "/issues.json");
  // Two searches and one creation share the path, so the POST comes last, at index 2.
  ASSERT_EQ(posts.size(), 3u);
  EXPECT_EQ(posts[2].method, "POST");
  // Unset priority, category and assignee do not appear in the body, while empty custom fields and
  // watchers are sent as empty arrays.
  EXPECT_EQ(posts[2].body,
            R"({"issue":{"project_id":7,"tracker_id":2,"subject":"loud",)"
            R"("description":"D\r\n","custom_fields":[],"watcher_user_ids":[]}})");
  EXPECT_THAT(messages(log),
              Contains("No existing issue found for potential issue and tool indicates we should "
                       "not create one: quiet"));
  EXPECT_THAT(messages(log),
              Contains("Creating new issue for potential issue since none exists: loud"));
}

TEST(IssueLoop, RefusedWritesAreReportedAfterTheLoopWentOn) {
  FakeServer server;
  serve_statuses(server);
  const IssueJson noted{.id = 8, .subject = "noted", .description = R"("before")"};
  const IssueJson same{.id = 9, .subject = "same", .description = R"("x")"};
  // The replies follow the order of the records: a refused note, a refused creation, then an issue
  // that is already up to date.
  enqueue_issue_list(server, {noted});
  enqueue_issue(server, noted);
  server.enqueue("PUT", "/issues/8.json", Reply::json(403, ""));
  enqueue_issue_list(server, {});
  server.enqueue("POST", "/issues.json", Reply::json(422, R"({"errors":["no"]})"));
  enqueue_issue_list(server, {same});
  enqueue_issue(server, same);
  platform::log::CaptureForTest log("info");
  EXPECT_EQ(run_issue_loop(
                redmine_at(server),
                {potential("noted", "after"), potential("created", "x"), potential("same", "x")},
                false),
            redmine::WriteOutcome::Failed);
  // Loading issue 9 shows that the loop got past both refusals; a single request also means no
  // note was added.
  EXPECT_EQ(requests_to(server, "/issues/9.json").size(), 1u);
  // The refusals are reported under "ferrycat::redmine", not under the target of the loop itself.
  EXPECT_THAT(messages(log, "ferrycat::redmine"),
              Contains("Failed adding note to issue " + server.url("/issues/8")));
  EXPECT_THAT(messages(log, "ferrycat::redmine"), Contains("Error when creating issue"));
}

TEST(IssueLoop, ASearchOrLoadErrorEndsTheLoop) {
  FakeServer server;
  serve_statuses(server);
  enqueue_issue_list(server, {{.id = 8}});
  server.enqueue("GET", "/issues/8.json", Reply::empty(404));
  EXPECT_EQ(ferry_test::debug_of<redmine_client::Error>([&] {
              run_issue_loop(redmine_at(server), {potential("S", "x"), potential("T", "x")}, false);
            }),
            "HttpErrorResponse(404)");
  // One search only: record "T" was never reached.
  EXPECT_EQ(list_targets(server).size(), 1u);
}

TEST(IssueLoop, AnEmptyListDoesNothing) {
  FakeServer server;
  // Captured at trace level, so that even the most detailed message would show up; no replies are
  // queued, as no request may be made.
  platform::log::CaptureForTest log("trace");
  EXPECT_EQ(run_issue_loop(redmine_at(server), {}, false), redmine::WriteOutcome::Ok);
  EXPECT_THAT(server.requests(), IsEmpty());
  EXPECT_THAT(log.lines(), IsEmpty());
}

} // namespace
} // namespace ferrycat
