/*
 * Checks the note helpers in two ways. The text helpers run through tables of inputs or direct
 * comparisons. The functions that talk to Redmine run against a FakeServer, which hands out
 * replies queued beforehand and keeps the requests for inspection. In the tests that compare log
 * lines, the reply is queued and the log capture opened before the call, since both must be in
 * place when the request goes out. Result, request and log text are then compared, so rewording a
 * log message means changing the expected lines here too.
 */
#include "platform/http/status.hpp"
#include "platform/json/json.hpp"
#include "platform/log/log.hpp"
#include "src/redmine/notes.hpp"
#include "src/redmine/testing.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferrycat::redmine {
namespace {

using namespace ferry_test::redmine;
using redmine_client::api::issues::Issue;
using ::testing::ElementsAre;

// Both arguments are raw JSON, not plain text: a description is passed as "D" with its quotes, or
// as null. Going through the JSON reader gives the test an issue built from text, with absent
// notes and empty notes kept apart.
Issue issue_with(std::string description, std::string journals) {
  return platform::json::read_text<Issue>(
      issue_json({.description = std::move(description), .journals = std::move(journals)}));
}

TEST(LatestCommentByUserOrDescription, TakesTheAccountsLastNotesElseTheDescription) {
  struct Case {
    const char* label;
    std::string description;
    std::string journals;
    std::optional<std::string> expected;
  };
  // The lookup is for user 9 throughout. In the last case entries 1 and 2 belong to that user and
  // have notes, entry 3 is by user 2 and entry 4 has null notes, so the search ends at entry 2 and
  // gives "old". Empty notes still count as a comment and must not fall back to "D".
  const std::vector<Case> cases = {
      {"no journals", R"("D")", "", "D"},
      {"only other users", R"("D")", "[" + journal_json(1, 2, R"("theirs")") + "]", "D"},
      {"account entries without notes",
       R"("D")",
       "[" + journal_json(1, 9, "null") + "," + journal_json(2, 9, "null") + "]",
       "D"},
      {"nothing at all", "null", "[" + journal_json(1, 2, R"("theirs")") + "]", std::nullopt},
      {"empty notes count", R"("D")", "[" + journal_json(1, 9, R"("")") + "]", ""},
      {"the last one by position",
       R"("D")",
       "[" + journal_json(1, 9, R"("new")") + "," + journal_json(2, 9, R"("old")") + "," +
           journal_json(3, 2, R"("theirs")") + "," + journal_json(4, 9, "null") + "]",
       "old"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(latest_comment_by_user_or_description(issue_with(c.description, c.journals), 9),
              c.expected);
  }
}

TEST(IsUpToDate, ComparesAfterNormalisingLineEndsOnly) {
  // The order of the two replacements shows here: "c\r\r\nd" first becomes "c\r\nd" and then
  // "c\n\nd". Replacing lone CRs first would turn "a\r\nb" into two line breaks, and repeating the
  // CR LF step would swallow one after "c".
  EXPECT_EQ(normalize_line_endings("a\r\nb\rc\r\r\nd\n\re"), "a\nb\nc\n\nd\n\ne");
  struct Case {
    std::optional<std::string> old_text;
    std::string new_text;
    bool expected;
  };
  // No old text differs from an empty old text: nothing is out of date even against "", while ""
  // matches "". A final line break, a trailing space and letter case all count as changes.
  const std::vector<Case> cases = {
      {std::nullopt, "", false},
      {"", "", true},
      {"", "x", false},
      {"a\r\nb", "a\nb", true},
      {"a\rb", "a\r\nb", true},
      {"a\r\nb", "a\nb\n", false},
      {"a ", "a", false},
      {"A", "a", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.new_text);
    EXPECT_EQ(is_up_to_date(c.old_text, c.new_text), c.expected);
  }
}

TEST(DiffForLog, IsEmptyForEqualTextsAndAHunkWithContextOtherwise) {
  EXPECT_EQ(diff_for_log("a\r\nb\r\n", "a\nb\n"), "");
  EXPECT_EQ(diff_for_log("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n",
                         "1\n2\n3\n4\nfive\n6\n7\n8\n9\n"),
            "--- in_issue\n+++ new\n@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n");
}

TEST(LoadIssue, AsksForJournalsAndTracesEachEntry) {
  FakeServer server;
  enqueue_issue(server,
                {.id = 42,
                 .journals = "[" + journal_json(1, 9, R"("first")") + "," +
                             journal_json(2, 3, "null") + "]"});
  // Journal entries are logged at TRACE, so a higher level here would leave the list of lines
  // empty.
  platform::log::CaptureForTest log("ferrycat::redmine=trace");
  const Issue issue = load_issue(redmine_at(server), 42);
  EXPECT_EQ(issue.id, 42u);
  // Redmine leaves journals out of the answer unless the request includes them.
  EXPECT_EQ(server.requests().at(0).target, "/issues/42.json?include=journals");
  EXPECT_THAT(
      log.lines(),
      ElementsAre("TRACE ferrycat::redmine: Found issue journal entry by User 9 (user id 9) on "
                  "2024-03-02 10:00:00.0 +00:00:00:\nfirst",
                  "TRACE ferrycat::redmine: Found issue journal entry by User 3 (user id 3) on "
                  "2024-03-03 10:00:00.0 +00:00:00 without notes"));
}

TEST(AddNoteToIssue, SendsOnlyTheNotes) {
  FakeServer server;
  server.enqueue("PUT", "/issues/42.json", Reply::empty(204));
  platform::log::CaptureForTest log("ferrycat::redmine=info");
  EXPECT_EQ(add_note_to_issue(redmine_at(server), 42, "new\r\n\"text\""), WriteOutcome::Ok);
  const auto request = server.requests().at(0);
  EXPECT_EQ(request.method, "PUT");
  // The body has the notes key alone, so no other issue field is touched. The CR LF travels as
  // given; normalising is left to the comparison helpers.
  EXPECT_EQ(request.body, R"({"issue":{"notes":"new\r\n\"text\""}})");
  EXPECT_THAT(log.lines(),
              ElementsAre("INFO ferrycat::redmine: Issue " + server.url("/issues/42") +
                          " successfully updated"));
}

