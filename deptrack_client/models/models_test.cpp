/*
 * Checks how JSON text becomes model records and how those records print, by feeding literal
 * inputs to from_text and list_from_text. Failing inputs go through a helper that turns the raised
 * error into its display text, so the tables pin both wording and column. Accepted inputs are read
 * into records whose fields are compared directly or through their debug text. Expected columns
 * are counted on the exact literals, so changing a key, a value or the length of the shared UUID
 * shifts them. The tests share no mutable state and can run in any order.
 */
#include "deptrack_client/models/component.hpp"
#include "deptrack_client/models/list_projects_response_item.hpp"
#include "deptrack_client/models/project.hpp"
#include "deptrack_client/models/service_component.hpp"
#include "deptrack_client/models/team.hpp"
#include "deptrack_client/models/vulnerability.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace deptrack_client::models {
namespace {

namespace debug = platform::debug;

// Lower case with hyphens, the form Uuid::to_string gives back, so it serves both as input and as
// expected output. Its 36 characters are part of many expected columns.
constexpr const char* k_u = "6a1f3c2e-9b1d-4e55-8c0a-1d2e3f4a5b6c";

// The display form of the error that reading `text` as `T` raises ("" when it reads).
template <class T> std::string failure(const std::string& text) {
  // The record itself is thrown away; only the error matters. The second argument is the result
  // when nothing is raised, which lets a test assert success by comparing with "".
  return ferry_test::outcome_of<json::Error>([&] { from_text<T>(text); }, "");
}

// Takes bare members without braces or a trailing comma and puts the UUID last. The comma is added
// only when there are members, so an empty argument still gives valid JSON, 47 characters long.
std::string with_uuid(const std::string& fields) {
  return "{" + fields + (fields.empty() ? "" : ",") + "\"uuid\":\"" + k_u + "\"}";
}

// The record type differs from row to row, so each row hides its failure<T> call behind a
// std::function and one table can hold them all.
struct FailureCase {
  const char* what;
  std::function<std::string()> read;
  std::string expected;
};

// EXPECT_EQ does not stop the loop, so one run reports all rows that differ, and the trace names
// the row.
void run(const std::vector<FailureCase>& cases) {
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.what);
    EXPECT_EQ(tc.read(), tc.expected);
  }
}

