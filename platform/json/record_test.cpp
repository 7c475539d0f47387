/*
 * Checks record reading, writing and debug output against exact strings, using small sample
 * records. Most cases go through text_form, which reads JSON text directly, and value_form, which
 * reads a generic value; both give "ok" or the error text. The redmine_like records are read with
 * default options, while the deptrack_like ones are mostly read with the options built by their
 * own function, which change depth limits and enum wording. Row order in the sample tables is part
 * of what is tested, since it decides which missing field is named, how array elements map and how
 * output is ordered.
 */
#include "platform/json/json.hpp"
#include "platform/json/test_forms.hpp"
#include "platform/json/value.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace json = platform::json;

namespace {

namespace redmine_like {

struct StatusRef {
  std::uint64_t id = 0;
  std::string name;
  static constexpr auto json_record() {
    return json::record(
        "StatusRef", json::field("id", &StatusRef::id), json::field("name", &StatusRef::name));
  }
};

// Covers both kinds of optional: default_status may be missing altogether, while description must
// have its key but may be null. In the array form neither may be left off the end.
struct Tracker {
  std::uint64_t id = 0;
  std::string name;
  std::optional<StatusRef> default_status;
  std::optional<std::string> description;
  static constexpr auto json_record() {
    return json::record("Tracker",
                        json::field("id", &Tracker::id),
                        json::field("name", &Tracker::name),
                        json::optional("default_status", &Tracker::default_status),
                        json::field("description", &Tracker::description));
  }
};

// Masks one optional and one plain member, which the debug form shows differently. Tests fill it
// by position, so member order matters.
struct MyAccount {
  std::uint64_t id = 0;
  std::optional<std::string> api_key;
  std::string login;
  static constexpr auto json_record() {
    return json::record("MyAccount",
                        json::field("id", &MyAccount::id),
                        json::optional("api_key", &MyAccount::api_key).masked(),
                        json::field("login", &MyAccount::login).masked());
  }
};

// A field that may end the array form standing before required ones.
struct Summary {
  std::optional<bool> flag;
  std::string name;
  std::optional<std::string> note;
  static constexpr auto json_record() {
    return json::record("Summary",
                        json::optional("flag", &Summary::flag).may_end_array_early(),
                        json::field("name", &Summary::name),
                        json::optional("note", &Summary::note).may_end_array_early());
  }
};

} // namespace redmine_like

namespace deptrack_like {

enum class Classifier { Application, Framework, Library };
// The last argument of each variant is the JSON spelling and is matched with its case; the one
// before it is the name the debug form shows.
constexpr auto json_enum(Classifier) {
  return json::enumeration("Classifier",
                           json::variant(Classifier::Application, "Application", "APPLICATION"),
                           json::variant(Classifier::Framework, "Framework", "FRAMEWORK"),
                           json::variant(Classifier::Library, "Library", "LIBRARY"));
}

// Has just two variants, because the error wording for two differs from that for three under some
// options.
enum class Direction { Inbound, Outbound };
constexpr auto json_enum(Direction) {
  return json::enumeration("Direction",
                           json::variant(Direction::Inbound, "Inbound", "INBOUND"),
                           json::variant(Direction::Outbound, "Outbound", "OUTBOUND"));
}

// A single field, so that the singular "1 element" in the length error is covered.
struct Tag {
  std::string name;
  static constexpr auto json_record() {
    return json::record("Tag", json::field("name", &Tag::name));
  }
};

// version may be missing from an object but is not marked as able to end an array, so the array
// form needs all three elements.
struct Parent {
  std::string name;
  std::string uuid;
  std::optional<std::string> version;
  static constexpr auto json_record() {
    return json::record("Parent",
                        json::field("name", &Parent::name),
                        json::field("uuid", &Parent::uuid),
                        json::optional("version", &Parent::version));
  }
};

// Contains itself through its own allocations, as components and projects do.
struct Project {
  std::string name;
  Classifier classifier = Classifier::Application;
  std::optional<Direction> direction;
  std::int32_t priority = 0;
  std::optional<double> score;
  // A record cannot hold itself directly; the pointer and the vectors below only need the complete
  // type later. The pointer also makes Project impossible to copy.
  std::unique_ptr<Project> parent;
  std::optional<std::vector<Project>> children;
  std::optional<std::vector<Tag>> tags;
  // direction stands before priority here, while the round-trip input has them the other way
  // round, so the output shows that writing follows the table.
  static constexpr auto json_record() {
    return json::record("Project",
                        json::field("name", &Project::name),
                        json::field("classifier", &Project::classifier),
                        json::optional("direction", &Project::direction),
                        json::field("priority", &Project::priority),
                        json::optional("score", &Project::score),
                        json::optional("parent", &Project::parent),
                        json::optional("children", &Project::children),
                        json::optional("tags", &Project::tags));
  }
};

// The settings under which the Project, Tag and Parent cases expect their wording; tests that
// leave them out check the defaults instead.
json::ReadOptions options() {
  json::ReadOptions o;
  // With this limit, 127 nested records are accepted and the opening brace of the next one fails.
  o.max_depth = 127;
  o.count_skipped_depth = false;
  o.variant_list = json::VariantList::Natural;
  o.enum_other_kind = json::EnumOtherKind::ExpectedValue;
  return o;
}

} // namespace deptrack_like

using deptrack_like::Classifier;
using deptrack_like::Parent;
using deptrack_like::Project;
using deptrack_like::Tag;
using redmine_like::Tracker;

using ferry_test::json::text_form;
using ferry_test::json::value_form;

// Both expectations hold "ok" when the read succeeds, not only error texts.
struct FormCase {
  std::string text;
  std::string text_error;
  std::string value_error;
};

// Type errors in text point at the last character of the bad value: -1 after {"id": ends at column
// 8. Missing fields point at the closing brace, and a surplus array element at the element itself.
TEST(Record, RedmineRulesInBothForms) {
  // 18446744073709551615 is the largest 64-bit unsigned value; one more no longer fits an integer
  // and is reported as a floating point number. The last case is broken JSON, so parsing fails
  // before a generic value exists and both forms give the same positioned error.
  const std::vector<FormCase> cases = {
      {R"({"id":1,"name":"Bug","description":null})", "ok", "ok"},
      // An unlisted key holding a nested object is skipped.
      {R"({"id":1,"x":{"y":[1,{"z":null}]},"name":"Bug","description":"d"})", "ok", "ok"},
      // The first missing key in field order, whatever the document's order.
      {R"({"description":null})", "missing field `id` at line 1 column 20", "missing field `id`"},
      {R"({"id":1,"description":null})",
       "missing field `name` at line 1 column 27",
       "missing field `name`"},
      // Key required, null allowed: missing fails, null does not.
      {R"({"id":1,"name":"Bug"})",
       "missing field `description` at line 1 column 21",
       "missing field `description`"},
      // A repeated key fails in text; the generic value keeps the last one.
      {R"({"id":1,"name":"a","name":"b","description":null})",
       "duplicate field `name` at line 1 column 25",
       "ok"},
      {R"({"id":1,"name":null,"description":null})",
       "invalid type: null, expected a string at line 1 column 19",
       "invalid type: null, expected a string"},
      {R"({"id":18446744073709551615,"name":"","description":null})", "ok", "ok"},
      {R"({"id":18446744073709551616,"name":"","description":null})",
       "invalid type: floating point `18446744073709551616.0`, expected u64 at line 1 column 26",
       "invalid type: floating point `18446744073709551616.0`, expected u64"},
      {R"({"id":-1,"name":"","description":null})",
       "invalid value: integer `-1`, expected u64 at line 1 column 8",
       "invalid value: integer `-1`, expected u64"},
      {R"({"id":1.0,"name":"","description":null})",
       "invalid type: floating point `1.0`, expected u64 at line 1 column 9",
       "invalid type: floating point `1.0`, expected u64"},
      {R"({"id":"1","name":"","description":null})",
       "invalid type: string \"1\", expected u64 at line 1 column 9",
       "invalid type: string \"1\", expected u64"},
      // Array form: elements in field order, optional ones given as null.
      {R"([1,"Bug",null,null])", "ok", "ok"},
      {R"([1,"Bug"])",
       "invalid length 2, expected struct Tracker with 4 elements at line 1 column 9",
       "invalid length 2, expected struct Tracker with 4 elements"},
      {R"([1,"Bug",null,null,5])",
       "trailing characters at line 1 column 20",
       "invalid length 5, expected fewer elements in array"},
      {R"("Bug")",
       "invalid type: string \"Bug\", expected struct Tracker at line 1 column 5",
       "invalid type: string \"Bug\", expected struct Tracker"},
      {R"({"id":1,"name":"Bug","description":null,"default_status":7})",
       "invalid type: integer `7`, expected struct StatusRef at line 1 column 58",
       "invalid type: integer `7`, expected struct StatusRef"},
      {R"({"id":1,"name":"Bug","description":null,"x":[1,}])",
       "expected value at line 1 column 48",
       "expected value at line 1 column 48"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(text_form<Tracker>(c.text), c.text_error);
    EXPECT_EQ(value_form<Tracker>(c.text), c.value_error);
  }
}

TEST(Record, ArrayEndingEarlyNamesTheFirstElementWithoutDefault) {
  using redmine_like::Summary;
  // No element is there for row 0. flag may end the array, so the check moves on to name at index
  // 1, which may not, and that index becomes the reported length.
  EXPECT_EQ(text_form<Summary>("[]"),
            "invalid length 1, expected struct Summary with 3 elements at line 1 column 2");
  EXPECT_EQ(value_form<Summary>("[]"), "invalid length 1, expected struct Summary with 3 elements");
  // One element is read, then name is missing: the length is again 1, but this time it is also the
  // number of elements given.
  EXPECT_EQ(text_form<Summary>("[true]"),
            "invalid length 1, expected struct Summary with 3 elements at line 1 column 6");
  // The array stops before note, which may end it, and the null for flag simply leaves that member
  // empty.
  EXPECT_EQ(text_form<Summary>(R"([null,"n"])"), "ok");
}

TEST(Record, FormsExamineKeysInTheirOwnOrder) {
  // Two faults: the text form meets "name" first, the generic value sorts "id" first.
  const std::string text = R"({"name":5,"id":-1,"description":null})";
  // The 5 stands at column 9; reading stops there, so the bad id is not reached.
  EXPECT_EQ(text_form<Tracker>(text),
            "invalid type: integer `5`, expected a string at line 1 column 9");
  EXPECT_EQ(value_form<Tracker>(text), "invalid value: integer `-1`, expected u64");
}

TEST(Record, ReadsNestedRecordsListsAndWritesThemBack) {
  const std::string text =
      R"({"name":"shop","classifier":"LIBRARY","priority":-3,"score":3,)"
      R"("parent":{"name":"root","classifier":{"APPLICATION":null},"priority":0},)"
      R"("children":[{"name":"c","classifier":"FRAMEWORK","priority":1,"direction":"INBOUND"}],)"
      R"("tags":[{"name":"a"},["b"]]})";
  // Both ways of reading must give the same record, so one set of checks serves them. The loop has
  // to bind by reference because Project cannot be copied.
  for (const auto& p : {json::read_text<Project>(text, deptrack_like::options()),
                        json::read_value<Project>(json::parse(text), deptrack_like::options())}) {
    EXPECT_EQ(p.classifier, Classifier::Library);
    EXPECT_EQ(p.priority, -3);
    ASSERT_TRUE(p.score);
    // The input has the integer 3; a double member accepts it and is later written as 3.0.
    EXPECT_EQ(*p.score, 3.0);
    ASSERT_TRUE(p.parent);
    EXPECT_EQ(p.parent->name, "root");
    ASSERT_TRUE(p.children);
    EXPECT_EQ(p.children->at(0).direction, deptrack_like::Direction::Inbound);
    // The output is normalized: keys follow table order, the classifier given as
    // {"APPLICATION":null} becomes a plain string, the tag given as ["b"] becomes an object, and
    // absent optional fields are left out.
    EXPECT_EQ(
        json::write_text(p),
        R"({"name":"shop","classifier":"LIBRARY","priority":-3,"score":3.0,)"
        R"("parent":{"name":"root","classifier":"APPLICATION","priority":0},)"
        R"("children":[{"name":"c","classifier":"FRAMEWORK","direction":"INBOUND","priority":1}],)"
        R"("tags":[{"name":"a"},{"name":"b"}]})");
    // Unlike the JSON output, the debug form lists absent fields, as None, and shows the variant
    // by its declared name.
    EXPECT_EQ(platform::debug::to_string(*p.parent),
              R"(Project { name: "root", classifier: Application, direction: None, priority: 0, )"
              R"(score: None, parent: None, children: None, tags: None })");
  }
}

TEST(Record, DependencyTrackRulesAndWording) {
  const auto o = deptrack_like::options();
  // Keys are matched with their case, so Name is an unlisted key and is skipped: next to name it
  // does no harm, alone it leaves name missing. In text a repeat fails at the closing quote of the
  // second key, column 18, even when both values are equal.
  const std::vector<FormCase> cases = {
      {R"({"Name":"x","name":"y"})", "ok", "ok"},
      {R"({"Name":"x"})", "missing field `name` at line 1 column 12", "missing field `name`"},
      {R"({"name":"x","name":"x"})", "duplicate field `name` at line 1 column 18", "ok"},
      {R"({})", "missing field `name` at line 1 column 2", "missing field `name`"},
      {R"([])",
       "invalid length 0, expected struct Tag with 1 element at line 1 column 2",
       "invalid length 0, expected struct Tag with 1 element"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(text_form<Tag>(c.text, o), c.text_error);
    EXPECT_EQ(value_form<Tag>(c.text, o), c.value_error);
  }
  // name takes the only element, and uuid at index 1 is the first one missing. The count of 3
  // includes the optional version.
  EXPECT_EQ(text_form<Parent>(R"(["p"])", o),
            "invalid length 1, expected struct Parent with 3 elements at line 1 column 5");
  EXPECT_EQ(text_form<Parent>(R"(["p","1f0c",null])", o), "ok");
  // A null still marks the key as seen, so a second version is a duplicate even though the first
  // left the member empty.
  EXPECT_EQ(text_form<Parent>(R"({"name":"p","uuid":"u","version":null,"version":"1"})", o),
            "duplicate field `version` at line 1 column 47");

  // This prefix is 38 characters long, so each tail starts at column 39: "application" with its
  // quotes ends at column 51. classifier comes last so that the required fields before it are
  // already read when the enum fails.
  const std::string base = R"({"name":"n","priority":0,"classifier":)";
  const std::vector<std::pair<std::string, std::string>> enums = {
      {R"("application"})",
       "unknown variant `application`, expected one of `APPLICATION`, "
       "`FRAMEWORK`, `LIBRARY` at line 1 column 51"},
      {R"({"APPLICATION":null}})", "ok"},
      {R"({"APPLICATION":1}})",
       "invalid type: integer `1`, expected unit variant at line 1 column 54"},
      {R"({"APPLICATION":null,"LIBRARY":null}})", "expected value at line 1 column 58"},
      {R"({}})", "expected value at line 1 column 40"},
      {R"(3})", "expected value at line 1 column 39"},
      {R"(null})", "expected value at line 1 column 39"},
  };
  for (const auto& [tail, error] : enums) {
    SCOPED_TRACE(tail);
    EXPECT_EQ(text_form<Project>(base + tail, o), error);
  }
  // With two variants these options join the names with "or"; the three-variant case above uses
  // "one of".
  EXPECT_EQ(
      text_form<Project>(R"({"name":"n","priority":0,"classifier":"LIBRARY","direction":"UP"})", o),
      "unknown variant `UP`, expected `INBOUND` or `OUTBOUND` at line 1 column 64");
  // 2147483648 is one above the largest 32-bit signed value. It is still an integer, so the error
  // speaks of an invalid value, not an invalid type.
  EXPECT_EQ(text_form<Project>(R"({"name":"n","priority":2147483648,"classifier":"LIBRARY"})", o),
            "invalid value: integer `2147483648`, expected i32 at line 1 column 33");
}

TEST(Record, EnumerationWordingOfTheStrictDefaults) {
  const std::string base = R"({"name":"n","priority":0,"classifier":)";
  // Both enums are wrong here, but reading stops at classifier, so the fault in direction does not
  // show.
  EXPECT_EQ(text_form<Project>(R"({"name":"n","priority":0,"classifier":"L","direction":"UP"})"),
            "unknown variant `L`, expected one of `APPLICATION`, `FRAMEWORK`, `LIBRARY` at line 1 "
            "column 41");
  // The same input as under the other options, but the default wording keeps "one of" even for two
  // variants.
  EXPECT_EQ(
      text_form<Project>(R"({"name":"n","priority":0,"classifier":"LIBRARY","direction":"UP"})"),
      "unknown variant `UP`, expected one of `INBOUND`, `OUTBOUND` at line 1 column 64");
  // By default a number in place of a variant is reported as a wrong type, where the other options
  // say "expected value".
  EXPECT_EQ(text_form<Project>(base + "3}"),
            "invalid type: integer `3`, expected variant identifier at line 1 column 39");
  EXPECT_EQ(value_form<Project>(base + "3}"),
            "invalid type: integer `3`, expected variant identifier");
  EXPECT_EQ(value_form<Project>(base + R"({"APPLICATION":null,"LIBRARY":null}})"),
            "invalid value: map, expected map with a single key");
}

TEST(Record, RecursiveRecordsAreBoundedBySkippedDepthRules) {
  std::string deep;
  for (int i = 0; i < 200; ++i) {
    deep += R"({"name":"p","classifier":"LIBRARY","priority":0,"parent":)";
  }
  deep += "null" + std::string(200, '}');
  // Each level of the text is 57 characters long. 127 levels take 7239 of them, so column 7240 is
  // the opening brace of the 128th record.
  EXPECT_EQ(text_form<Project>(deep, deptrack_like::options()),
            "recursion limit exceeded at line 1 column 7240");

  // Under an unlisted key: skipped without recursion; whether it counts is the reader's rule.
  const std::string skipped =
      R"({"name":"n","x":)" + std::string(1'000'000, '[') + std::string(1'000'000, ']') + "}";
  EXPECT_EQ(text_form<Tag>(skipped, deptrack_like::options()), "ok");
  // The value of x starts after 16 characters, so column 144 is the 128th bracket. The enclosing
  // object counts as a level too, and here, unlike in the line above, skipped brackets count as
  // well.
  EXPECT_EQ(text_form<Tag>(skipped), "recursion limit exceeded at line 1 column 144");
}

TEST(Record, UnlistedKeysSkipNumbersOfAnySizeUnconverted) {
  using redmine_like::StatusRef;
  const std::string head = R"({"id":1,"name":"n","zz":)";
  // The prefix is 24 characters long, so values start at column 25. Each syntax error points at
  // the first character that cannot continue the number: for 2.5e that is the closing brace added
  // in the loop, at column 29.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1e400", "ok"},
      {"-1e400", "ok"},
      {R"([2e308,{"y":-1.5E+999}])", "ok"},
      {"1" + std::string(400, '0'), "ok"},
      {"1e-400", "ok"},
      // The syntax is still checked, with the errors of reading a number.
      {"01", "invalid number at line 1 column 26"},
      {"-x", "invalid number at line 1 column 26"},
      {"1.}", "invalid number at line 1 column 27"},
      {"1e+}", "invalid number at line 1 column 28"},
      {"-", "invalid number at line 1 column 26"},
      {"2.5e", "invalid number at line 1 column 29"},
  };
  for (const auto& [value, outcome] : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(text_form<StatusRef>(head + value + "}"), outcome);
  }
  // A listed key still converts its number.
  EXPECT_EQ(text_form<StatusRef>(R"({"id":1e400,"name":"n"})"),
            "number out of range at line 1 column 11");
}

TEST(Record, DebugFormsMaskSecretsAndUseDeclaredNames) {
  redmine_like::MyAccount a{5, "abcdef", "jane"};
  // The mask hides the text but not whether there is one: a present optional shows as Some(***),
  // an absent one as None.
  EXPECT_EQ(platform::debug::to_string(a), "MyAccount { id: 5, api_key: Some(***), login: *** }");
  a.api_key.reset();
  EXPECT_EQ(platform::debug::to_string(a), "MyAccount { id: 5, api_key: None, login: *** }");
  Tracker t{1, "Bug", redmine_like::StatusRef{2, "New"}, std::nullopt};
  // The pretty form puts each field on its own line with a trailing comma and indents the
  // optional's content one step deeper than Some.
  EXPECT_EQ(platform::debug::to_pretty_string(t),
            "Tracker {\n"
            "    id: 1,\n"
            "    name: \"Bug\",\n"
            "    default_status: Some(\n"
            "        StatusRef {\n"
            "            id: 2,\n"
            "            name: \"New\",\n"
            "        },\n"
            "    ),\n"
            "    description: None,\n"
            "}");
  // A required key is always written; an absent optional one is left out.
  EXPECT_EQ(json::write_text(Tracker{1, "Bug", std::nullopt, std::nullopt}),
            R"({"id":1,"name":"Bug","description":null})");
}

TEST(Record, ErrorDebugFormNamesPosition) {
  // The text spans two lines so that the line number is tested as well; true ends at column 12 of
  // the second one.
  if (const auto e = ferry_test::caught<json::Error>(
          [] { (void)json::read_text<Tracker>("{\n  \"id\": true}"); })) {
    // The JSON itself is well formed and only the type is wrong, hence the data category. The
    // message holds no position; the debug form adds it.
    EXPECT_EQ(e->category(), json::Error::Category::Data);
    EXPECT_EQ(e->message(), "invalid type: boolean `true`, expected u64");
    EXPECT_EQ(e->debug(),
              "Error(\"invalid type: boolean `true`, expected u64\", line: 2, column: 12)");
  }
  // A generic value has no line or column to report, so the debug form leaves both out.
  EXPECT_EQ(
      ferry_test::debug_of<json::Error>([] { (void)json::read_value<Tracker>(json::parse("[]")); }),
      "Error(\"invalid length 0, expected struct Tracker with 4 elements\")");
}

} // namespace
