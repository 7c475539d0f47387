/*
 * Runs the pipeline's Redmine calls and the API client against an in-process fake, then compares
 * both the parsed answers and what the fake stored or recorded. Each test builds its own
 * FakeRedmine, so issue ids start again at 1 and no state passes between tests. Clients take their
 * address and key from that fake, which has to outlive every call made through them. Expected id
 * lists stand newest first.
 */
#include "redmine_client/api/issues.hpp"
#include "src/redmine/create.hpp"
#include "src/redmine/notes.hpp"
#include "src/redmine/resolve.hpp"
#include "src/redmine/search.hpp"
#include "tests/support/fake_redmine/fake_redmine.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <vector>

namespace ferry_test {
namespace {

namespace api = redmine_client::api;
using ::testing::ElementsAre;

// The key defaults to the one the fake accepts; a test passes another one in order to be refused.
api::Redmine client_of(const FakeRedmine& redmine, std::string key = FakeRedmine::k_api_key) {
  platform::http::ClientOptions options;
  options.timeout = std::chrono::seconds(10);
  return api::Redmine(platform::http::Client(options),
                      platform::url::Url::parse(redmine.base_url()),
                      std::move(key));
}

std::vector<std::uint64_t> ids_of(const std::vector<api::issues::Issue>& issues) {
  std::vector<std::uint64_t> ids;
  ids.reserve(issues.size());
  for (const auto& issue : issues) {
    ids.push_back(issue.id);
  }
  return ids;
}

// The pipeline's own Redmine services read every answer: the fake speaks what the run needs.
TEST(FakeRedmine, ServesTheSeededTargetToThePipelinesLookups) {
  FakeRedmine redmine;
  const auto client = client_of(redmine);
  namespace r = ferrycat::redmine;
  EXPECT_EQ(r::whoami(client), FakeRedmine::k_account_id);
  // A project resolves from a text or from its id written as text: "web" gives id 7, and "8" gives
  // the project named "Intern".
  EXPECT_EQ(r::resolve_redmine_project_id(client, "web").id, 7u);
  EXPECT_EQ(r::resolve_redmine_project_id(client, "8").name, "Intern");
  EXPECT_EQ(r::resolve_redmine_tracker_id(client, "Inbox"), 9u);
  EXPECT_EQ(r::resolve_redmine_priority_id(client, "Hoch"), 4u);
  EXPECT_EQ(r::resolve_redmine_issue_status_id(client, "Umsetzungsphase"), 3u);
  EXPECT_EQ(r::resolve_redmine_issue_category_id(client, 7, "Sicherheit"), 12u);
  EXPECT_EQ(r::resolve_redmine_custom_field_id(client, 7, "Umgebung"), 5u);
  // Assignees resolve by name or by digits: "5" comes back as id 5, while an unknown name gives
  // nullopt instead of an exception.
  EXPECT_EQ(r::resolve_redmine_assignee_id(client, 7, "Ops"), 20u);
  EXPECT_EQ(r::resolve_redmine_assignee_id(client, 7, "Erika Mustermann"), 4u);
  EXPECT_EQ(r::resolve_redmine_assignee_id(client, 7, "5"), 5u);
  EXPECT_EQ(r::resolve_redmine_assignee_id(client, 7, "Max Muster"), std::nullopt);
}

TEST(FakeRedmine, RefusesAWrongKeyWithAnEmpty401) {
  FakeRedmine redmine;
  EXPECT_THROW(ferrycat::redmine::whoami(client_of(redmine, "wrong")), platform::Error);
  // A single recorded request shows that the refused call did reach the server and was not sent
  // again.
  const auto requests = redmine.server().requests();
  ASSERT_EQ(requests.size(), 1u);
}

TEST(FakeRedmine, CreatesListsLoadsAndNotesIssues) {
  FakeRedmine redmine;
  const auto client = client_of(redmine);
  namespace r = ferrycat::redmine;
  ferrycat::PotentialIssue issue;
  issue.project_id = 7;
  issue.tracker_id = 1;
  issue.priority_id = 4;
  issue.category_id = 11;
  issue.custom_fields = {{3, "Kunde", "ACME"}};
  issue.assignee_id = 20;
  issue.watcher_ids = {4};
  issue.subject = "Subject";
  // The line ending has to survive the round trip through JSON; the stored description is compared
  // with it byte for byte below.
  issue.text = "Text\r\n";
  ASSERT_EQ(r::create_issue(client, issue), r::WriteOutcome::Ok);
  const auto created = redmine.issues();
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].id, 1u);
  EXPECT_EQ(created[0].subject, "Subject");
  EXPECT_EQ(created[0].description, "Text\r\n");
  EXPECT_EQ(created[0].category_id, 11u);
  // Watchers are checked in the request body that the fake keeps with the issue.
  EXPECT_EQ(nlohmann::json::parse(created[0].created_with)["watcher_user_ids"],
            nlohmann::json::array({4}));