// The column is the one-based place where the reader stopped. A missing key is noticed at the
// closing brace: {"Name":"x"} has 12 characters, so column 12. A duplicate is noticed at the end
// of the second key, before its value is read: column 18 in {"name":"a","name":"a"}. A value of
// the wrong kind is reported at its last character, but "expected value" points at the first
// character that cannot start one.
TEST(DeptrackRecords, FailWithTheTextAndPositionOfTheFirstFault) {
  // Some inputs hold several faults, and the earliest in the text wins. The row with classifier
  // "application" also has a bad UUID, yet the error is the unknown variant at column 27. Missing
  // keys are looked for only once the closing brace is reached.
  run({
      {"missing required key, first in declaration order",
       [] { return failure<ListProjectsResponseItem>(with_uuid("")); },
       "missing field `name` at line 1 column 47"},
      {"list item lacking only name",
       [] { return failure<ListProjectsResponseItem>(with_uuid(R"("hasChildren":false)")); },
       "missing field `name` at line 1 column 67"},
      {"tag with only a differently cased key",
       [] { return failure<Tag>(R"({"Name":"x"})"); },
       "missing field `name` at line 1 column 12"},
      {"empty tag", [] { return failure<Tag>("{}"); }, "missing field `name` at line 1 column 2"},
      {"duplicate key with equal values",
       [] { return failure<Tag>(R"({"name":"a","name":"a"})"); },
       "duplicate field `name` at line 1 column 18"},
      {"optional key null first, then again",
       [] { return failure<Parent>(R"({"version":null,"version":"1"})"); },
       "duplicate field `version` at line 1 column 25"},
      {"unknown enumeration value lists all fourteen",
       [] { return failure<Component>(R"({"classifier":"application","name":"n","uuid":"x"})"); },
       "unknown variant `application`, expected one of `APPLICATION`, `FRAMEWORK`, `LIBRARY`, "
       "`CONTAINER`, `OPERATING_SYSTEM`, `DEVICE`, `FIRMWARE`, `FILE`, `PLATFORM`, "
       "`DEVICE_DRIVER`, `MACHINE_LEARNING_MODEL`, `DATA`, `CRYPTOGRAPHIC_ASSET`, `NONE` at line 1 "
       "column 27"},
      {"two-value enumeration uses or",
       [] { return failure<AffectedComponent>(R"({"identityType":"purl"})"); },
       "unknown variant `purl`, expected `CPE` or `PURL` at line 1 column 22"},
      {"enumeration object with a non-null value",
       [] { return failure<ExternalReference>(R"({"type":{"vcs":1}})"); },
       "invalid type: integer `1`, expected unit variant at line 1 column 16"},
      {"enumeration given as a number",
       [] { return failure<ComponentProperty>(R"({"propertyType":5})"); },
       "expected value at line 1 column 17"},
      {"required enumeration given null",
       [] { return failure<ComponentProperty>(R"({"propertyType":null})"); },
       "expected value at line 1 column 17"},
      {"record given as a string",
       [] { return failure<Project>(R"("shop")"); },
       R"(invalid type: string "shop", expected struct Project at line 1 column 6)"},
      {"array form too short",
       [] { return failure<Parent>(R"(["n"])"); },
       "invalid length 1, expected struct Parent with 3 elements at line 1 column 5"},
      {"array form too long",
       [] { return failure<Cwe>(R"([1,"x",2])"); },
       "trailing characters at line 1 column 8"},
      {"empty array of a one-field record",
       [] { return failure<Tag>("[]"); },
       "invalid length 0, expected struct Tag with 1 element at line 1 column 2"},
      {"32-bit overflow",
       [] { return failure<Cwe>(R"({"cweId":2147483648})"); },
       "invalid value: integer `2147483648`, expected i32 at line 1 column 19"},
      {"fraction in an integer field",
       [] { return failure<AffectedVersionAttribution>(R"({"firstSeen":1.5,"lastSeen":2})"); },
       "invalid type: floating point `1.5`, expected i64 at line 1 column 16"},
      {"null for a required integer",
       [] { return failure<DependencyMetrics>(R"({"firstOccurrence":null})"); },
       "invalid type: null, expected i64 at line 1 column 23"},
      {"not a UUID",
       [] { return failure<Parent>(R"({"name":"n","uuid":"1234"})"); },
       "UUID parsing failed: invalid length: expected length 32 for simple format, found 4 at "
       "line 1 column 25"},
      {"UUID with a bad digit",
       [] {
         // Two positions appear in the message: 36 counts inside the UUID text, where `g` is the
         // last character, and 57 is the column of the closing quote in the whole JSON.
         return failure<OidcGroup>(R"({"name":"n","uuid":"6a1f3c2e-9b1d-4e55-8c0a-1d2e3f4a5b6g"})");
       },
       "UUID parsing failed: invalid character: found `g` at 36 at line 1 column 57"},
      {"UUID that is no string",
       [] { return failure<ProjectVersion>(R"({"uuid":7})"); },
       "invalid type: integer `7`, expected a formatted UUID string at line 1 column 9"},
      {"null element in a list",
       [] { return failure<OrganizationalEntity>(R"({"urls":["a",null]})"); },
       "invalid type: null, expected a string at line 1 column 17"},
      {"malformed JSON under an unlisted key",
       [] { return failure<Tag>(R"({"x":{"a":[1,}]},"name":"t"})"); },
       "expected value at line 1 column 14"},
      {"object where opaque text is expected",
       [] { return failure<ListProjectsResponseItem>(R"({"directDependencies":[]})"); },
       "invalid type: sequence, expected a string at line 1 column 23"},
      {"the fault inside a nested record fails the outer one",
       [] {
         // The outer record is complete, and its parent lacks a uuid. The text before the parent's
         // brace is 90 characters and the parent is 35, so the error falls on the parent's closing
         // brace at 125.
         return failure<Component>(R"({"classifier":"LIBRARY","name":"n","uuid":")" +
                                   std::string(k_u) +
                                   R"(","parent":{"classifier":"LIBRARY","name":"p"}})");
       },
       "missing field `uuid` at line 1 column 125"},
      {"permission holding a user without lastPasswordChange",
       [] { return failure<Permission>(R"({"name":"p","managedUsers":[{"username":"u"}]})"); },
       "missing field `lastPasswordChange` at line 1 column 44"},
      {"service component without its project",
       [] { return failure<ServiceComponent>(with_uuid(R"("name":"s")")); },
       "missing field `project` at line 1 column 58"},
      {"license group risk weight out of range",
       [] { return failure<LicenseGroup>(with_uuid(R"("name":"g","riskWeight":-2147483649)")); },
       "invalid value: integer `-2147483649`, expected i32 at line 1 column 36"},
  });
}

