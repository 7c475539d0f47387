/*
 * Runs the issue loop against a live Redmine server whose address and key come from the test
 * support. The fixture looks up the account, the project "web" and the trackers "Bug" and "Inbox",
 * so the server must hold them before a test starts. Each test files issues and then reads them
 * back by search and load, judging by what the server stored. Nothing here deletes issues, so the
 * subjects under test carry a time stamp to keep runs apart.
 */
#include "platform/log/log.hpp"
#include "redmine_client/api/issues.hpp"
#include "src/issue_loop.hpp"
#include "src/redmine/create.hpp"
#include "src/redmine/notes.hpp"
#include "src/redmine/resolve.hpp"
#include "src/redmine/search.hpp"
#include "tests/support/real_redmine/real_redmine.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace ferrycat {
namespace {

namespace api = redmine_client::api;

api::Redmine real_redmine() {
  platform::http::ClientOptions options;
  options.timeout = std::chrono::seconds(30);
  return api::Redmine(platform::http::Client(options),
                      platform::url::Url::parse(ferry_test::real_redmine_url()),
                      ferry_test::real_redmine_key());
}

// Subjects that no earlier run of these tests used, so the seeded server need not be reset.
std::string fresh(std::string_view stem) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return fmt::format(
      "{} {}", stem, std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

class RealRedmineLoop : public ::testing::Test {
protected:
  RealRedmineLoop()
      : redmine(real_redmine()), user_id(redmine::whoami(redmine)),
        project(redmine::resolve_redmine_project_id(redmine, "web")),
        bug(redmine::resolve_redmine_tracker_id(redmine, "Bug")),
        inbox(redmine::resolve_redmine_tracker_id(redmine, "Inbox")) {}

  PotentialIssue potential(std::string subject, std::string text, bool in_inbox = false) const {
    return PotentialIssue{.project_id = project.id,
                          .tracker_is_inbox = in_inbox,
                          .tracker_id = in_inbox ? inbox : bug,
                          .user_id = user_id,
                          .subject = std::move(subject),
                          .text = std::move(text),
                          .priority_id = std::nullopt,
                          .category_id = std::nullopt,
                          .custom_fields = {},
                          .assignee_id = std::nullopt,
                          .watcher_ids = {},
                          .create_private_issue = false,
                          .create_if_missing = true};
  }

  // Names no tracker, so an issue is listed both before and after it moves to another one.
  std::vector<api::issues::Issue> listed(const std::string& subject) const {
    return redmine::get_redmine_issues(redmine, project.id, std::nullopt, subject);
  }

  std::size_t notes_on(std::uint64_t issue_id) const {
    const auto issue = redmine::load_issue(redmine, issue_id);
    std::size_t count = 0;
    // Missing journals count as none. The loop keeps the vector returned by value_or alive until
    // it ends.
    for (const auto& journal : issue.journals.value_or(std::vector<api::issues::Journal>{})) {
      // A journal entry may record just a change of fields, with notes absent or empty; such
      // entries are not counted.
      count += journal.notes && !journal.notes->empty() ? 1 : 0;
    }
    return count;
  }

  // Members are initialised in this order, not in that of the constructor's list: the log capture
  // is running before the first request, and redmine exists before the ids that are looked up
  // through it.
  platform::log::CaptureForTest log{"warn"};
  api::Redmine redmine;
  std::uint64_t user_id;
  redmine::ResolvedProject project;
  std::uint64_t bug;
  std::uint64_t inbox;
};

TEST_F(RealRedmineLoop, CreatesThenFindsItUpToDateThenAddsExactlyOneNote) {
  const std::string subject = fresh("Disk full");
  const auto first = potential(subject, "h2. Report\r\n\r\n* one\r\n* two\r\n");
  EXPECT_EQ(run_issue_loop(redmine, {first}, false), redmine::WriteOutcome::Ok);
  const auto created = listed(subject);
  ASSERT_EQ(created.size(), 1u);

  // Same text again: the loop must find its own issue, file no second one and add no note.
  EXPECT_EQ(run_issue_loop(redmine, {first}, false), redmine::WriteOutcome::Ok);
  EXPECT_EQ(listed(subject).size(), 1u);
  EXPECT_EQ(notes_on(created[0].id), 0u);

  // Only the last bullet changes. The first run adds a note, and the second finds that note as the
  // latest information and adds nothing, so the count stays at 1.
  const auto changed = potential(subject, "h2. Report\r\n\r\n* one\r\n* three\r\n");
  EXPECT_EQ(run_issue_loop(redmine, {changed}, false), redmine::WriteOutcome::Ok);
  EXPECT_EQ(run_issue_loop(redmine, {changed}, false), redmine::WriteOutcome::Ok);
  EXPECT_EQ(listed(subject).size(), 1u);
  EXPECT_EQ(notes_on(created[0].id), 1u);
  const auto reloaded = redmine::load_issue(redmine, created[0].id);
  EXPECT_TRUE(redmine::is_up_to_date(
      redmine::latest_comment_by_user_or_description(reloaded, user_id), changed.text));
}

TEST_F(RealRedmineLoop, FindsAnIssueMovedOutOfTheInbox) {
  const std::string subject = fresh("Moved");
  const auto in_inbox = potential(subject, "text", true);
  ASSERT_EQ(run_issue_loop(redmine, {in_inbox}, false), redmine::WriteOutcome::Ok);
  const auto created = listed(subject);
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].tracker.id, inbox);
  redmine.ignore_response_body(
      api::issues::UpdateIssue::build({.id = created[0].id, .set = {.tracker_id = bug}}));

  // The account's own move left a journal entry with empty notes, so the issue gets a note;
  // what counts is that no second issue appears in the Inbox.
  EXPECT_EQ(run_issue_loop(redmine, {in_inbox}, false), redmine::WriteOutcome::Ok);
  const auto after = listed(subject);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].id, created[0].id);
  EXPECT_EQ(after[0].tracker.id, bug);
}

TEST_F(RealRedmineLoop, ASubjectWithOperatorCharactersMatchesOnlyItself) {
  const std::string stem = fresh("x");
  const std::vector<std::string> odd = {"!" + stem + "|y", stem + "|y", "^" + stem, "=" + stem};
  // The stem and "y" are decoys: read as alternatives, "x 5|y" would also match the issues "x 5"
  // and "y".
  std::vector<std::string> subjects = {stem, "y"};
  subjects.insert(subjects.end(), odd.begin(), odd.end());
  for (const std::string& subject : subjects) {
    // Filed directly rather than through the loop, so the setup does not depend on the search
    // under test.
    PotentialIssue issue;
    issue.project_id = project.id;
    issue.tracker_id = bug;
    issue.subject = subject;
    issue.text = "d";
    ASSERT_EQ(redmine::create_issue(redmine, issue), redmine::WriteOutcome::Ok);
  }
  // The count is checked for the odd subjects alone, as each run files one more plain "y".
  for (const std::string& subject : odd) {
    SCOPED_TRACE(subject);
    const auto found = listed(subject);
    // Exactly one also rules out containment: "x 5|y" is part of "!x 5|y".
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].subject, subject);
  }
  // The loop finds them again instead of filing a second issue.
  EXPECT_EQ(run_issue_loop(redmine, {potential(odd[0], "d")}, false), redmine::WriteOutcome::Ok);
  EXPECT_EQ(listed(odd[0]).size(), 1u);
}

} // namespace
} // namespace ferrycat