  const auto found = r::get_redmine_issues(client, 7, 1, "Subject");
  ASSERT_THAT(ids_of(found), ElementsAre(1u));
  ASSERT_EQ(r::add_note_to_issue(client, 1, "Second"), r::WriteOutcome::Ok);
  const auto loaded = r::load_issue(client, 1);
  // The note wins over the description, because the issue now has a comment by the account that
  // belongs to the key.
  EXPECT_EQ(r::latest_comment_by_user_or_description(loaded, FakeRedmine::k_account_id), "Second");
  ASSERT_TRUE(loaded.custom_fields);
  EXPECT_EQ(loaded.custom_fields->at(0).value, std::vector<std::string>{"ACME"});
  // One journal for the note, and two writes in all: the create and the note. The search and the
  // load in between do not count as writes.
  EXPECT_EQ(redmine.issue(1)->journals.size(), 1u);
  EXPECT_EQ(redmine.writes().size(), 2u);
  EXPECT_THROW(r::load_issue(client, 2), platform::Error);
}

TEST(FakeRedmine, ListsByRedminesFilterRules) {
  FakeRedmine redmine;
  // The defaults describe an issue that the query below can select. Issues 4 to 7 each change one
  // property of issue 1 (status, author, tracker, project), so a filter that is ignored shows up
  // as one extra id.
  const auto add = [&](std::string subject,
                       std::uint64_t status,
                       std::uint64_t author = 3,
                       std::uint64_t tracker = 1,
                       std::uint64_t project = 7) {
    FakeIssue issue;
    issue.subject = std::move(subject);
    issue.status_id = status;
    issue.author_id = author;
    issue.tracker_id = tracker;
    issue.project_id = project;
    return redmine.add_issue(issue);
  };
  add("a", 1);          // 1
  add("a|b", 2);        // 2
  add("b", 3);          // 3
  add("a", 5);          // 4, closed
  add("a", 1, 4);       // 5, someone else's
  add("a", 1, 3, 9);    // 6, Inbox
  add("a", 1, 3, 1, 8); // 7, other project
  add("!a", 1);         // 8
  const auto client = client_of(redmine);
  // Project 7 and the author "Me" are fixed, so issues 7 and 5 must not appear in any result. A
  // leading "~" is this table's own mark for a substring match and is cut off before the request
  // is built. The subject must not be empty, since front() is read.
  const auto list = [&](std::string subject,
                        std::optional<std::uint64_t>
                            tracker,
                        const api::issues::IssueStatusFilter& status) {
    using Ids = api::issues::ListIssues::Ids;
    return ids_of(client.json_response_body_all_pages(api::issues::ListIssues::build({
        .project_id = Ids{7},
        .tracker_id = tracker ? std::optional(Ids{*tracker}) : std::nullopt,
        .status_id = status,
        .subject = {{subject.front() == '~' ? api::StringFieldFilter::Kind::SubStringMatch
                                            : api::StringFieldFilter::Kind::ExactMatch,
                     subject.front() == '~' ? subject.substr(1) : subject}},
        .author = {{api::issues::UserFilter::Kind::Me, {}}},
    })));
  };
  using Kind = api::issues::IssueStatusFilter::Kind;
  // Leaves out status 5, so issue 4 appears only in the case that asks for all statuses.
  const api::issues::IssueStatusFilter open3{Kind::TheseStatuses, {1, 2, 3}};
  struct Case {
    std::string subject;
    std::optional<std::uint64_t> tracker;
    api::issues::IssueStatusFilter status;
    std::vector<std::uint64_t> ids;
  };
  // "a|b" finds issues 1 and 3 but not issue 2, whose subject is literally "a|b". "~A|B" finds the
  // same issues as "~a": case is ignored and only the value before the bar is compared, so issue 3
  // with subject "b" stays out.
  const std::vector<Case> cases = {
      {"a", 1, open3, {1}},
      {"a", std::nullopt, open3, {6, 1}},
      {"a", 1, {Kind::All, {}}, {4, 1}},
      // Redmine splits at "|" and reads a leading "!" as an operator.
      {"a|b", 1, open3, {3, 1}},
      {"!a", 1, open3, {8, 3, 2}},
      {"~a", 1, open3, {8, 2, 1}},
      {"~A|B", 1, open3, {8, 2, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.subject);
    EXPECT_EQ(list(c.subject, c.tracker, c.status), c.ids);
  }
}

TEST(FakeRedmine, PagesByOffsetAndLimit) {
  FakeRedmine redmine;
  // More than one page of 100 but less than two, so the second page holds the remaining 30.
  for (int i = 0; i < 130; ++i) {
    FakeIssue issue;
    issue.subject = "same";
    redmine.add_issue(issue);
  }
  const auto found = ferrycat::redmine::get_redmine_issues(client_of(redmine), 7, 1, "same");
  ASSERT_EQ(found.size(), 130u);
  EXPECT_EQ(found.front().id, 130u);
  EXPECT_EQ(found.back().id, 1u);
  std::vector<std::string> pages;
  for (const auto& request : redmine.server().requests()) {
    if (request.path() == "/issues.json") {
      const std::string query(request.query().value_or(""));
      // Keeps the query from "offset=" to its end, so the comparison below needs offset and limit
      // to be the last parameters, in that order. Without an offset, substr throws and the test
      // fails.
      pages.push_back(query.substr(query.find("offset=")));
    }
  }
  EXPECT_THAT(pages, ElementsAre("offset=0&limit=100", "offset=100&limit=100"));
}

} // namespace
} // namespace ferry_test