// The counterpart of the failure table: inputs that look irregular but must read, with the value
// each one must give.
TEST(DeptrackRecords, AcceptWhatTheRulesAllow) {
  // Keys in any order, unlisted keys skipped, null as absent, both enumeration forms.
  auto p = from_text<Project>(
      R"({"uuid":")" + std::string(k_u) +
      R"(","hasChildren":true,"Name":"skipped","name":"n","classifier":{"APPLICATION":null},
      "collectionTag":null,"versions":[{}],"children":[],"deep":{"a":[[[[{}]]]]},"parent":null})");
  EXPECT_EQ(p.name, "n");
  // The object form names the variant as its single key with null as the value; a non-null value
  // there is an error, as the failure table shows.
  EXPECT_EQ(p.classifier, project::Classifier::Application);
  // This optional field is a pointer, so JSON null shows up as nullptr and not as std::nullopt.
  EXPECT_EQ(p.collection_tag, nullptr);
  // An empty array differs from an absent key: the optional is set and holds an empty list. ASSERT
  // stops the test here, since the next line dereferences it.
  ASSERT_TRUE(p.children.has_value());
  EXPECT_TRUE(p.children->empty());
  // The version was given as {}, so a ProjectVersion needs no uuid.
  EXPECT_EQ(p.versions->at(0).uuid, std::nullopt);

  // The array form: all fields by position, null for optional ones.
  auto parent = from_text<Parent>(R"(["n", ")" + std::string(k_u) + R"(", null])");
  // Position alone decides the field here: name, uuid, then version. A null still takes up its
  // place; leaving it out would make the array too short.
  EXPECT_EQ(parent.version, std::nullopt);
  // Builds a 31-element array, one per ProjectMetrics field, with 5 in places 6 and 10 and null
  // elsewhere. Adding or moving a field in that record means changing these numbers too.
  std::string metrics_array = "[";
  for (int i = 1; i <= 31; ++i) {
    metrics_array += (i == 6 || i == 10) ? "5" : "null";
    metrics_array += i < 31 ? "," : "]";
  }
  // Comparing the printed forms checks the whole record at once: the two 5s must land in the same
  // fields as when they are given by key.
  EXPECT_EQ(
      debug::to_string(from_text<ProjectMetrics>(metrics_array)),
      debug::to_string(from_text<ProjectMetrics>(R"({"firstOccurrence":5,"lastOccurrence":5})")));

  // Numbers: integers in float fields, the full 64-bit range.
  auto m = from_text<DependencyMetrics>(
      R"({"firstOccurrence":-9223372036854775808,"lastOccurrence":9223372036854775807,
          "inheritedRiskScore":5,"components":1,"vulnerableComponents":"skipped"})");
  EXPECT_EQ(m.inherited_risk_score, 5.0);
  // The smallest 64-bit value must survive exactly; a detour through a double could not hold all
  // such integers.
  EXPECT_EQ(m.first_occurrence, INT64_MIN);

  // The four UUID forms, digits in either case.
  for (const std::string form : {"6A1F3C2E9B1D4E558C0A1D2E3F4A5B6C",
                                 "6A1F3C2E-9B1D-4E55-8C0A-1D2E3F4A5B6C",
                                 "{6a1f3c2e-9b1d-4e55-8c0a-1d2e3f4a5b6c}",
                                 "urn:uuid:6a1f3c2e-9b1d-4e55-8c0a-1d2e3f4a5b6c"}) {
    SCOPED_TRACE(form);
    // Whatever form comes in, to_string gives the lower-case hyphenated one, so one expected value
    // serves all four.
    EXPECT_EQ(from_text<MappedLdapGroup>(R"({"dn":"d","uuid":")" + form + "\"}").uuid.to_string(),
              k_u);
  }
  // A permission's "teams" and "serviceAccounts" are unlisted: their contents are never read.
  EXPECT_EQ(failure<Permission>(R"({"name":"p","teams":[{}],"serviceAccounts":[{}]})"), "");
}

