/*
 * Checks the name lookups against a FakeServer with fixed JSON answers. A shared table drives the
 * five list lookups through the same matching rules, and separate tests cover the account, the
 * project, the custom field request and the assignee. The assignee tests also look at which
 * addresses were requested, because the choice between user request and membership list is part of
 * the behaviour. The last test reads the small user record straight from JSON text, without a
 * server.
 */
#include "platform/json/json.hpp"
#include "platform/log/log.hpp"
#include "redmine_client/lib/error.hpp"
#include "src/redmine/lookup_error.hpp"
#include "src/redmine/resolve.hpp"
#include "src/redmine/testing.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ferrycat::redmine {
namespace {

using namespace ferry_test::redmine;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Describes one lookup in a form common to all five, so that a single loop can test them. The path
// is where the answer is served, and not_found is the exact error text expected from that lookup.
struct NameLookupCase {
  const char* label;
  const char* path;
  const char* answer;
  std::function<std::uint64_t(const redmine_client::api::Redmine&, std::string_view)> lookup;
  const char* not_found;
};

TEST(ResolveByName, FirstExactMatchWinsAndMissingNamesGiveTheFixedText) {
  // Each answer lists some other name with id 1, then "Wanted" with id 4 and again with id 9.
  // Expecting 4 therefore rules out both taking the first entry blindly and letting a later
  // duplicate win.
  const std::vector<NameLookupCase> cases = {
      {"tracker",
       "/trackers.json",
       R"({"trackers":[{"id":1,"name":"Bug","default_status":{"id":1,"name":"Neu"},)"
       R"("enabled_standard_fields":[]},{"id":4,"name":"Wanted","default_status":{"id":1,)"
       R"("name":"Neu"},"enabled_standard_fields":[]},{"id":9,"name":"Wanted",)"
       R"("default_status":{"id":1,"name":"Neu"},"enabled_standard_fields":[]}]})",
       resolve_redmine_tracker_id,
       "Tracker not found in list"},
      {"priority",
       "/enumerations/issue_priorities.json",
       R"({"issue_priorities":[{"id":1,"name":"Niedrig","is_default":false,"active":true},)"
       R"({"id":4,"name":"Wanted","is_default":true,"active":true},)"
       R"({"id":9,"name":"Wanted","is_default":false,"active":true}]})",
       resolve_redmine_priority_id,
       "Issue priority not found in list"},
      {"status",
       "/issue_statuses.json",
       R"({"issue_statuses":[{"id":1,"name":"Neu","is_closed":false},)"
       R"({"id":4,"name":"Wanted","is_closed":false},{"id":9,"name":"Wanted","is_closed":true}]})",
       resolve_redmine_issue_status_id,
       "issue status not found in list"},
      {"category",
       "/projects/7/issue_categories.json",
       R"({"issue_categories":[{"id":1,"name":"Wartung","project":{"id":7,"name":"Web"}},)"
       R"({"id":4,"name":"Wanted","project":{"id":7,"name":"Web"}},)"
       R"({"id":9,"name":"Wanted","project":{"id":7,"name":"Web"}}]})",
       [](const auto& redmine, std::string_view name) {
         // This lookup also needs a project, so the lambda fixes it to 7, the number in the path
         // above.
         return resolve_redmine_issue_category_id(redmine, 7, name);
       },
       "Issue category not found in list"},
      {"custom field",
       "/projects/7.json",
       R"({"project":{"id":7,"name":"Web","identifier":"web","status":1,)"
       R"("created_on":"2024-01-01T00:00:00Z","updated_on":"2024-01-01T00:00:00Z",)"
       R"("issue_custom_fields":[{"id":1,"name":"Kunde"},{"id":4,"name":"Wanted"},)"
       R"({"id":9,"name":"Wanted"}]}})",
       [](const auto& redmine, std::string_view name) {
         return resolve_redmine_custom_field_id(redmine, 7, name);
       },
       "Custom field not found in list"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    FakeServer server;
    // A standing route is used rather than a queued reply because the same path is requested four
    // times, once for "Wanted" and once for each missing name.
    server.route("GET", c.path, [&](const auto&) { return Reply::json(200, c.answer); });
    const auto redmine = redmine_at(server);
    EXPECT_EQ(c.lookup(redmine, "Wanted"), 4u);
    // The three differ from the listed name by case, by a trailing space and altogether, so
    // neither folding case nor trimming may creep into the comparison.
    for (const char* missing : {"wanted", "Wanted ", "Sonstiges"}) {
      SCOPED_TRACE(missing);
      if (const auto error = ferry_test::caught<LookupError>([&] { c.lookup(redmine, missing); })) {
        EXPECT_EQ(error->display(), c.not_found);
        // The debug form is the same text in double quotes, while the display form above is bare.
        EXPECT_EQ(error->debug(), fmt::format("\"{}\"", c.not_found));
      }
    }
  }
}

TEST(ResolveByName, CustomFieldLookupAsksForTheProjectsFieldsAndToleratesNone) {
  FakeServer server;
  // The answer has no issue_custom_fields key at all, which is different from an empty list. The
  // lookup must still end in LookupError and not read a missing list.
  server.enqueue("GET",
                 "/projects/7.json",
                 Reply::json(200,
                             R"({"project":{"id":7,"name":"Web","identifier":"web",)"
                             R"("status":1,"created_on":"2024-01-01T00:00:00Z",)"
                             R"("updated_on":"2024-01-01T00:00:00Z"}})"));
  const auto redmine = redmine_at(server);
  FERRY_EXPECT_THROW_MSG(resolve_redmine_custom_field_id(redmine, 7, "Kunde"),
                         LookupError,
                         "Custom field not found in list");
  // The fake answer does not depend on the query, so a request without the include would pass
  // unnoticed if the target were not compared.
  EXPECT_EQ(server.requests().at(0).target, "/projects/7.json?include=issue_custom_fields");
}

TEST(ResolveAccountAndProject, ReadTheirIdsAndClientErrorsPassUnchanged) {
  FakeServer server;
  server.enqueue("GET",
                 "/my/account.json",
                 Reply::json(200,
                             R"({"user":{"id":12,"login":"bot","admin":false,)"
                             R"("firstname":"B","lastname":"Ot","created_on":)"
                             R"("2024-01-01T00:00:00Z","last_login_on":null,)"
                             R"("api_key":"k"}})"));
  server.enqueue("GET",
                 "/projects/web.json",
                 Reply::json(200,
                             R"({"project":{"id":7,"name":"Web","identifier":"web",)"
                             R"("status":1,"created_on":"2024-01-01T00:00:00Z",)"
                             R"("updated_on":"2024-01-01T00:00:00Z"}})"));
  const auto redmine = redmine_at(server);
  // The id sits inside the "user" object of the answer.
  EXPECT_EQ(whoami(redmine), 12u);
  const ResolvedProject project = resolve_redmine_project_id(redmine, "web");
  EXPECT_EQ(project.id, 7u);
  EXPECT_EQ(project.name, "Web");
  // No reply is queued for this project, and the fake server's 404 must arrive as the client's own
  // error type, not as a LookupError.
  EXPECT_EQ(ferry_test::debug_of<redmine_client::Error>(
                [&] { resolve_redmine_project_id(redmine, "gone"); }),
            "HttpErrorResponse(404)");
}

// Memberships: a user "Erika" (3), a user whose display name is "5" (8), the group "Ops" (20),
// a second user "Erika" (4).
void serve_memberships(FakeServer& server) {
  // Doubled braces are literal braces for fmt; the two single pairs take the membership id and the
  // user or group text. Membership ids differ from the ids wanted: "Ops" is membership 3 but group
  // 20, so returning the wrong one would show.
  const auto member = [](int id, const char* who) {
    return fmt::format(R"({{"id":{},"project":{{"id":7,"name":"Web"}},{},"roles":[]}})", id, who);
  };
  const std::string answer = page_json("memberships",
                                       {member(1, R"("user":{"id":3,"name":"Erika"})"),
                                        member(2, R"("user":{"id":8,"name":"5"})"),
                                        member(3, R"("group":{"id":20,"name":"Ops"})"),
                                        member(4, R"("user":{"id":4,"name":"Erika"})")});
  // The answer is captured by value because the route is used after this function has returned.
  server.route("GET", "/projects/7/memberships.json", [answer](const auto&) {
    return Reply::json(200, answer);
  });
}

TEST(ResolveAssignee, NamesMatchMembersAndGroupsInServerOrder) {
  // "Erika" is listed with ids 3 and 4, and the earlier one wins. The last name is 2 to the power
  // of 64, one more than an id can hold, so it is looked up as a name too.
  const std::vector<std::pair<std::string, std::optional<std::uint64_t>>> cases = {
      {"Erika", 3},
      {"Ops", 20},
      {"erika", std::nullopt},
      {"Nobody", std::nullopt},
      // Texts that are no user id are names; none of these is a member.
      {"-5", std::nullopt},
      {"1 2", std::nullopt},
      {"", std::nullopt},
      {"18446744073709551616", std::nullopt}};
  for (const auto& [name, expected] : cases) {
    SCOPED_TRACE(name);
    FakeServer server;
    serve_memberships(server);
    EXPECT_EQ(resolve_redmine_assignee_id(redmine_at(server), 7, name), expected);
    EXPECT_EQ(requests_to(server, "/projects/7/memberships.json").size(), 1u);
    // A reading that dropped the sign of "-5" would ask for user 5, which this check would reveal.
    EXPECT_TRUE(requests_to(server, "/users/5.json").empty());
  }
}

TEST(ResolveAssignee, DecimalNamesAreUserIdsEvenForNonMembers) {
  for (const char* name : {"5", "+5"}) {
    SCOPED_TRACE(name);
    FakeServer server;
    serve_memberships(server);
    // The user has just three fields here, which is enough because the lookup reads no more than
    // the id.
    server.enqueue("GET",
                   "/users/5.json",
                   Reply::json(200, R"({"user":{"id":5,"login":"x","firstname":"X"}})"));
    // The membership list has a user with id 8 whose display name is "5". Getting 5 and not 8
    // shows that the id reading comes first, and "+5" must lead to the same address without its
    // plus.
    EXPECT_EQ(resolve_redmine_assignee_id(redmine_at(server), 7, name), 5u);
    EXPECT_TRUE(requests_to(server, "/projects/7/memberships.json").empty());
  }
}

TEST(ResolveAssignee, AFailedUserLookupIsLoggedAndGivesNothing) {
  platform::log::CaptureForTest log("info");
  FakeServer server;
  serve_memberships(server);
  server.enqueue("GET", "/users/5.json", Reply::empty(404));
  // The member called "5" would match if the lookup fell back to names, so an empty result
  // together with no membership request proves that it stops here.
  EXPECT_EQ(resolve_redmine_assignee_id(redmine_at(server), 7, "5"), std::nullopt);
  EXPECT_TRUE(requests_to(server, "/projects/7/memberships.json").empty());
  const auto events = log.events();
  // A fatal check, since calling back() on an empty list is undefined. The last event is the one
  // compared, which leaves room for earlier ones.
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().target, "ferrycat::redmine");
  // The error is logged in its pretty form, spread over several lines, unlike the compact
  // "HttpErrorResponse(404)".
  EXPECT_EQ(events.back().message,
            "Error when trying to resolve assignee: HttpErrorResponse(\n    404,\n)");
}

TEST(UserIdOnly, ReadsTheIdAndRefusesWhatIsNotOne) {
  EXPECT_EQ(platform::json::read_text<UserIdOnly>(R"({"login":"x","id":5,"mail":null})").id, 5u);
  // A record can also be read from an array, with values taken by position.
  EXPECT_EQ(platform::json::read_text<UserIdOnly>("[6]").id, 6u);
  // A repeated id is refused instead of letting one value win, and a missing one is an error even
  // though the member has 0 as its default.
  const std::vector<std::pair<const char*, const char*>> failures = {
      {R"({"id":1,"id":2})", "duplicate field `id`"},
      {R"({"login":"x"})", "missing field `id`"},
      {"[]", "invalid length 0, expected struct UserIdOnly with 1 element"},
      {"5", "expected struct UserIdOnly"},
  };
  for (const auto& [text, message] : failures) {
    SCOPED_TRACE(text);
    // The init-capture gives the lambda a plain reference to the structured binding.
    if (const auto error = ferry_test::caught<platform::json::Error>(
            [&text = text] { platform::json::read_text<UserIdOnly>(text); })) {
      EXPECT_THAT(error->display(), HasSubstr(message));
    }
  }
}

} // namespace
} // namespace ferrycat::redmine
