/*
 * Exercises the API client against a running Redmine server with seeded data. The helpers at the
 * top connect, look up ids by name and load or create issues, so the tests depend on seeded names
 * and not on fixed ids. The read tests cover account, projects, lists and memberships; the issue
 * tests cover paging, a full create, update and search cycle, and error statuses. Creating issues
 * changes the server, so tests that count or compare whole lists must stay on data nobody writes
 * to. Each test makes its own connection and shares no objects with the others.
 */
#include "platform/json/value.hpp"
#include "platform/log/log.hpp"
#include "redmine_client/api/enumerations.hpp"
#include "redmine_client/api/issue_categories.hpp"
#include "redmine_client/api/issue_statuses.hpp"
#include "redmine_client/api/issues.hpp"
#include "redmine_client/api/my_account.hpp"
#include "redmine_client/api/project_memberships.hpp"
#include "redmine_client/api/projects.hpp"
#include "redmine_client/api/redmine.hpp"
#include "redmine_client/api/trackers.hpp"
#include "redmine_client/api/users.hpp"
#include "tests/support/expect_error/expect_error.hpp"
#include "tests/support/real_redmine/real_redmine.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

// Against Debian's Redmine 5.0, seeded by scripts/redmine/seed.rb.
namespace redmine_client::api {
namespace {

using issues::CreateIssue;
using issues::GetIssue;
using issues::Issue;
using issues::IssueInclude;
using issues::ListIssues;
using issues::UpdateIssue;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// The user answer read down to its id, as the assignee lookup reads it.
struct UserId {
  // Works only because the reader passes over the other keys of the user answer, which this record
  // does not name.
  std::uint64_t id = 0;
  static constexpr auto json_record() {
    return platform::json::record("UserId", platform::json::field("id", &UserId::id));
  }
};

// Address and key come from the test support, so the tests hold no server details themselves.
Redmine connect() {
  using namespace std::chrono_literals;
  platform::http::ClientOptions options;
  options.timeout = 30s;
  return Redmine(platform::http::Client(options),
                 platform::url::Url::parse(ferry_test::real_redmine_url()),
                 ferry_test::real_redmine_key());
}

// Returns the id of the first item with that name. A miss records a test failure but does not stop
// the test, which then carries on with id 0; look for "nothing named" first when later requests
// fail as well.
template <class List, class Name> std::uint64_t id_named(const List& list, const Name& name) {
  for (const auto& item : list) {
    if (item.name == name) {
      return item.id;
    }
  }
  ADD_FAILURE() << "nothing named " << name;
  return 0;
}

// Keeps the order of the list, so comparing the result with a whole vector also checks the order
// in which the server sent the items.
template <class List> std::vector<std::string> names(const List& list) {
  std::vector<std::string> out;
  out.reserve(list.size());
  for (const auto& item : list) {
    out.push_back(item.name);
  }
  return out;
}

// Resolves an identifier such as "web" to the numeric id that the issue requests take. An unknown
// identifier does not give 0: the error answer surfaces as an exception.
std::uint64_t project_id(const Redmine& redmine, const std::string& identifier) {
  return redmine.json_response_body(projects::GetProject::build({.project_id_or_name = identifier}))
      .project.id;
}

// For issues of which the test needs nothing but the id, such as the child and the related issue
// below.
std::uint64_t create(const Redmine& redmine, const CreateIssue& request) {
  return redmine.json_response_body(request).issue.id;
}

// Fetches the issue afresh, so the checks see what the server stored and not what a create call
// returned. An empty `include` asks for no extra parts.
Issue load(const Redmine& redmine, std::uint64_t id, std::vector<IssueInclude> include) {
  return redmine.json_response_body(GetIssue::build({.id = id, .include = std::move(include)}))
      .issue;
}

TEST(RealRedmineReads, TheAccountWithItsKeyMasked) {
  const Redmine redmine = connect();
  const auto account = redmine.json_response_body(my_account::GetMyAccount{}).user;
  EXPECT_EQ(account.login, "admin");
  // The member must hold the usable key, while the pretty-printed form checked next must not
  // contain it. Both checks are needed: a key lost in reading would pass the second one alone.
  EXPECT_EQ(account.api_key, ferry_test::real_redmine_key());
  EXPECT_THAT(platform::debug::to_pretty_string(account),
              Not(HasSubstr(ferry_test::real_redmine_key())));
  // GetUser without an id addresses the user behind the key, hence the comparison with the
  // account's id. The template arguments replace the usual response type with the one that reads
  // just the id.
  const auto current = redmine.json_response_body<users::GetUser, users::UserWrapper<UserId>>(
      users::GetUser::build({}));
  EXPECT_EQ(current.user.id, account.id);
}

TEST(RealRedmineReads, AProjectWithEveryInclude) {
  const Redmine redmine = connect();
  using projects::ProjectInclude;
  // Addresses the project by identifier and asks for one include; the request further down uses
  // the numeric id and asks for all five.
  const auto custom_fields = redmine.json_response_body(projects::GetProject::build({
      .project_id_or_name = "web",
      .include = {{ProjectInclude::IssueCustomFields}},
  }));
  EXPECT_EQ(custom_fields.project.name, "Web");
  ASSERT_TRUE(custom_fields.project.issue_custom_fields);
  // An exact match, so a further issue custom field seeded into this project, or a different
  // order, fails here.
  EXPECT_EQ(names(*custom_fields.project.issue_custom_fields),
            (std::vector<std::string>{"Kunde", "Umgebung"}));
  // Trackers were not requested, so the member has to stay empty instead of becoming an empty
  // list.
  EXPECT_FALSE(custom_fields.project.trackers);

  const auto all = redmine.json_response_body(projects::GetProject::build({
      .project_id_or_name = std::to_string(custom_fields.project.id),
      .include = {{ProjectInclude::Trackers,
                   ProjectInclude::IssueCategories,
                   ProjectInclude::EnabledModules,
                   ProjectInclude::TimeEntryActivities,
                   ProjectInclude::IssueCustomFields}},
  }));
  ASSERT_TRUE(all.project.trackers);
  EXPECT_THAT(names(*all.project.trackers), Contains("Inbox"));
  ASSERT_TRUE(all.project.issue_categories);
  EXPECT_THAT(names(*all.project.issue_categories), Contains("Wartung"));
  // For modules and activities only the presence of the list counts; it may hold any entries, or
  // none.
  EXPECT_TRUE(all.project.enabled_modules);
  EXPECT_TRUE(all.project.time_entry_activities);
}

TEST(RealRedmineReads, TrackersStatusesPrioritiesAndCategories) {
  const Redmine redmine = connect();
  // Contains leaves room for other trackers on the server, such as "Bug", which the create test
  // uses.
  EXPECT_THAT(names(redmine.json_response_body(trackers::ListTrackers{}).trackers),
              Contains("Inbox"));
  const auto statuses =
      names(redmine.json_response_body(issue_statuses::ListIssueStatuses{}).issue_statuses);
  // The same three statuses serve as the filter of the search in the create test, so a rename in
  // the seed has to be followed in both places.
  for (const char* name : {"Neu", "Angebotsphase", "Umsetzungsphase"}) {
    EXPECT_THAT(statuses, Contains(name));
  }
  const auto priorities =
      redmine.json_response_body(enumerations::ListIssuePriorities{}).issue_priorities;
  // Exactly one priority may be the default; none or two would both fail.
  EXPECT_EQ(std::count_if(
                priorities.begin(), priorities.end(), [](const auto& p) { return p.is_default; }),
            1);
  const auto categories = redmine.json_response_body(issue_categories::ListIssueCategories::build(
      {.project_id_or_name = std::to_string(project_id(redmine, "web"))}));
  EXPECT_EQ(names(categories.issue_categories),
            (std::vector<std::string>{"Sicherheit", "Wartung"}));
}

TEST(RealRedmineReads, MembershipsOfUsersAndGroupsAndTheUsers) {
  const Redmine redmine = connect();
  // Follows the pages to the end, so the names are found wherever they stand in the list.
  const auto memberships =
      redmine.json_response_body_all_pages(project_memberships::ListProjectMemberships::build(
          {.project_id_or_name = std::to_string(project_id(redmine, "web"))}));
  std::set<std::string> users;
  std::set<std::string> groups;
  // Stays 0 if the user is not among the memberships; the check for the name below then fails as
  // well.
  std::uint64_t erika = 0;
  for (const auto& m : memberships) {
    if (m.user) {
      users.insert(m.user->name);
      if (m.user->name == "Erika Mustermann") {
        erika = m.user->id;
      }
    }
    if (m.group) {
      groups.insert(m.group->name);
    }
    // Holds for users and groups alike: a membership comes with at least one role.
    EXPECT_FALSE(m.roles.empty());
  }
  EXPECT_THAT(users, Contains("Erika Mustermann"));
  EXPECT_THAT(users, Contains("Max Muster"));
  EXPECT_THAT(groups, Contains("Ops"));
  const auto user = redmine.json_response_body<users::GetUser, users::UserWrapper<UserId>>(
      users::GetUser::build({.id = erika}));
  EXPECT_EQ(user.user.id, erika);
}

TEST(RealRedmineIssues, AnIssueListOverSeveralPages) {
  // The 120 issues "Paging 0" ... "Paging 119" are seeded into "paging", which no test writes to.
  const Redmine redmine = connect();
  // Resolved before the log capture starts, because this lookup is itself a call to the server and
  // would otherwise raise the count at the end to 3.
  const std::uint64_t paging = project_id(redmine, "paging");
  std::set<std::string> seeded;
  for (int i = 0; i < 120; ++i) {
    seeded.insert(fmt::format("Paging {}", i));
  }
  platform::log::CaptureForTest capture("debug");
  // The status filter is set to All so that the list does not depend on whether a seeded issue is
  // open or closed.
  const auto all = redmine.json_response_body_all_pages(ListIssues::build({
      .project_id = {{paging}},
      .status_id = {{issues::IssueStatusFilter::Kind::All, {}}},
  }));
  // Sets drop duplicates: if an issue came back on two pages, `ids` would hold fewer than 120
  // entries although `all` might still count 120. Comparing the subjects then shows that the right
  // issues arrived.
  std::set<std::uint64_t> ids;
  std::set<std::string> listed;
  for (const auto& issue : all) {
    ids.insert(issue.id);
    listed.insert(issue.subject.value_or(""));
  }
  EXPECT_EQ(all.size(), 120u);
  EXPECT_EQ(ids.size(), 120u);
  EXPECT_EQ(listed, seeded);
  std::size_t calls = 0;
  for (const auto& event : capture.events()) {
    // Counts requests by the client's log message, so rewording that message makes this count 0.
    calls += event.message == "Calling redmine" ? 1 : 0;
  }
  // Two requests carry all 120 issues, so a page has to hold at least 60 of them. A smaller page
  // size would need more calls and fail here.
  EXPECT_EQ(calls, 2u);
}

TEST(RealRedmineIssues, CreateWithEveryTargetFieldThenNoteAndFindIt) {
  const Redmine redmine = connect();
  // The custom fields are requested along with the project because their ids are looked up by name
  // further down.
  const auto project = redmine
                           .json_response_body(projects::GetProject::build({
                               .project_id_or_name = "web",
                               .include = {{projects::ProjectInclude::IssueCustomFields}},
                           }))
                           .project;
  const auto tracker_list = redmine.json_response_body(trackers::ListTrackers{}).trackers;
  const auto priority_list =
      redmine.json_response_body(enumerations::ListIssuePriorities{}).issue_priorities;
  const auto category_list = redmine
                                 .json_response_body(issue_categories::ListIssueCategories::build(
                                     {.project_id_or_name = std::to_string(project.id)}))
                                 .issue_categories;
  const auto memberships =
      redmine.json_response_body_all_pages(project_memberships::ListProjectMemberships::build(
          {.project_id_or_name = std::to_string(project.id)}));
  // Both ids come from the memberships, which ties assignee and watcher to people who belong to
  // the project.
  std::uint64_t erika = 0;
  std::uint64_t max = 0;
  for (const auto& m : memberships) {
    if (m.user && m.user->name == "Erika Mustermann") {
      erika = m.user->id;
    }
    if (m.user && m.user->name == "Max Muster") {
      max = m.user->id;
    }
  }
  const std::uint64_t kunde = id_named(*project.issue_custom_fields, "Kunde");
  const std::uint64_t umgebung = id_named(*project.issue_custom_fields, "Umgebung");
  const std::uint64_t tracker = id_named(tracker_list, "Bug");
  // Unique per run, so that the search below also holds against a server used before.
  const std::string subject = fmt::format("Disk full on web-01 ({})", std::random_device{}());
  // Line breaks in CRLF form and a non-ASCII letter, to show at the end that the text comes back
  // unchanged.
  const std::string description = "Erste Zeile\r\nZweite Zeile mit Umlaut ä";

  // An attachment rides along through an upload token.
  const auto upload = redmine.rest(Method::Post,
                                   "uploads.json",
                                   QueryParams{{{"filename", "report.txt"}}},
                                   platform::http::Body{"application/octet-stream", "report"});
  // The token stands under "upload" and then "token" in the answer. It links the stored file to
  // the issue created next, so the upload has to come first.
  const std::string token = platform::json::parse(upload.body)["upload"]["token"];

  // Designated initializers have to follow the declaration order of the request's fields, so a new
  // one cannot simply go at the end. One custom field is given with its name and the other
  // without.
  const Issue created =
      redmine
          .json_response_body(CreateIssue::build({
              .project_id = project.id,
              .tracker_id = tracker,
              .priority_id = priority_list.back().id,
              .subject = subject,
              .description = description,
              .category_id = id_named(category_list, "Wartung"),
              .assigned_to_id = erika,
              .custom_fields = {{{kunde, "Kunde", "ACME"}, {umgebung, std::nullopt, "staging"}}},
              .watcher_user_ids = {{max}},
              .is_private = true,
              .uploads = {{{token, "report.txt", "Bericht", "text/plain"}}},
          }))
          .issue;
  const std::uint64_t id = created.id;
  // The parent's priority is derived from its child below, so it is checked here.
  EXPECT_EQ(created.priority.id, priority_list.back().id);
  // A child and a related issue (a relation to its own child is refused), so that every nested
  // record comes back once.
  const std::uint64_t child = create(
      redmine,
      CreateIssue::build({.project_id = project.id, .subject = "Kind", .parent_issue_id = id}));
  const std::uint64_t related =
      create(redmine, CreateIssue::build({.project_id = project.id, .subject = "Verwandt"}));
  // Sent as hand-written JSON through rest(). The doubled braces are fmt's escape for single ones:
  // with `related` equal to 7 the body reads
  // {"relation":{"issue_to_id":7,"relation_type":"relates"}}.
  redmine.rest(Method::Post,
               fmt::format("issues/{}/relations.json", id),
               {},
               platform::http::Body{
                   "application/json",
                   fmt::format(R"({{"relation":{{"issue_to_id":{},"relation_type":"relates"}}}})",
                               related)});

  const std::string note = "Neuer Stand\r\nnoch eine Zeile";
  // Sets nothing but the note, so the checks below also show that an update leaves subject,
  // assignee and the other fields as they were.
  redmine.ignore_response_body(UpdateIssue::build({.id = id, .notes = note}));

  // Loaded only now, after child, relation and note exist; an earlier load would miss them.
  const Issue issue = load(redmine,
                           id,
                           {IssueInclude::Children,
                            IssueInclude::Attachments,
                            IssueInclude::Relations,
                            IssueInclude::Changesets,
                            IssueInclude::Journals,
                            IssueInclude::Watchers,
                            IssueInclude::AllowedStatuses});
  EXPECT_EQ(issue.subject, subject);
  EXPECT_EQ(issue.is_private, true);
  EXPECT_EQ(issue.tracker.id, tracker);
  ASSERT_TRUE(issue.category);
  EXPECT_EQ(issue.category->name, "Wartung");
  ASSERT_TRUE(issue.assigned_to);
  EXPECT_EQ(issue.assigned_to->id, erika);
  ASSERT_TRUE(issue.watchers);
  // Checked by membership and not by size, since the list may name watchers other than the one
  // requested.
  std::set<std::uint64_t> watchers;
  for (const auto& w : *issue.watchers) {
    watchers.insert(w.id);
  }
  EXPECT_TRUE(watchers.contains(max));
  ASSERT_TRUE(issue.custom_fields);
  for (const auto& field : *issue.custom_fields) {
    if (field.id == kunde) {
      EXPECT_EQ(field.value, (std::vector<std::string>{"ACME"}));
      EXPECT_FALSE(field.multiple);
    } else if (field.id == umgebung) {
      // The value was sent as the single string "staging" and comes back as a list of one, as it
      // does for the field that takes one value.
      EXPECT_EQ(field.value, (std::vector<std::string>{"staging"}));
      EXPECT_EQ(field.multiple, true);
    }
  }
  ASSERT_TRUE(issue.attachments);
  ASSERT_EQ(issue.attachments->size(), 1u);
  EXPECT_EQ(issue.attachments->at(0).filename, "report.txt");
  ASSERT_TRUE(issue.children);
  EXPECT_EQ(issue.children->at(0).id, child);
  ASSERT_TRUE(issue.relations);
  EXPECT_EQ(issue.relations->at(0).relation_type, issue_relations::IssueRelationType::Relates);
  ASSERT_TRUE(issue.journals);
  // Searches from the end for the newest entry that has a note, since a journal entry may record
  // changes without one. The ASSERT that follows protects the dereference when no entry has a
  // note.
  const auto latest = std::find_if(issue.journals->rbegin(),
                                   issue.journals->rend(),
                                   [](const auto& j) { return j.notes.has_value(); });
  ASSERT_NE(latest, issue.journals->rend());
  EXPECT_EQ(latest->notes, note);
  // The note is credited to the account whose key made the request.
  EXPECT_EQ(latest->user.name, "Redmine Admin");

  // The issue pipeline's search finds exactly this issue.
  const auto statuses =
      redmine.json_response_body(issue_statuses::ListIssueStatuses{}).issue_statuses;
  // The create request set no status, so the issue is found only if the server's default for its
  // tracker is one of these three. The child and the related issue have other subjects and drop
  // out through the exact match.
  const auto found = redmine.json_response_body_all_pages(ListIssues::build({
      .project_id = {{project.id}},
      .tracker_id = {{tracker}},
      .status_id = {{issues::IssueStatusFilter::Kind::TheseStatuses,
                     {id_named(statuses, "Neu"),
                      id_named(statuses, "Angebotsphase"),
                      id_named(statuses, "Umsetzungsphase")}}},
      .subject = {{StringFieldFilter::Kind::ExactMatch, subject}},
      .author = {{issues::UserFilter::Kind::Me, {}}},
  }));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].id, id);
  // Compares the text from the search result with the one sent, line breaks and umlaut included.
  EXPECT_EQ(found[0].description, description);
}