// What 4.13 to 4.14 and 5.0 servers send for ordinary data must read.
TEST(DeptrackRecords, ReadWhatCurrentServersSend) {
  // Leaves out hasChildren and gives metrics without either occurrence time, so the checks below
  // prove that these keys may be absent. The external reference type is spelled with an underscore
  // on purpose.
  auto item = from_text<ListProjectsResponseItem>(std::string(R"({"name":"shop","uuid":")") + k_u +
                                                  R"(","collectionLogic":"NONE","classifier":"NONE",
          "externalReferences":[{"type":"model_card","url":"u"}],
          "metrics":{"findingsTotal":0}})");
  EXPECT_FALSE(item.has_children.has_value());
  EXPECT_EQ(item.collection_logic, list_projects_response_item::CollectionLogic::None);
  EXPECT_EQ(item.classifier, list_projects_response_item::Classifier::None);
  // Reading takes "model_card" although writing gives "model-card", as the wire_text check further
  // down shows.
  EXPECT_EQ((*item.external_references)[0].type, external_reference::Type::ModelCard);
  EXPECT_FALSE(item.metrics->first_occurrence.has_value());
  EXPECT_FALSE(item.metrics->last_occurrence.has_value());

  auto project = from_text<Project>(std::string(R"({"name":"p","uuid":")") + k_u +
                                    R"(","collectionLogic":"NONE","classifier":"NONE"})");
  EXPECT_EQ(project.collection_logic, project::CollectionLogic::None);
  EXPECT_EQ(project.classifier, project::Classifier::None);

  // Inside a component and inside a vulnerability's components.
  const std::string nested = std::string(R"({"name":"c","uuid":")") + k_u +
                             R"(","classifier":"LIBRARY","project":{"name":"p","uuid":")" + k_u +
                             R"(","collectionLogic":"NONE"}})";
  // The project nested in a component must take NONE just like a top-level one. The same text is
  // then reused as an element of a vulnerability's list.
  EXPECT_EQ(from_text<Component>(nested).project->collection_logic, project::CollectionLogic::None);
  auto vulnerability =
      from_text<Vulnerability>(std::string(R"({"source":"NVD","vulnId":"X","uuid":")") + k_u +
                               R"(","components":[)" + nested + "]}");
  EXPECT_EQ((*vulnerability.components)[0].project->collection_logic,
            project::CollectionLogic::None);

  // One classification for projects and components (4.13 on), none on legacy components (5.0),
  // also where a vulnerability nests them.
  const std::string unclassified = std::string(R"({"name":"u","uuid":")") + k_u + R"("})";
  // Together with the unclassified text this keeps two cases apart: the variant None for a
  // classifier sent as "NONE", and std::nullopt for a key that was not sent.
  const std::string classified_none =
      std::string(R"({"name":"n","uuid":")") + k_u + R"(","classifier":"NONE"})";
  EXPECT_EQ(from_text<Component>(classified_none).classifier, component::Classifier::None);
  EXPECT_EQ(from_text<Component>(unclassified).classifier, std::nullopt);
  auto listed =
      from_text<Vulnerability>(std::string(R"({"source":"NVD","vulnId":"X","uuid":")") + k_u +
                               R"(","components":[)" + unclassified + "," + classified_none + "]}");
  // The list keeps the order of the JSON, so element 0 is the component without a classifier and
  // element 1 the one with "NONE".
  EXPECT_EQ((*listed.components)[0].classifier, std::nullopt);
  EXPECT_EQ((*listed.components)[1].classifier, component::Classifier::None);
  // NONE is accepted as a value, so the read goes on to the closing brace at column 21 and fails
  // there for the missing name.
  EXPECT_EQ(failure<Component>(R"({"classifier":"NONE"})"),
            "missing field `name` at line 1 column 21");

  // The wire form written back is the documented one; the lists name the added values.
  EXPECT_EQ(json::wire_text(external_reference::Type::ModelCard), "model-card");
  EXPECT_EQ(failure<Project>(std::string(R"({"name":"p","uuid":")") + k_u +
                             R"(","collectionLogic":"SOME"})"),
            "unknown variant `SOME`, expected one of `AGGREGATE_DIRECT_CHILDREN`, "
            "`AGGREGATE_DIRECT_CHILDREN_WITH_TAG`, `AGGREGATE_LATEST_VERSION_CHILDREN`, `NONE` at "
            "line 1 column 82");
}

