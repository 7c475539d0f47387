/*
 * Checks what the request builders produce, without sending anything. Each test fills a Fields
 * struct with designated initializers, passes it to a static build(), and compares the endpoint,
 * parameters, method or body of the result with literal text. Parameters and bodies are compared
 * as ordered sequences, so a change of order fails a test even where the content is the same.
 * Failure cases run build(), and in one test body() too, inside a lambda whose exception
 * ferry_test::caught hands back.
 */
#include "redmine_client/api/issue_categories.hpp"
#include "redmine_client/api/issues.hpp"
#include "redmine_client/api/project_memberships.hpp"
#include "redmine_client/api/projects.hpp"
#include "redmine_client/api/users.hpp"
#include "redmine_client/tests/support.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace redmine_client::api {
namespace {

using custom_fields::CustomField;
using issues::ClearableIssueField;
using issues::CreateIssue;
using issues::GetIssue;
using issues::ListIssues;
using issues::UpdateIssue;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Gives the body bytes of a request after checking that there is a body and that it is JSON. An
// absent body is recorded as a failure and becomes an empty text, so the caller's comparison fails
// as well.
std::string body_of(const Endpoint& endpoint) {
  auto body = endpoint.body();
  EXPECT_TRUE(body);
  // EXPECT_TRUE only records the failure and goes on, so this check keeps the empty optional from
  // being dereferenced. ASSERT_TRUE would not compile here, as it returns without a value.
  if (!body) {
    return {};
  }
  EXPECT_EQ(body->media_type, "application/json");
  return body->bytes;
}

TEST(IssueList, ParameterOrder) {
  const auto search = ListIssues::build({
      .project_id = {{7}},
      .tracker_id = {{2}},
      .status_id = {{issues::IssueStatusFilter::Kind::TheseStatuses, {1, 2, 3}}},
      .subject = {{StringFieldFilter::Kind::ExactMatch, "Disk full"}},
      .author = {{issues::UserFilter::Kind::Me, {}}},
  });
  // The status ids 1, 2 and 3 are joined into one value, "1|2|3", not sent as three parameters,
  // and the author filter goes out under the name author_id.
  EXPECT_EQ(search.parameters().params,
            (Pairs{{"project_id", "7"},
                   {"tracker_id", "2"},
                   {"status_id", "1|2|3"},
                   {"subject", "Disk full"},
                   {"author_id", "me"}}));

  // Covers values that are set but look empty: an empty id list and a false flag. Both must still
  // be sent, because only an unset field is left out.
  const auto late = ListIssues::build({
      .project_id = ListIssues::Ids{},
      .watcher_id = {{4}},
      .custom_field_filters = {{{3, {StringFieldFilter::Kind::SubStringMatch, "a"}},
                                {1, {StringFieldFilter::Kind::ExactMatch, "b"}}}},
      .fixed_version_status = issues::FixedVersionStatusFilter::Open,
      .is_private = false,
  });
  // The order is fixed by the request, not by the initializer: watcher_id is set second but comes
  // last. Custom field filters keep their list order, so cf_3 stays before cf_1 and nothing is
  // sorted by id.
  EXPECT_EQ(late.parameters().params,
            (Pairs{{"project_id", ""},
                   {"cf_3", "~a"},
                   {"cf_1", "b"},
                   {"fixed_version.status", "open"},
                   {"is_private", "false"},
                   {"watcher_id", "4"}}));
  // Redmine reads its own comma lists for issue ids; other id lists are "|"-joined values.
  EXPECT_EQ(ListIssues::build({.issue_id = {{1, 2}}, .tracker_id = {{3, 4}}}).parameters().params,
            (Pairs{{"issue_id", "1,2"}, {"tracker_id", "3|4"}}));
  EXPECT_TRUE(ListIssues::build({}).parameters().params.empty());
  EXPECT_EQ(late.endpoint(), "issues.json");
  EXPECT_EQ(late.response_wrapper_key(), "issues");
}

TEST(GetIssueRequest, PathIncludeAndMissingId) {
  // The id goes into the path and the include list into the query, so the parameters hold one
  // pair.
  const auto get = GetIssue::build({.id = 42, .include = {{issues::IssueInclude::Journals}}});
  EXPECT_EQ(get.endpoint(), "issues/42.json");
  EXPECT_EQ(get.parameters().params, (Pairs{{"include", "journals"}}));
  EXPECT_FALSE(get.body());

  auto error = ferry_test::caught<issues::GetIssueBuilderError>([] { GetIssue::build({}); });
  // The lines below dereference the result, so a missing exception has to end the test here.
  ASSERT_TRUE(error);
  EXPECT_EQ(error->display(), "`id` must be initialized");
  // The debug text names the error variant and its argument, while the display text is the
  // sentence for readers.
  EXPECT_EQ(error->debug(), R"(UninitializedField("id"))");
}

TEST(CreateIssueRequest, BodyKeysInFieldOrder) {
  // An unset field leaves no key behind, so the smallest body holds project_id alone.
  EXPECT_EQ(body_of(CreateIssue::build({.project_id = 5})), R"({"issue":{"project_id":5}})");

  const auto full = CreateIssue::build({
      .project_id = 5,
      .tracker_id = 1,
      .priority_id = 3,
      .subject = "Disk full",
      .description = "Zeile 1\r\n\"zitiert\" ü",
      .category_id = 2,
      .assigned_to_id = 6,
      .custom_fields = {{CustomField{1, std::nullopt, "ACME"}, CustomField{2, "Umgebung", "test"}}},
      .watcher_user_ids = {{3, 4}},
      .is_private = true,
      .estimated_hours = 2.0,
      .start_date = Date{2024, 3, 5},
      .uploads = {{{"t", "a.txt", std::nullopt, "text/plain"}}},
  });
  // Line breaks and quotes are escaped, while the non-ASCII letter stays as it is. An absent
  // custom field name is written as null, but an absent upload description drops its key. The
  // hours keep their fraction as 2.0, unlike the number filters, which would write "2".
  EXPECT_EQ(
      body_of(full),
      R"({"issue":{"project_id":5,"tracker_id":1,"priority_id":3,"subject":"Disk full",)"
      R"("description":"Zeile 1\r\n\"zitiert\" ü","category_id":2,"assigned_to_id":6,)"
      R"("custom_fields":[{"id":1,"name":null,"value":"ACME"},{"id":2,"name":"Umgebung","value":"test"}],)"
      R"("watcher_user_ids":[3,4],"is_private":true,"estimated_hours":2.0,)"
      R"("start_date":"2024-03-05","uploads":[{"token":"t","filename":"a.txt","content_type":"text/plain"}]}})");
  EXPECT_EQ(full.endpoint(), "issues.json");
  EXPECT_EQ(full.method(), Method::Post);

