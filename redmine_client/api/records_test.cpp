/*
 * Reads small JSON documents into the API's record types and checks either the values that come
 * out or the error message. A document goes in along one of two paths: straight from the text, or
 * through a parsed JSON value that is then read as the record. Most of the rule checks reduce a
 * read to one string, "ok" or the message, so a table can hold the expectations. The two paths
 * differ on repeated keys, on key order and on arrays with too many elements, and several tests
 * pin down those differences. Issue documents are built by one helper that supplies the required
 * keys, and a test adds or drops just what it is about.
 */
#include "platform/json/json.hpp"
#include "platform/json/value.hpp"
#include "redmine_client/api/issues.hpp"
#include "redmine_client/api/my_account.hpp"
#include "redmine_client/api/project_memberships.hpp"
#include "redmine_client/api/projects.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace redmine_client::api {
namespace {

namespace json = platform::json;
using custom_fields::CustomFieldEssentialsWithValue;
using issues::Issue;
using issues::IssueWrapper;
using issues::Journal;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// The message of reading `text` as T in the text form, or "ok".
std::string message_of(const json::Error& e) {
  return e.message();
}

template <class T> std::string text_outcome(std::string_view text) {
  // The record itself is thrown away, since only success or the message matters here. Tests that
  // look at values call the reader directly.
  return ferry_test::outcome_of<json::Error>([&] { json::read_text<T>(text); }, "ok", message_of);
}

// The same in the JSON-value form.
template <class T> std::string value_outcome(std::string_view text) {
  // Parsing comes first, so the record reader sees the parsed object and not the text. A repeated
  // key has by then collapsed to its last value, and the order of keys in the text is gone.
  return ferry_test::outcome_of<json::Error>(
      [&] { json::read_value<T>(json::parse(text)); }, "ok", message_of);
}

// Raw JSON for an id and name pair, reused for the project, tracker, priority and author of the
// minimal issue.
const std::string k_ref = R"({"id":1,"name":"x"})";

// A minimal issue with `extra` spliced in after the required keys and `drop` left out.
std::string issue_json(const std::string& extra = "", const std::string& drop = "") {
  // Values are raw JSON pieces, so string values carry their own quotes. A vector keeps the keys
  // in the order written here.
  std::vector<std::pair<std::string, std::string>> keys = {
      {"id", "5"},
      {"project", k_ref},
      {"tracker", k_ref},
      {"status", R"({"id":1,"name":"Neu","is_closed":false})"},
      {"priority", k_ref},
      {"author", k_ref},
      {"closed_on", "null"},
      {"done_ratio", "0"},
      {"created_on", R"("2024-01-31T08:15:00Z")"},
      {"updated_on", R"("2024-01-31T09:15:00+01:00")"},
  };
  std::string out = "{";
  for (const auto& [key, value] : keys) {
    // An empty `drop` matches no key. The special name "project+done_ratio" leaves out two keys at
    // once, so that a test can see which of two missing fields is reported: the answer is
    // `project`, the earlier one.
    if (key == drop ||
        (drop == "project+done_ratio" && (key == "project" || key == "done_ratio"))) {
      continue;
    }
    // The size is 1 while only the opening brace has been written, so the first key kept gets no
    // comma, even when "id" is the one dropped.
    out += fmt::format(R"({}"{}":{})", out.size() > 1 ? "," : "", key, value);
  }
  if (!extra.empty()) {
    // To replace a required key, name it in `drop` and give its new value in `extra`. Without the
    // drop the key would stand twice, and the text form refuses that as a duplicate field.
    out += "," + extra;
  }
  return out + "}";
}

TEST(IssueRecord, ReadsTheMinimalIssueAndKeepsOffsets) {
  const auto issue = json::read_text<Issue>(issue_json());
  EXPECT_EQ(issue.id, 5u);
  // Here the key is present with null, while subject and journals are absent altogether. Both
  // cases end as an empty field.
  EXPECT_FALSE(issue.closed_on);
  EXPECT_FALSE(issue.subject);
  EXPECT_FALSE(issue.journals);
  // The offset has to survive the read. A time normalised to UTC would come back as 08:15 with Z,
  // the same instant but not the same text.
  EXPECT_EQ(platform::time::format_rfc3339(issue.updated_on), "2024-01-31T09:15:00+01:00");
}

TEST(IssueRecord, FieldRules) {
  struct Case {
    const char* name;
    std::string text;
    // The start of the expected message, or "ok". The words "bad date" and "bad time" are markers
    // of this table and not messages: they stand for any failure.
    std::string outcome;
  };
  // Some cases form pairs that mark a boundary. A key can be required and still accept null
  // (closed_on) or be required and refuse it (done_ratio). The id -1 is an integer out of range
  // and gives "invalid value", while 1.0 is a different kind of number and gives "invalid type".
  // 29 February passes for 2024, a leap year, and fails for 2023.
  const Case cases[] = {
      {"closed_on key is required", issue_json("", "closed_on"), "missing field `closed_on`"},
      {"done_ratio is required", issue_json("", "done_ratio"), "missing field `done_ratio`"},
      {"first missing in field order",
       issue_json("", "project+done_ratio"),
       "missing field `project`"},
      {"done_ratio null",
       issue_json(R"("done_ratio":null)", "done_ratio"),
       "invalid type: null, expected u64"},
      {"negative id", issue_json(R"("id":-1)", "id"), "invalid value: integer `-1`, expected u64"},
      {"fractional id",
       issue_json(R"("id":1.0)", "id"),
       "invalid type: floating point `1.0`, expected u64"},
      {"leap day", issue_json(R"("start_date":"2024-02-29")"), "ok"},
      {"no such day", issue_json(R"("start_date":"2023-02-29")"), "bad date"},
      {"one-digit month", issue_json(R"("due_date":"2024-2-1")"), "bad date"},
      {"is_private null", issue_json(R"("is_private":null)"), "ok"},
      {"created_on a date", issue_json(R"("created_on":"2024-01-31")", "created_on"), "bad time"},
      {"parent id a string",
       issue_json(R"("parent":{"id":"3"})"),
       R"(invalid type: string "3", expected u64)"},
      {"journal without details",
       issue_json(
           R"("journals":[{"id":1,"user":{"id":1,"name":"a"},"private_notes":false,"created_on":"2024-01-31T08:15:00Z"}])"),
       "missing field `details`"},
      {"journal without private_notes",
       issue_json(
           R"("journals":[{"id":1,"user":{"id":1,"name":"a"},"created_on":"2024-01-31T08:15:00Z","details":[]}])"),
       "missing field `private_notes`"},
      {"assignee without name", issue_json(R"("assigned_to":{"id":7})"), "missing field `name`"},
      {"unknown relation",
       issue_json(
           R"("relations":[{"id":1,"issue_id":1,"issue_to_id":2,"relation_type":"Relates"}])"),
       "unknown variant `Relates`, expected one of `relates`, `duplicates`, `duplicated`, "
       "`blocks`, `blocked`, `precedes`, `follows`, `copied_to`, `copied_from`"},
      {"unknown change property",
       issue_json(
           R"("journals":[{"id":1,"user":{"id":1,"name":"a"},"private_notes":false,"created_on":"2024-01-31T08:15:00Z","details":[{"name":"x","property":"label"}]}])"),
       "unknown variant `label`, expected one of `attr`, `cf`, `relation`, `attachment`"},
      {"attachment without content_url",
       issue_json(
           R"("attachments":[{"id":1,"filename":"a","filesize":1,"author":{"id":1,"name":"a"},"created_on":"2024-01-31T10:00:00Z"}])"),
       "missing field `content_url`"},
      {"negative delay",
       issue_json(
           R"("relations":[{"id":1,"issue_id":1,"issue_to_id":2,"relation_type":"blocks","delay":-2}])"),
       "invalid value: integer `-2`, expected u64"},
  };
  for (const auto& c : cases) {
    // Adds the case name to a failure, because each case runs through the same assertions below.
    SCOPED_TRACE(c.name);
    const std::string outcome = text_outcome<Issue>(c.text);
    if (c.outcome == "bad date" || c.outcome == "bad time") {
      // The wording for malformed dates and times is left open on purpose of the markers, so only
      // the failure itself is required.
      EXPECT_NE(outcome, "ok");
    } else {
      // Only the beginning is compared, so text following the expected message does not fail the
      // case.
      EXPECT_THAT(outcome, StartsWith(c.outcome));
    }
    // The value form agrees on documents without repeated keys.
    EXPECT_EQ(value_outcome<Issue>(c.text) == "ok", outcome == "ok");
  }
}

TEST(IssueRecord, NestedValuesAreRead) {
  // The relation type is given here as an object with one key and a null value, where other cases
  // use a plain string. Children nest two levels deep to exercise the recursive type.
  const auto issue = json::read_text<Issue>(issue_json(
      R"("fixed_version":{"id":3,"name":"1.0"},"estimated_hours":2,"spent_hours":2.5,)"
      R"("relations":[{"id":1,"issue_id":1,"issue_to_id":2,"relation_type":{"copied_from":null}}],)"
      R"("children":[{"id":6,"subject":"a","tracker":{"id":1,"name":"Bug"},"children":[{"id":7,"subject":"b","tracker":{"id":1,"name":"Bug"},"children":[]}]}],)"
      R"("custom_fields":[{"id":1,"name":"Kunde","value":"ACME"},{"id":2,"name":"Umgebung","multiple":true,"value":["test","staging"]}])"));
  // The ASSERT form ends the test at once, so the optional is not dereferenced when it is empty.
  // The later ASSERT lines guard their fields in the same way.
  ASSERT_TRUE(issue.version);
  EXPECT_EQ(issue.version->name, "1.0");
  // The document has the integer 2, so a floating point field must accept a number without a
  // fraction.
  EXPECT_EQ(issue.estimated_hours, 2.0);
  EXPECT_EQ(issue.spent_hours, 2.5);
  ASSERT_TRUE(issue.relations);
  EXPECT_EQ(issue.relations->at(0).relation_type, issue_relations::IssueRelationType::CopiedFrom);
  EXPECT_FALSE(issue.relations->at(0).delay);
  ASSERT_TRUE(issue.children);
  ASSERT_TRUE(issue.children->at(0).children);
  ASSERT_TRUE(issue.children->at(0).children->at(0).children);
  // An empty array stays a present, empty list, which is distinct from an issue without the key.
  EXPECT_TRUE(issue.children->at(0).children->at(0).children->empty());
  ASSERT_TRUE(issue.custom_fields);
  EXPECT_EQ(issue.custom_fields->at(1).value, (std::vector<std::string>{"test", "staging"}));
  // The debug form uses the declared name of the field read from "fixed_version".
  EXPECT_THAT(platform::debug::to_string(issue), HasSubstr("version: Some(VersionEssentials"));
  EXPECT_THAT(platform::debug::to_string(issue), HasSubstr("relation_type: CopiedFrom"));

  // The field is filled from "fixed_version" alone. A "version" key is unknown to the record, and
  // it is skipped without an error.
  EXPECT_FALSE(json::read_text<Issue>(issue_json(R"("version":{"id":3,"name":"1.0"})")).version);
}

TEST(IssueRecord, RepeatedKeysFailAsTextButReadTheLastAsValue) {
  // The minimal issue has no subject, so both copies come from `extra` and nothing else is
  // repeated.
  const std::string text = issue_json(R"("subject":"first","subject":"second")");
  EXPECT_THAT(text_outcome<Issue>(text), StartsWith("duplicate field `subject`"));
  EXPECT_EQ(json::read_value<Issue>(json::parse(text)).subject, "second");
}

TEST(IssueRecord, ArrayFormAndWrapper) {
  // In the array form a field is known by its position alone. These are the first 7 elements; the
  // loops and the piece between them add 8, 6 and 10, which makes 31. The status is itself an
  // array, with is_closed before the name.
  std::string values = R"(5,null,{"id":1,"name":"p"},{"id":1,"name":"t"},[1,false,"Neu"],)"
                       R"({"id":2,"name":"Normal"},{"id":1,"name":"a"})";
  for (int i = 0; i < 8; ++i) {
    values += ",null";
  }
  values += R"(,null,0,null,null,"2024-01-31T08:15:00Z","2024-01-31T08:15:00Z")";
  for (int i = 0; i < 10; ++i) {
    values += ",null";
  }
  EXPECT_EQ(text_outcome<Issue>("[" + values + "]"), "ok");
  // Cutting at the last comma removes exactly the final null and leaves 30 elements. For an issue
  // even a trailing null must be present, unlike the project record tested further down.
  EXPECT_EQ(text_outcome<Issue>("[" + values.substr(0, values.rfind(',')) + "]"),
            "invalid length 30, expected struct Issue with 31 elements");
  using Wrapper = IssueWrapper<Issue>;
  EXPECT_EQ(text_outcome<Wrapper>(R"({"issue":5})"),
            "invalid type: integer `5`, expected struct Issue");
  EXPECT_EQ(text_outcome<Wrapper>("{}"), "missing field `issue`");
  // An unknown member that comes first, with an array and an object inside it, must be skipped
  // whole before the reader reaches "issue".
  EXPECT_EQ(text_outcome<Wrapper>(R"({"other":[1,{"a":2}],"issue":)" + issue_json() + "}"), "ok");
}

TEST(JournalRecord, NotesAndOptionalUpdateKeys) {
  // Redmine 5.0 sends neither "updated_on" nor "updated_by".
  const std::string base =
      R"({"id":1,"user":{"id":1,"name":"Redmine Admin"},"created_on":"2026-12-21T12:23:49Z","private_notes":false,"details":[])";
  // The base text has no closing brace, so each check can append further keys. Missing and null
  // notes both read as empty, but an empty string is kept as a value of its own.
  EXPECT_FALSE(json::read_text<Journal>(base + "}").notes);
  EXPECT_FALSE(json::read_text<Journal>(base + R"(,"notes":null})").notes);
  EXPECT_EQ(json::read_text<Journal>(base + R"(,"notes":""})").notes, "");
  // One update key may come without the other: updated_on is read here although updated_by is
  // absent.
  EXPECT_TRUE(
      json::read_text<Journal>(base + R"(,"updated_on":"2026-12-21T12:24:00Z"})").updated_on);
  // The key is present, so this is not the missing-field case: null is not taken as false.
  EXPECT_EQ(
      text_outcome<Journal>(
          R"({"id":1,"user":{"id":1,"name":"a"},"created_on":"2024-01-31T08:15:00Z","private_notes":null,"details":[]})"),
      "invalid type: null, expected a boolean");
}

// Each case has two expectations because the text form meets keys in document order, while a
// parsed object hands them over sorted by name, with "multiple" ahead of "value".
TEST(CustomFieldRecord, ValueRules) {
  struct Case {
    const char* name;
    std::string text;
    std::string text_outcome;
    std::string value_outcome;
  };
  const std::string bad_combination = "invalid combination of multiple and value";
  // How `value` is read depends on whether `multiple` was seen before it. For a list followed by
  // "multiple":true, the text form still expects a string and fails, but the value form sees
  // `multiple` first and accepts the list. Null is fine for a single value and refused once
  // `multiple` is set. An explicit "multiple":false is refused too, so single fields must leave
  // the key out.
  const Case cases[] = {
      {"single", R"({"id":1,"name":"A","value":"x"})", "ok", "ok"},
      {"null value", R"({"id":1,"name":"A","value":null})", "ok", "ok"},
      {"list", R"({"id":1,"name":"A","multiple":true,"value":["a","b"]})", "ok", "ok"},
      {"empty list", R"({"id":1,"name":"A","multiple":true,"value":[]})", "ok", "ok"},
      {"multiple without value",
       R"({"id":1,"name":"A","multiple":true})",
       bad_combination,
       bad_combination},
      {"multiple with null",
       R"({"id":1,"name":"A","multiple":true,"value":null})",
       "invalid type: null, expected a sequence",
       "invalid type: null, expected a sequence"},
      {"multiple false",
       R"({"id":1,"name":"A","multiple":false,"value":"x"})",
       bad_combination,
       bad_combination},
      {"list without multiple",
       R"({"id":1,"name":"A","value":["a"]})",
       "invalid type: sequence, expected a string",
       "invalid type: sequence, expected a string"},
      {"list before multiple",
       R"({"id":1,"name":"A","value":["a"],"multiple":true})",
       "invalid type: sequence, expected a string",
       "ok"},
      {"text before multiple",
       R"({"id":1,"name":"A","value":"x","multiple":true})",
       bad_combination,
       "ok"},
      // The answer to a new issue echoes one value of a multiple field as a text.
      {"multiple with a text",
       R"({"id":2,"name":"U","multiple":true,"value":"staging"})",
       "ok",
       "ok"},
      {"unknown key",
       R"({"id":1,"name":"A","position":3})",
       "unknown field `position`, expected one of `id`, `name`, `multiple`, `value`",
       "unknown field `position`, expected one of `id`, `name`, `multiple`, `value`"},
      {"array",
       R"([1,"A"])",
       "invalid type: sequence, expected struct CustomFieldEssentialsWithValue",
       "invalid type: sequence, expected struct CustomFieldEssentialsWithValue"},
      {"no name", R"({"id":1})", "missing field `name`", "missing field `name`"},
      {"nothing", R"({})", "missing field `id`", "missing field `id`"},
      {"id twice", R"({"id":1,"id":2,"name":"A"})", "duplicate field `id`", "ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(text_outcome<CustomFieldEssentialsWithValue>(c.text), StartsWith(c.text_outcome));
    // The value form must match the whole message, whereas the text form above is compared by its
    // start.
    EXPECT_EQ(value_outcome<CustomFieldEssentialsWithValue>(c.text), c.value_outcome);
  }
  const auto single =
      json::read_text<CustomFieldEssentialsWithValue>(R"({"id":1,"name":"A","value":""})");
  EXPECT_FALSE(single.multiple);
  // A single value is stored as a list of one, so callers handle one shape. An empty text gives a
  // list with one empty string, not an empty list and not an absent value.
  EXPECT_EQ(single.value, (std::vector<std::string>{""}));
  EXPECT_FALSE(json::read_text<CustomFieldEssentialsWithValue>(R"({"id":1,"name":"A"})").value);
}

TEST(AccountRecord, LoginTimesAndTheMaskedKey) {
  const std::string base =
      R"("id":1,"login":"admin","admin":true,"firstname":"R","lastname":"A","created_on":"2024-01-31T08:15:00Z","api_key":"0123abcd")";
  // Without the key the read fails, yet the document below shows that null is accepted.
  // passwd_changed_on may be missing altogether.
  EXPECT_EQ(text_outcome<my_account::MyAccount>("{" + base + "}"), "missing field `last_login_on`");
  // The "position" member is not part of the record, and its nested content has to be skipped.
  const auto account = json::read_text<my_account::MyAccount>(
      "{" + base + R"(,"last_login_on":null,"position":{"deep":[1]}})");
  EXPECT_FALSE(account.last_login_on);
  EXPECT_FALSE(account.passwd_changed_on);
  // The pretty form is checked for the absence of the key's text and the one-line form for the
  // mask, so both ways of printing an account are covered.
  EXPECT_THAT(platform::debug::to_pretty_string(account), Not(HasSubstr("0123abcd")));
  EXPECT_THAT(platform::debug::to_string(account), HasSubstr("api_key: ***"));
}

TEST(ProjectRecord, OptionalListsCustomValuesAndArrayForm) {
  const std::string base =
      R"("id":1,"name":"Web","identifier":"web","status":1,"created_on":"2024-01-31T08:15:00Z","updated_on":"2024-01-31T08:15:00Z")";
  // JSON member names are text, so the name "5" has to be converted to the numeric key 5. The name
  // "x5" further down cannot be, and the whole read fails.
  const auto project =
      json::read_text<projects::Project>("{" + base + R"(,"custom_field_values":{"5":"x"}})");
  EXPECT_FALSE(project.issue_custom_fields);
  EXPECT_FALSE(project.trackers);
  ASSERT_TRUE(project.custom_field_values);
  EXPECT_EQ(project.custom_field_values->at(5), "x");
  EXPECT_NE(text_outcome<projects::Project>("{" + base + R"(,"custom_field_values":{"x5":"x"}})"),
            "ok");
  // The record has 23 elements, but an array of 18 is enough, because the last five may be left
  // off. Cutting one more removes the final timestamp, and the error then reports 17.
  const std::string eighteen =
      R"([1,"Web","web",null,null,null,null,null,null,null,null,null,null,null,null,1,"2024-01-31T08:15:00Z","2024-01-31T08:15:00Z"])";
  EXPECT_EQ(text_outcome<projects::Project>(eighteen), "ok");
  EXPECT_EQ(text_outcome<projects::Project>(eighteen.substr(0, eighteen.rfind(',')) + "]"),
            "invalid length 17, expected struct Project with 23 elements");
}

TEST(ReferenceRecords, ArrayForms) {
  using roles::RoleEssentials;
  // The third element, inherited, may be left off the end of the array.
  const auto role = json::read_text<RoleEssentials>(R"([3,"Developer"])");
  EXPECT_EQ(role.id, 3u);
  EXPECT_FALSE(role.inherited);
  // A fourth element is too many in either form, but the messages differ: the text form complains
  // about what is left over, and the value form knows the length of the array.
  EXPECT_EQ(text_outcome<RoleEssentials>(R"([3,"Developer",true,1])"), "trailing characters");
  EXPECT_EQ(value_outcome<RoleEssentials>(R"([3,"Developer",true,1])"),
            "invalid length 4, expected fewer elements in array");
  // The order is id, is_closed, name, so the flag comes before the name even though the name is
  // second in the role above.
  const auto status = json::read_text<issue_statuses::IssueStatusEssentials>(R"([3,false,"Neu"])");
  EXPECT_EQ(status.is_closed, false);
  EXPECT_EQ(status.name, "Neu");
  // Both elements are required here, so a lone id is refused with the count it found and the count
  // it needs.
  EXPECT_EQ(text_outcome<issues::AssigneeEssentials>("[7]"),
            "invalid length 1, expected struct AssigneeEssentials with 2 elements");
}

TEST(MembershipRecord, UserAndGroupAreOptional) {
  using project_memberships::ProjectMembership;
  // The user is null and the group is absent, and both must end up empty. The object under
  // "created_on" is no valid time, and it must not stop the read.
  const auto m = json::read_value<ProjectMembership>(json::parse(
      R"({"id":1,"project":{"id":1,"name":"W"},"user":null,"roles":[],"created_on":{}})"));
  EXPECT_FALSE(m.user);
  EXPECT_FALSE(m.group);
  EXPECT_EQ(value_outcome<ProjectMembership>(R"({"roles":[]})"), "missing field `id`");
}

} // namespace
} // namespace redmine_client::api