TEST(RealRedmineIssues, ErrorAnswersOfTheServer) {
  const Redmine redmine = connect();
  struct Case {
    const char* name;
    std::function<void()> call;
    int status;
  };
  // The lambdas capture `redmine` by reference and run within this test, while it is still alive.
  const Case cases[] = {
      {"missing issue", [&] { load(redmine, 999999, {}); }, 404},
      {"missing project",
       [&] {
         // The slash is encoded into the one path segment, so the server looks for a project of
         // that name and not for another path.
         redmine.json_response_body(
             projects::GetProject::build({.project_id_or_name = "no/such project"}));
       },
       404},
      {"invalid issue",
       [&] {
         // Leaves out the subject, which build() accepts, so the refusal comes from the server.
         // The project lookup runs inside the same call; if it failed, its status would be
         // compared with 422.
         redmine.json_response_body(CreateIssue::build({.project_id = project_id(redmine, "web")}));
       },
       422},
  };
  for (const auto& c : cases) {
    // Adds the case name to failures, which would otherwise all point at the same lines of the
    // loop.
    SCOPED_TRACE(c.name);
    if (const auto e = ferry_test::caught<Error>([&] { c.call(); })) {
      EXPECT_EQ(e->kind(), Error::Kind::HttpErrorResponse);
      EXPECT_EQ(e->status(), c.status);
    }
  }
  // Same server, but a key it does not know; the account request needs a valid one and is answered
  // with 401.
  const Redmine wrong_key(platform::http::Client(), redmine.redmine_url(), "not-the-key");
  if (const auto e = ferry_test::caught<Error>(
          [&] { wrong_key.json_response_body(my_account::GetMyAccount{}); })) {
    EXPECT_EQ(e->status(), 401);
  }
}

} // namespace
} // namespace redmine_client::api