// Tests Uuid::parse without JSON around it, so the messages carry no line or column.
TEST(DeptrackUuid, ReadsFourFormsAndNamesTheFault) {
  // Character positions count from one over the whole input, prefix included: the brace moves `x`
  // to 37, and the nine characters of "urn:uuid:" move `_` to 18. Groups count from zero, so group
  // 4 is the last. The hyphenated inputs with a wrong group count or a wrong first group are still
  // 36 characters long, so total length alone would not find them.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"6a1f3c2e-9b1d-4e55-8c0a-1d2e3f4a5b6c", k_u},
      {"6A1F3C2E9B1D4E558C0A1D2E3F4A5B6C", k_u},
      {"{6A1F3C2E-9b1d-4e55-8c0a-1d2e3f4a5b6c}", k_u},
      {"urn:uuid:6a1f3c2e-9b1d-4e55-8c0a-1d2e3f4a5b6c", k_u},
      {"", "invalid length: expected length 32 for simple format, found 0"},
      {"6a1f3c2e9b1d4e558c0a1d2e3f4a5b6",
       "invalid length: expected length 32 for simple format, found 31"},
      {"6a1f3c2e-9b1d-4e55-8c0a1d2e3f4a5b6cd", "invalid group count: expected 5, found 4"},
      {"6a1f3c2e9-b1d-4e55-8c0a-1d2e3f4a5b6c",
       "invalid group length in group 0: expected 8, found 9"},
      {"6a1f3c2e-9b1d-4e55-8c0a-1d2e3f4a5b6",
       "invalid group length in group 4: expected 12, found 11"},
      {"{6a1f3c2e-9b1d-4e55-8c0a-1d2e3f4a5b6x}", "invalid character: found `x` at 37"},
      {"urn:uuid:6a1f3c2e_9b1d-4e55-8c0a-1d2e3f4a5b6c", "invalid character: found `_` at 18"},
      {"6a1f3c2e 9b1d 4e55 8c0a 1d2e3f4a5b6c", "invalid character: found ` ` at 9"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    // Success and failure both come back as a string, so one comparison covers good and bad rows.
    // The init-capture is there because C++17 lambdas cannot capture a structured binding by name.
    EXPECT_EQ(
        ferry_test::outcome_of<UuidError>([&text = text] { return Uuid::parse(text).to_string(); }),
        expected);
  }
}

// `depth` records nested through `key`, innermost first, inside a JSON array.
std::string nested(const std::string& open, const std::string& close, int depth) {
  // With depth 2 the result is [ open open close close ]. The opening text must end where a nested
  // value may start, and the closing text must end exactly what one opening began.
  std::string text = "[";
  for (int i = 0; i < depth; ++i) {
    text += open;
  }
  for (int i = 0; i < depth; ++i) {
    text += close;
  }
  return text + "]";
}