TEST(AddNoteToIssue, ARefusedNoteIsLoggedAndReportedNotThrown) {
  for (const int status : {403, 422}) {
    SCOPED_TRACE(status);
    FakeServer server;
    server.enqueue(
        "PUT", "/issues/42.json", Reply::json(status, R"({"errors":["Notes is invalid"]})"));
    platform::log::CaptureForTest log("ferrycat::redmine=info");
    EXPECT_EQ(add_note_to_issue(redmine_at(server), 42, "x"), WriteOutcome::Failed);
    // The client logs the refused exchange first.
    EXPECT_EQ(log.lines().back(),
              "ERROR ferrycat::redmine: Failed adding note to issue " + server.url("/issues/42"));
  }
}

TEST(AddNoteToIssue, AnAnswerThatIsNeitherSuccessNorErrorIsLoggedWithItsStatus) {
  // A redirect is not followed: the logged status and address are those of the PUT itself. Exactly
  // two lines are expected, the cause and then the summary.
  for (const int status : {302, 304}) {
    SCOPED_TRACE(status);
    FakeServer server;
    server.enqueue("PUT", "/issues/42.json", Reply::empty(status).header("Location", "/login"));
    platform::log::CaptureForTest log("info");
    EXPECT_EQ(add_note_to_issue(redmine_at(server), 42, "x"), WriteOutcome::Failed);
    EXPECT_THAT(log.lines(),
                ElementsAre("ERROR ferrycat::redmine: Redmine answered the note with " +
                                platform::http::status_text(status) +
                                " url=" + server.url("/issues/42.json") + " method=PUT",
                            "ERROR ferrycat::redmine: Failed adding note to issue " +
                                server.url("/issues/42")));
  }
}

TEST(AddNoteToIssue, TheIssueAddressInTheLogHidesThePasswordOfTheBaseUrl) {
  FakeServer server;
  server.enqueue("PUT", "/issues/42.json", Reply::empty(204));
  // The port is known once the server runs, so the address with user and password is put together
  // here.
  const std::string host_port = "127.0.0.1:" + std::to_string(server.port());
  const auto base = platform::url::Url::parse("http://bot:s3cret@" + host_port + "/");
  const redmine_client::api::Redmine redmine(platform::http::Client(), base, "secret-key");
  platform::log::CaptureForTest log("ferrycat::redmine=info");
  EXPECT_EQ(add_note_to_issue(redmine, 42, "x"), WriteOutcome::Ok);
  // The whole captured text is searched for the password; the next check then fixes the masked
  // form, in which the user name stays readable.
  EXPECT_THAT(log.text(), ::testing::Not(::testing::HasSubstr("s3cret")));
  EXPECT_THAT(log.lines(),
              ElementsAre("INFO ferrycat::redmine: Issue http://bot:***@" + host_port +
                          "/issues/42 successfully updated"));
}

} // namespace
} // namespace ferrycat::redmine