  // A list that is set but empty is written as [], which keeps it distinct from a list that was
  // not set.
  EXPECT_EQ(body_of(CreateIssue::build({
                .project_id = 5,
                .custom_fields = std::vector<CustomField>{},
                .watcher_user_ids = std::vector<std::uint64_t>{},
            })),
            R"({"issue":{"project_id":5,"custom_fields":[],"watcher_user_ids":[]}})");

  // A subject alone is not enough: project_id is the field whose absence is reported.
  auto error = ferry_test::caught<issues::CreateIssueBuilderError>(
      [] { CreateIssue::build({.subject = "x"}); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->display(), "`project_id` must be initialized");
}

TEST(CreateIssueRequest, UnwritableValuesAreJsonErrors) {
  // The first value holds the byte 0xFF, which cannot occur in UTF-8, and the second a 29 February
  // in 2023, which is not a leap year. Neither can be written as JSON text.
  for (const auto& fields : {CreateIssue::Fields{.project_id = 1, .subject = "\xff"},
                             CreateIssue::Fields{.project_id = 1, .due_date = Date{2023, 2, 29}}}) {
    // The lambda covers both build() and body(), so the test fixes the kind of error but not which
    // of the two calls raises it.
    auto error = ferry_test::caught<Error>([&] { CreateIssue::build(fields).body(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), Error::Kind::JsonError);
  }
}

TEST(UpdateIssueRequest, BodyKeysInAscendingOrderAndClearedFields) {
  const auto note = UpdateIssue::build({.id = 12, .notes = "Neuer Stand"});
  EXPECT_EQ(note.endpoint(), "issues/12.json");
  EXPECT_EQ(note.method(), Method::Put);
  // The id appears in the path only and is not repeated in the body.
  EXPECT_EQ(body_of(note), R"({"issue":{"notes":"Neuer Stand"}})");

  const auto update = UpdateIssue::build({
      .id = 12,
      .set =
          {
              .description = "d",
              .category_id = 4,
              .custom_fields = {{CustomField{1, std::nullopt, "x"}}},
              .watcher_user_ids = {{1}},
              .uploads = {{{"t", "a.txt", "d", "text/plain"}}},
          },
      .notes = "n",
      .clear = {{ClearableIssueField::AssignedTo, ClearableIssueField::DueDate}},
  });
  // Keys are sorted by name here, also inside each upload, where content_type comes first and
  // token last; the create body keeps field order instead. Clearing depends on the field: the
  // assignee becomes an empty text and the due date null.
  EXPECT_EQ(
      body_of(update),
      R"({"issue":{"assigned_to_id":"","category_id":4,)"
      R"("custom_fields":[{"id":1,"name":null,"value":"x"}],"description":"d","due_date":null,)"
      R"("notes":"n","uploads":[{"content_type":"text/plain","description":"d","filename":"a.txt","token":"t"}],)"
      R"("watcher_user_ids":[1]}})");
}

TEST(UpdateIssueRequest, BuilderChecks) {
  // Two fields are both set and cleared, and the id is missing too, so three errors compete.
  // DueDate stands first in the clear list and therefore decides the message, although category_id
  // is set before it.
  auto conflict = ferry_test::caught<issues::UpdateIssueBuilderError>([] {
    UpdateIssue::build({
        .set = {.category_id = 3, .due_date = Date{2024, 1, 1}},
        .clear = {{ClearableIssueField::DueDate, ClearableIssueField::Category}},
    });
  });
  ASSERT_TRUE(conflict);
  // The first conflicting entry in list order, reported before the missing id.
  EXPECT_EQ(conflict->display(), "due_date can not be both set and cleared");
  EXPECT_EQ(conflict->debug(), R"(ValidationError("due_date can not be both set and cleared"))");

  // Setting one field and clearing another is no conflict; only the same field in both places is
  // refused.
  EXPECT_NO_THROW(UpdateIssue::build({
      .id = 1,
      .set = {.category_id = 3},
      .clear = {{ClearableIssueField::DueDate}},
  }));
  auto no_id = ferry_test::caught<issues::UpdateIssueBuilderError>(
      [] { UpdateIssue::build({.notes = "n"}); });
  ASSERT_TRUE(no_id);
  EXPECT_EQ(no_id->display(), "`id` must be initialized");

  // The fields are reusable: build copies, and later changes do not reach earlier requests.
  UpdateIssue::Fields fields{.id = 1, .notes = "first"};
  const auto first = UpdateIssue::build(fields);
  fields.notes = "second";
  // The first request is read only after the notes were changed, so it would show "second" if it
  // still referred to the caller's fields.
  EXPECT_EQ(body_of(first), R"({"issue":{"notes":"first"}})");
  EXPECT_EQ(body_of(UpdateIssue::build(fields)), R"({"issue":{"notes":"second"}})");
}

TEST(LookupRequests, PathsAndParameters) {
  const auto project = projects::GetProject::build({
      .project_id_or_name = "web-shop",
      .include = {{projects::ProjectInclude::IssueCustomFields}},
  });
  EXPECT_EQ(project.endpoint(), "projects/web-shop.json");
  EXPECT_EQ(project.parameters().params, (Pairs{{"include", "issue_custom_fields"}}));
  // Reserved characters must be percent-encoded, or the slash would start a new path segment and
  // the question mark a query. The space becomes %20, not a plus sign.
  EXPECT_EQ(projects::GetProject::build({.project_id_or_name = "a/b?c #%"}).endpoint(),
            "projects/a%2Fb%3Fc%20%23%25.json");

  EXPECT_EQ(users::GetUser::build({.id = 42}).endpoint(), "users/42.json");
  // A missing user id is no error, unlike a missing issue id: it selects the current user's path.
  EXPECT_EQ(users::GetUser::build({}).endpoint(), "users/current.json");
  EXPECT_TRUE(users::GetUser::build({}).parameters().params.empty());

  // The project field is a text that takes an id or an identifier, so a numeric id is passed as
  // "7".
  const auto memberships =
      project_memberships::ListProjectMemberships::build({.project_id_or_name = "7"});
  EXPECT_EQ(memberships.endpoint(), "projects/7/memberships.json");
  EXPECT_TRUE(memberships.parameters().params.empty());
  EXPECT_EQ(issue_categories::ListIssueCategories::build({.project_id_or_name = "7"}).endpoint(),
            "projects/7/issue_categories.json");
}

TEST(LookupRequests, MissingProjectIsNamed) {
  auto categories = ferry_test::caught<issue_categories::ListIssueCategoriesBuilderError>(
      [] { issue_categories::ListIssueCategories::build({}); });
  ASSERT_TRUE(categories);
  EXPECT_EQ(categories->display(), "`project_id_or_name` must be initialized");
  // For these two builders only the type of the exception is checked, not its text.
  EXPECT_TRUE((ferry_test::caught<project_memberships::ListProjectMembershipsBuilderError>(
      [] { project_memberships::ListProjectMemberships::build({}); })));
  EXPECT_TRUE((ferry_test::caught<projects::GetProjectBuilderError>(
      [] { projects::GetProject::build({}); })));
}

} // namespace
} // namespace redmine_client::api