// Recursive records let the input decide how deep the reader recurses, so a limit must turn deep
// nesting into an ordinary error before the stack runs out.
TEST(DeptrackRecords, StopHostileNestingAtTheDepthLimit) {
  const std::string component_open =
      R"({"classifier":"LIBRARY","name":"c","uuid":")" + std::string(k_u) + R"(","parent":)";
  const std::string component_close = "}";
  // The outer array is the first of 127 open levels: 126 nested components still read.
  auto read_components = [&](int depth) {
    std::string text = nested(component_open, component_close, depth);
    // The innermost "parent" gets a null.
    auto pos = text.rfind("\"parent\":");
    // The 9 is the length of "parent": with its quotes and colon, so null lands right after the
    // last colon. Without it the innermost record would have a key but no value, and the text
    // would be malformed.
    text.insert(pos + 9, "null");
    return list_from_text<Component>(text);
  };
  // All components hang below one another, so the list itself has a single element.
  EXPECT_EQ(read_components(126).size(), 1u);
  // One more component makes 128 open levels with the outer array, one past the limit.
  const auto too_deep = ferry_test::caught<json::Error>([&] { read_components(127); });
  ASSERT_TRUE(too_deep);
  // Only the bare message is compared here, without the line and column that the display form
  // adds.
  EXPECT_EQ(too_deep->message(), "recursion limit exceeded");

  struct Case {
    const char* what;
    std::string open;
    std::string close;
    std::function<void(const std::string&)> read;
  };
  // The first two patterns leave one level open per copy, because the service's project closes
  // again before its parent begins. The other three leave four open: object, array, object, array.
  // With 200 copies each text goes well past 127 levels.
  const std::vector<Case> cases{
      {"project parents",
       R"({"name":"p","uuid":")" + std::string(k_u) + R"(","parent":)",
       "}",
       [](const std::string& t) { list_from_text<Project>(t); }},
      {"service parents",
       R"({"name":"s","uuid":")" + std::string(k_u) + R"(","project":{"name":"p","uuid":")" +
           std::string(k_u) + R"("},"parent":)",
       "}",
       [](const std::string& t) { list_from_text<ServiceComponent>(t); }},
      {"vulnerabilities and components",
       R"({"source":"NVD","vulnId":"v","uuid":")" + std::string(k_u) +
           R"(","components":[{"classifier":"LIBRARY","name":"c","uuid":")" + std::string(k_u) +
           R"(","vulnerabilities":[)",
       "]}]}",
       [](const std::string& t) { list_from_text<Vulnerability>(t); }},
      {"teams and users",
       R"({"name":"t","uuid":")" + std::string(k_u) +
           R"(","managedUsers":[{"username":"u","lastPasswordChange":0,"teams":[)",
       "]}]}",
       [](const std::string& t) { list_from_text<Team>(t); }},
      {"licenses and groups",
       R"({"licenseId":"l","name":"n","uuid":")" + std::string(k_u) +
           R"(","licenseGroups":[{"name":"g","uuid":")" + std::string(k_u) + R"(","licenses":[)",
       "]}]}",
       [](const std::string& t) { list_from_text<License>(t); }},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.what);
    if (const auto e =
            ferry_test::caught<json::Error>([&] { tc.read(nested(tc.open, tc.close, 200)); })) {
      EXPECT_EQ(e->message(), "recursion limit exceeded");
    }
  }
  // Values that are only skipped do not count.
  std::string deep_skipped =
      R"({"name":"t","x":)" + std::string(5000, '[') + std::string(5000, ']') + "}";
  // The name comes after 5000 nested arrays, so reading it also shows that the skip ended at the
  // right bracket.
  EXPECT_EQ(from_text<Tag>(deep_skipped).name, "t");
}

