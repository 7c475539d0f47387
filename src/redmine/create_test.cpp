/*
 * Checks create_issue() against a fake HTTP server: the exact JSON body it sends, the log line on
 * success, and the outcome when the answer is a refusal or cannot be read. Each test queues the
 * reply first, then calls create_issue(), then inspects the recorded request or the captured log.
 * The bodies are compared as whole strings, so key order and omitted keys are part of what is
 * tested.
 */
#include "platform/log/log.hpp"
#include "src/redmine/create.hpp"
#include "src/redmine/testing.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace ferrycat::redmine {
namespace {

using namespace ferry_test::redmine;
using ::testing::ElementsAre;
using ::testing::StartsWith;

// An issue to create in project 7, tracker 2, with nothing optional.
PotentialIssue plain_issue(std::string subject, std::string text) {
  PotentialIssue issue;
  issue.project_id = 7;
  issue.tracker_id = 2;
  issue.subject = std::move(subject);
  issue.text = std::move(text);
  return issue;
}

void answer_created(FakeServer& server, std::uint64_t id) {
  // The doubled braces are fmt escapes for literal ones, so the body is an object whose "issue"
  // key holds the text from issue_json().
  server.enqueue("POST",
                 "/issues.json",
                 Reply::json(201, fmt::format(R"({{"issue":{}}})", issue_json({.id = id}))));
}

TEST(CreateIssue, SendsTheAlwaysKeysAndLeavesAbsentOnesOut) {
  FakeServer server;
  answer_created(server, 77);
  platform::log::CaptureForTest log("ferrycat::redmine=info");
  EXPECT_EQ(create_issue(redmine_at(server), plain_issue(" S ", "D\r\n")), WriteOutcome::Ok);
  const auto request = server.requests().at(0);
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.header("content-type"), "application/json");
  // In the raw string `\r\n` is the JSON escape for the CR LF passed above: the description goes
  // out with its line ending unchanged, and the subject keeps its blanks.
  EXPECT_EQ(request.body,
            R"({"issue":{"project_id":7,"tracker_id":2,"subject":" S ",)"
            R"("description":"D\r\n","custom_fields":[],"watcher_user_ids":[]}})");
  EXPECT_THAT(log.lines(),
              ElementsAre("INFO ferrycat::redmine: Issue " + server.url("/issues/77") +
                          " successfully created issue_id=77"));
}

TEST(CreateIssue, SendsEveryGivenValueInKeyOrder) {
  FakeServer server;
  answer_created(server, 78);
  PotentialIssue issue = plain_issue("S", "D");
  issue.priority_id = 4;
  issue.category_id = 11;
  issue.custom_fields = {{3, "Kunde", "ACME"}, {5, "Umgebung", "test"}};
  issue.assignee_id = 20;
  issue.watcher_ids = {3, 20};
  issue.create_private_issue = true;
  // What only the search and the loop read is not sent.
  issue.tracker_is_inbox = true;
  issue.user_id = 12;
  issue.create_if_missing = true;
  EXPECT_EQ(create_issue(redmine_at(server), issue), WriteOutcome::Ok);
  EXPECT_EQ(server.requests().at(0).body,
            R"({"issue":{"project_id":7,"tracker_id":2,"priority_id":4,"subject":"S",)"
            R"("description":"D","category_id":11,"assigned_to_id":20,"custom_fields":[)"
            R"({"id":3,"name":"Kunde","value":"ACME"},{"id":5,"name":"Umgebung","value":"test"}],)"
            R"("watcher_user_ids":[3,20],"is_private":true}})");
}

TEST(CreateIssue, ARefusedOrUnreadableCreationIsLoggedAndReportedNotThrown) {
  // A refusal by status, a success status without a body, and a success whose id is text instead
  // of a number; the last two fail while the reply is read.
  const std::vector<Reply> answers = {
      Reply::json(422, R"({"errors":["Kunde cannot be blank"]})"),
      Reply::empty(201),
      Reply::json(201, R"({"issue":{"id":"x"}})"),
  };
  for (const auto& answer : answers) {
    SCOPED_TRACE(answer.status);
    // A new server and log capture per answer keep the events of one case out of the next.
    FakeServer server;
    server.enqueue("POST", "/issues.json", answer);
    platform::log::CaptureForTest log("ferrycat::redmine=info");
    EXPECT_EQ(create_issue(redmine_at(server), plain_issue("S", "D")), WriteOutcome::Failed);
    const auto events = log.events();
    ASSERT_FALSE(events.empty());
    // Other events may come before it, so the last one is checked; the assertion above keeps
    // back() off an empty list.
    const auto& last = events.back();
    EXPECT_EQ(last.target, "ferrycat::redmine");
    EXPECT_EQ(last.level, platform::log::Level::Error);
    EXPECT_EQ(last.message, "Error when creating issue");
    ASSERT_EQ(last.fields.size(), 1u);
    EXPECT_EQ(last.fields[0].first, "err");
    EXPECT_FALSE(last.fields[0].second.empty());
  }
}

} // namespace
} // namespace ferrycat::redmine