// Debug text uses the C++ member names and variant names, not the JSON keys: firstSeen prints as
// first_seen and "OSSINDEX" as Ossindex.
TEST(DeptrackRecords, ShowDebugFormsByDeclaredNamesAndVariantNames) {
  auto parent = from_text<Parent>(R"({"name":"p\"q","uuid":"6A1F3C2E9B1D4E558C0A1D2E3F4A5B6C"})");
  // The name is p"q in memory and is escaped again for printing, while the UUID, given without
  // hyphens in upper case, prints in its usual form.
  EXPECT_EQ(
      debug::to_string(parent),
      R"(Parent { name: "p\"q", uuid: 6a1f3c2e-9b1d-4e55-8c0a-1d2e3f4a5b6c, version: None })");
  auto attribution =
      from_text<AffectedVersionAttribution>(R"({"firstSeen":1,"lastSeen":2,"source":"OSSINDEX"})");
  EXPECT_EQ(debug::to_string(attribution),
            "AffectedVersionAttribution { first_seen: 1, last_seen: 2, source: Some(Ossindex) }");
  auto epss = from_text<Epss>(R"({"score":3})");
  // The integer 3 was read into a floating-point field and so prints as 3.0. In the pretty form a
  // set optional takes lines of its own, while None stays on one.
  EXPECT_EQ(
      debug::to_pretty_string(epss),
      "Epss {\n    cve: None,\n    percentile: None,\n    score: Some(\n        3.0,\n    ),\n}");
  auto group = from_text<MappedOidcGroup>(
      with_uuid(R"("group":{"name":"g","uuid":")" + std::string(k_u) + "\"}"));
  // The group is held by pointer but prints as Some(...) with its contents, never as an address.
  EXPECT_EQ(debug::to_string(group),
            "MappedOidcGroup { group: Some(OidcGroup { name: \"g\", uuid: " + std::string(k_u) +
                " }), uuid: " + k_u + " }");
}

TEST(DeptrackRecords, MaskSecretsInEveryDebugForm) {
  // The lambda is called at once, so this is the finished JSON and not a function. It puts the
  // same secret in an API key and in both password fields; the second key and the second user
  // carry none.
  const std::string team_with = [](const std::string& secret) {
    return R"({"name":"t","uuid":")" + std::string(k_u) + R"(","apiKeys":[{"key":")" + secret +
           R"(","publicId":"pub"},{}],"managedUsers":[{"username":"u","lastPasswordChange":0,"newPassword":")" +
           secret + R"(","confirmPassword":")" + secret +
           R"("},{"username":"v","lastPasswordChange":1}]})";
  }("hunter2-long-secret");
  auto team = from_text<Team>(team_with);
  const std::string shown = debug::to_string(team);
  // Searching for just the beginning of the secret also catches output that cuts it short.
  EXPECT_EQ(shown.find("hunter2"), std::string::npos);
  EXPECT_NE(
      shown.find("ApiKey { comment: None, created: None, expires_at: None, key: Some(***), "
                 "last_used: None, legacy: None, masked_key: None, public_id: Some(\"pub\") }"),
      std::string::npos);
  EXPECT_NE(shown.find("key: None"), std::string::npos);
  EXPECT_NE(shown.find("ManagedUser { confirm_password: Some(***), email: None"),
            std::string::npos);
  EXPECT_NE(shown.find("new_password: Some(***)"), std::string::npos);
  // An unset password prints None, not the mask, so the output still tells whether one was given.
  EXPECT_NE(shown.find("ManagedUser { confirm_password: None"), std::string::npos);

  // The mask tells neither the characters nor the length.
  std::string short_secret = team_with;
  // Replaces each occurrence until none is left; 19 is the secret's length. The replacement must
  // not contain the searched text, or the loop would not end.
  for (std::size_t at; (at = short_secret.find("hunter2-long-secret")) != std::string::npos;) {
    short_secret.replace(at, 19, "x");
  }
  // A secret of one character and one of 19 must print identically, in the compact form here and
  // in the pretty form below.
  EXPECT_EQ(debug::to_string(from_text<Team>(short_secret)), shown);
  EXPECT_EQ(debug::to_pretty_string(from_text<Team>(short_secret)), debug::to_pretty_string(team));
}

} // namespace
} // namespace deptrack_client::models
