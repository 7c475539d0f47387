/*
 * Checks the audit readers of both formats and the outdated reader, on fixtures and on small
 * reports built in place. The builders splice members into an otherwise complete report, so a case
 * holds just the part under test, and the outcome helpers turn a read into "ok" or an error text.
 * The case tables compare those texts whole, with path, line and column, so a change to a
 * builder's fixed text moves the expected columns of the cases that use it. The last tests cover
 * nesting depth and the display and debug forms of the error type.
 */
#include "npm_reports/audit.hpp"
#include "npm_reports/error.hpp"
#include "npm_reports/outdated.hpp"
#include "platform/fs/fs.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace npm_reports {
namespace {

using audit::NpmAuditDataV1;
using audit::NpmAuditDataV2;
using ::testing::HasSubstr;

const std::string k_testdata = FERRY_TESTDATA;

std::string fixture(const std::string& name) {
  return platform::fs::read_file(k_testdata + "/" + name);
}

// The display text of the error that reading `text` as report `format` gives, or "ok".
std::string audit_error(int format, const std::string& text) {
  return ferry_test::outcome_of<Error>([&] { (void)audit::read_report(format, text); },
                                       "ok",
                                       [](const Error& e) {
                                         // Faults in the text must come as `JsonPathError`;
                                         // another kind fails the test even if its display text
                                         // happens to match.
                                         EXPECT_EQ(e.kind(), Error::Kind::JsonPathError);
                                         return e.display();
                                       });
}

// Unlike `audit_error`, this does not check the error's kind; the text is the one that
// `outcome_of` makes by default.
std::string outdated_error(const std::string& text) {
  return ferry_test::outcome_of<Error>([&] { (void)outdated::read_report(text); }, "ok");
}

// `expected` is "ok" or an error text. For `check_cases` the text starts at the path, as in ".:
// missing field ..."; the outdated cases write out the full prefix.
struct Case {
  std::string input;
  std::string expected;
};

void check_cases(int format, const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    // One expectation serves the whole table, so the trace is what tells which input failed.
    SCOPED_TRACE(c.input);
    EXPECT_EQ(audit_error(format, c.input),
              c.expected == "ok" ? c.expected : "Error parsing JSON (with path): " + c.expected);
  }
}

// A single member without outer braces, ready to be spliced into a report. It holds every required
// count, so a case built on it does not fail in its metadata.
const std::string k_meta_v1 = R"("metadata":{"vulnerabilities":{"info":0,"low":0,"moderate":0,)"
                              R"("high":0,"critical":0},"dependencies":0,"devDependencies":0,)"
                              R"("optionalDependencies":0,"totalDependencies":0})";
const std::string k_meta_v2 = R"("metadata":{"vulnerabilities":{"total":0,"info":0,"low":0,)"
                              R"("moderate":0,"high":0,"critical":0},"dependencies":{"total":0,)"
                              R"("prod":0,"dev":0,"optional":0,"peer":0,"peerOptional":0}})";

// A format-1 report with the given actions and advisories members.
std::string v1(const std::string& actions, const std::string& advisories = "{}") {
  // The metadata stands last, so its length does not shift the column of an error in the actions
  // or advisories. The actions value starts at column 12, after the 11 characters of
  // `{"actions":`.
  return R"({"actions":)" + actions + R"(,"advisories":)" + advisories + "," + k_meta_v1 + "}";
}

// A format-2 report with one package "p" whose members are `members`.
std::string v2_package(const std::string& members) {
  // The members start at column 26, after the 25 characters of `{"vulnerabilities":{"p":{`. The
  // members `"name":"p","isDirect":"no"` are 26 characters long, so their bad value ends at column
  // 25 + 26 = 51.
  return R"({"vulnerabilities":{"p":{)" + members + "}}," + k_meta_v2 + "}";
}

// The required members of an advisory except `created`, `updated` and `deleted`. The text ends in
// a comma, so at least one member must follow it.
const std::string k_advisory_head =
    R"("id":1,"title":"t","findings":[],"severity":"low","access":"public",)"
    R"("recommendation":"r","overview":"o","url":"u",)";

std::string v1_advisory(const std::string& members) {
  // The wrapper takes 33 characters and the head 114, so `members` starts at column 148. With
  // `"created":null` the key and colon fill columns 148 to 157 and the null ends at 161, the
  // column that the table expects.
  return v1("[]", R"({"1":{)" + k_advisory_head + members + "}}");
}

TEST(AuditFormat1, ReadsARealisticReport) {
  auto data = audit::read_report(1, fixture("audit_v1.json"));
  const auto& report = std::get<NpmAuditDataV1>(data);
  EXPECT_EQ(report.run_id, "5c3b7b2e-6f0c-4b1a-9d6e-2f4a1c0e9b31");
  // An ASSERT, because the lines below index up to `actions[3]` and must not run on a shorter
  // list.
  ASSERT_EQ(report.actions.size(), 4U);
  // The tag stands first, in the middle or last: the variant is the same.
  const auto& install = std::get<audit::InstallAction>(report.actions[0]);
  // The debug form shows the path as a list of names, already split at ">".
  EXPECT_EQ(platform::debug::to_string(install.resolves[0]),
            R"(Resolves { id: 1179, path: ["mocha", "mkdirp", "minimist"], dev: true, )"
            R"(optional: false, bundled: false })");
  EXPECT_TRUE(install.is_major);
  EXPECT_EQ(std::get<audit::UpdateAction>(report.actions[1]).depth, 2U);
  EXPECT_EQ(std::get<audit::ReviewAction>(report.actions[3]).module, "handlebars");
  // Keys in byte order, whatever the document order.
  std::vector<std::string> keys;
  for (const auto& [key, advisory] : report.advisories) {
    keys.push_back(key);
  }
  // Byte order compares "1" with "7" first, so "1179" comes before "755" although it is the larger
  // number.
  EXPECT_EQ(keys, (std::vector<std::string>{"1179", "755"}));
  const auto& advisory = report.advisories.at("1179");
  EXPECT_EQ(platform::time::format_rfc3339(advisory.created), "2020-03-11T21:50:27.39Z");
  EXPECT_FALSE(advisory.deleted.has_value());
  EXPECT_EQ(advisory.severity, audit::Severity::Low);
  EXPECT_EQ(advisory.findings[0].paths,
            (std::vector<audit::ModulePath>{{"mocha", "mkdirp", "minimist"}}));
  // The offset is kept as written.
  EXPECT_EQ(report.advisories.at("755").created.offset().seconds(), 3600);
}

// The rules shown here: unknown members and text after the report are ignored; a missing required
// member is an error, and the first one in record order is named; an optional member may be absent
// or null. A null still counts as given, so a second `runId` after a null one is a duplicate. An
// array may stand for a record, but it must then hold an element for each field, optional ones
// included: 21 for an advisory, with 20 being an error.
TEST(AuditFormat1, RecordRules) {
  // Columns point at the last character read. After the 14 characters of `{"runId":null,` the
  // second `"runId"` fills columns 15 to 21, so the duplicate is reported at 21, before its value
  // is looked at. A missing member is known only at the closing brace: `{"advisories":{}}` is 17
  // characters long and fails at column 17. For `id`, a string is an invalid type, while -1 is an
  // integer outside the range and so an invalid value.
  check_cases(
      1,
      {
          {v1("[]") + " {\"second\": 1}", "ok"},
          {R"({"extra":{"a":[1]},)" + v1("[]").substr(1), "ok"},
          {R"({"runId":null,)" + v1("[]").substr(1), "ok"},
          {R"({"runId":null,"runId":"x",)" + v1("[]").substr(1),
           ".: duplicate field `runId` at line 1 column 21"},
          {R"({"actions":[],"advisories":{}})", ".: missing field `metadata` at line 1 column 30"},
          {R"({"advisories":{}})", ".: missing field `actions` at line 1 column 17"},
          {"", ".: EOF while parsing a value at line 1 column 0"},
          {"[]",
           ".: invalid length 0, expected struct NpmAuditDataV1 with 5 elements at line 1 "
           "column 2"},
          {"7", ".: invalid type: integer `7`, expected struct NpmAuditDataV1 at line 1 column 1"},
          {v1_advisory(R"("created":"2020-01-01T00:00:00Z","deleted":null)"),
           "advisories.1: missing field `updated` at line 1 column 195"},
          {v1_advisory(R"("created":"2020-01-01T00:00:00Z","updated":null,"deleted":null)"), "ok"},
          {v1_advisory(R"("created":null,"updated":null,"deleted":null)"),
           "advisories.1.created: invalid type: null, expected a string at line 1 column 161"},
          {v1_advisory(R"("created":"2020-01-01","updated":null,"deleted":null)"),
           "advisories.1.created: invalid RFC 3339 date-time: expected 'T' between date and time "
           "at "
           "byte 10 "
           "at line 1 column 169"},
          {v1_advisory(R"("created":"2020-01-01T00:00:00Z","updated":null,"deleted":null,)"
                       R"("findings":[])"),
           "advisories.1: duplicate field `findings` at line 1 column 220"},
          {v1("[]", R"({"1":{"findings":[{"version":1,"paths":[]}]}})"),
           "advisories.1.findings[0].version: invalid type: integer `1`, expected a string at line "
           "1 "
           "column 57"},
          {v1("[]",
              R"({"1":[1,"t",[{"version":"1","paths":["a>b","c"]}],null,null,"low",null,null,)"
              R"("public",null,"r",null,null,null,"2020-01-01T00:00:00Z",null,null,null,null,)"
              R"("o","u"]})"),
           "ok"},
          {v1("[]",
              R"({"1":[1,"t",[],null,null,"low",null,null,"public",null,"r",null,null,null,)"
              R"("2020-01-01T00:00:00Z",null,null,null,null,"o"]})"),
           "advisories.1: invalid length 20, expected struct Advisory with 21 elements at line 1 "
           "column 148"},
          {v1("[]", R"({"1":{"id":"1179"}})"),
           "advisories.1.id: invalid type: string \"1179\", expected u64 at line 1 column 44"},
          {v1("[]", R"({"1":{"id":-1}})"),
           "advisories.1.id: invalid value: integer `-1`, expected u64 at line 1 column 40"},
      });
}

TEST(AuditFormat1, AdvisoriesKeepByteOrderAndTheLaterOfTwoKeys) {
  const std::string advisory = R"("created":"2020-01-01T00:00:00Z","updated":null,"deleted":null)";
  // A repeated "title" would be a duplicate: build the head without it.
  std::string head = k_advisory_head;
  // 12 is the length of `"title":"t",` with its comma; the rest stays a valid run of members
  // ending in a comma.
  head.erase(head.find(R"("title":"t",)"), 12);
  auto with_title = [&](const std::string& title) {
    return "{" + head + R"("title":")" + title + "\"," + advisory + "}";
  };
  // The keys are given as 9, 10, 100, 100. Whole-advisory replacement is seen through the title:
  // the second "100" turns "old" into "new". A repeated key is fine here because this is a map; a
  // repeated member of a record is an error.
  auto data = audit::read_report(1,
                                 v1("[]",
                                    R"({"9":)" + with_title("nine") + R"(,"10":)" +
                                        with_title("ten") + R"(,"100":)" + with_title("old") +
                                        R"(,"100":)" + with_title("new") + "}"));
  std::vector<std::string> seen;
  for (const auto& [key, a] : std::get<NpmAuditDataV1>(data).advisories) {
    seen.push_back(key + "=" + a.title);
  }
  // "10" is a prefix of "100" and so sorts before it, and both sort before "9".
  EXPECT_EQ(seen, (std::vector<std::string>{"10=ten", "100=new", "9=nine"}));
}

// A text with n markers gives n + 1 names: "a>>b" has two markers and three names, the middle one
// empty. Blanks around a marker belong to the names. The texts go into the JSON without escaping,
// so a new case must not hold quotes or backslashes.
TEST(AuditFormat1, ModulePathsSplitAtEveryMarker) {
  const std::vector<std::pair<std::string, audit::ModulePath>> cases = {
      {"a>b>c", {"a", "b", "c"}},
      {"a>>b", {"a", "", "b"}},
      {">a", {"", "a"}},
      {"a>", {"a", ""}},
      {"", {""}},
      {" a > b", {" a ", " b"}},
  };
  for (const auto& [text, path] : cases) {
    SCOPED_TRACE(text);
    auto data =
        audit::read_report(1,
                           v1(R"([{"action":"review","module":"m","resolves":[{"id":1,"path":")" +
                              text + R"(","dev":false,"optional":false,"bundled":false}]}])"));
    // `std::get` throws if the action was read as another variant, so this line also checks the
    // tag.
    const auto& review = std::get<audit::ReviewAction>(std::get<NpmAuditDataV1>(data).actions[0]);
    EXPECT_EQ(review.resolves[0].path, path);
  }
}

// An action's members are held until its tag is known and are then read as the chosen variant.
// Faults in held members therefore carry the path and end column of the action, not of the member.
// Faults in the tag itself are found during the first pass and keep their exact place.
TEST(AuditFormat1, ActionsReadTheirTagFirstAndReportAtTheAction) {
  // Listed twice in one action below: equal elements of a list are accepted, while a member
  // repeated within one object is not.
  const std::string r = R"({"id":1,"path":"a","dev":false,"optional":false,"bundled":false})";
  // An action starts at column 13. The second `"action"` key ends at column 39 and is reported
  // there, but the second `"module"` is reported at 71, where its 59-character action ends.
  // Likewise "yes" for `dev` fails at 122, the end of the action, with no path below `actions[0]`.
  // In the array form the tag is not counted: `["review",[],"m"]` has length 2 of 3, and a null
  // must fill the place of the optional depth.
  check_cases(
      1,
      {
          {v1(R"([{"resolves":[],"module":"m","target":"1","isMajor":false,"action":"install"}])"),
           "ok"},
          {v1(R"([{"action":"update","resolves":[],"module":"m","target":"1","isMajor":true}])"),
           "ok"},
          {v1(R"([["review",[],"m",null]])"), "ok"},
          {v1(R"([{"action":"review","resolves":[],"module":"m","depth":null}])"), "ok"},
          {v1(R"([{"action":"install","resolves":[],"module":"m","target":"1"}])"),
           "actions[0]: missing field `isMajor` at line 1 column 72"},
          {v1(R"([{"action":"install","resolves":[]}])"),
           "actions[0]: missing field `module` at line 1 column 46"},
          {v1(R"([{"action":"review","resolves":[],"module":"m","depth":-1}])"),
           "actions[0]: invalid value: integer `-1`, expected u32 at line 1 column 69"},
          {v1(R"([{"action":"Install"}])"),
           "actions[0].action: unknown variant `Install`, expected one of `install`, `update`, "
           "`review` at line 1 column 31"},
          {v1(R"([{"action":1}])"),
           "actions[0].action: invalid type: integer `1`, expected variant identifier at line 1 "
           "column 23"},
          {v1(R"([{"action":"review","action":"review"}])"),
           "actions[0]: duplicate field `action` at line 1 column 39"},
          {v1(R"([{"module":"m"}])"), "actions[0]: missing field `action` at line 1 column 26"},
          // The tag is found before any field is looked at.
          {v1(R"([{"module":5,"action":"fix"}])"),
           "actions[0].action: unknown variant `fix`, expected one of `install`, `update`, "
           "`review` at line 1 column 38"},
          {v1(R"([{"action":"review","module":"m","module":"n","resolves":[]}])"),
           "actions[0]: duplicate field `module` at line 1 column 71"},
          {v1(R"([{"action":"review","module":"m","resolves":[{"id":1,"path":"a","dev":"yes",)"
              R"("optional":false,"bundled":false}]}])"),
           "actions[0]: invalid type: string \"yes\", expected a boolean at line 1 column 122"},
          {v1(R"([["review",[],"m"]])"),
           "actions[0]: invalid length 2, expected struct variant "
           "Action::Review with 3 elements at "
           "line 1 column 29"},
          {v1(R"([["review",[],"m",null,1]])"),
           "actions[0]: invalid length 4, expected 3 elements in sequence at line 1 column 36"},
          {v1(R"([[]])"), "actions[0]: missing field `action` at line 1 column 14"},
          {v1(R"([[7]])"),
           "actions[0][0]: invalid type: integer `7`, expected variant identifier "
           "at line 1 column 14"},
          {v1(R"(["install"])"),
           "actions[0]: invalid type: string \"install\", expected "
           "internally tagged enum Action at "
           "line 1 column 21"},
          {v1(R"([{"action":"review","module":"m","resolves":[[1,"a",false,false,false,true]]}])"),
           "actions[0]: invalid length 6, expected 5 elements in sequence at line 1 column 88"},
          {v1(R"([{"action":"review","module":"m","resolves":[[1,"a",false,false]]}])"),
           "actions[0]: invalid length 4, expected struct Resolves with 5 elements at line 1 "
           "column 77"},
          {v1(R"([{"action":"review","module":"m","resolves":[)" + r + "," + r + "]}]"), "ok"},
          // The members are held until the tag is read: a syntax error among them ends its path
          // at the action.
          {v1(R"([{"action":"review","module":"m","resolves":[{"bundled":tru}]}])"),
           "actions[0]: expected ident at line 1 column 71"},
      });
}

TEST(AuditFormat2, ReadsARealisticReport) {
  auto data = audit::read_report(2, fixture("audit_v2.json"));
  const auto& report = std::get<NpmAuditDataV2>(data);
  // An optional compared with a plain value: an absent version would also fail here.
  EXPECT_EQ(report.audit_report_version, 2U);
  std::vector<std::string> names;
  for (const auto& [name, package] : report.vulnerabilities) {
    names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"minimist", "mkdirp", "moment"}));
  const auto& mkdirp = report.vulnerabilities.at("mkdirp");
  // A bare string in "via" becomes `NameOnly`; the dependency it names has its own entry in the
  // report.
  EXPECT_EQ(platform::debug::to_string(mkdirp.via), R"([NameOnly("minimist")])");
  EXPECT_EQ(platform::debug::to_string(mkdirp.fix_available),
            "Simple(FixSimple { is_sem_ver_major: true })");
  EXPECT_EQ(platform::debug::to_string(report.vulnerabilities.at("minimist").fix_available),
            "BoolOnly(true)");
  const auto& moment = report.vulnerabilities.at("moment");
  // `Full` is tried before `Simple`. In the other order this object would match `Simple`, which
  // skips unknown members, and the name and version would be lost.
  EXPECT_EQ(platform::debug::to_string(moment.fix_available),
            R"(Full(FixFull { name: "moment", version: "2.30.1", is_sem_ver_major: false }))");
  const auto& advisory = std::get<audit::VulnerabilityAdvisory>(moment.via[0]);
  EXPECT_EQ(advisory.source, 1087711U);
  // An ASSERT, because the next line reads through the optional.
  ASSERT_TRUE(advisory.cvss.has_value());
  // 7.5 has an exact binary form, so comparing for equality is sound here.
  EXPECT_EQ(advisory.cvss->score, 7.5);
}

TEST(AuditFormat2, ShapesAndErrors) {
  // The members of a package except "via" and "fixAvailable", which `with` adds behind it. It is
  // 80 characters long.
  const std::string package_tail =
      R"("name":"p","severity":"low","isDirect":false,"effects":[],"range":"*","nodes":[])";
  auto with = [&](const std::string& via, const std::string& fix) {
    return v2_package(package_tail + R"(,"via":)" + via + R"(,"fixAvailable":)" + fix);
  };
  const std::string advisory =
      R"("source":1,"name":"p","dependency":"p","title":"t","url":"u","severity":"low","range":"*")";
  // An untagged value that fits no shape gives one general message at the end of the value; the
  // reason, such as a missing `url` or a negative `source`, is not told. For the fix `{}`, 25
  // characters of wrapper, 80 of tail, 7 of `,"via":`, 2 of `[]` and 16 of `,"fixAvailable":` come
  // first, so the value fills columns 131 and 132. The fix with a name but no version is accepted
  // because it fails as `Full` and then matches `Simple`, where the name is an unknown member.
  check_cases(
      2,
      {
          {R"({"vulnerabilities":{},)" + k_meta_v2 + "}", "ok"},
          {R"({"auditReportVersion":null,"vulnerabilities":{},)" + k_meta_v2 + "}", "ok"},
          {R"({"vulnerabilities":{}})", ".: missing field `metadata` at line 1 column 22"},
          {R"({})", ".: missing field `vulnerabilities` at line 1 column 2"},
          {with(R"(["q",{)" + advisory + R"(,"cvss":null}])", "false"), "ok"},
          {with(R"([{)" + advisory + R"(,"cvss":{"score":5}}])", "false"), "ok"},
          {with(R"([{)" + advisory + R"(,"future":1}])", "false"), "ok"},
          {with(
               R"([{"source":1,"name":"p","dependency":"p","title":"t","severity":"low","range":"*"}])",
               "false"),
           "vulnerabilities.p.via[0]: data did not match any variant of untagged enum "
           "Vulnerability "
           "at line 1 column 194"},
          {with(
               R"([{"source":-1,"name":"p","dependency":"p","title":"t","url":"u","severity":"low",)"
               R"("range":"*"}])",
               "false"),
           "vulnerabilities.p.via[0]: data did not match any variant of untagged enum "
           "Vulnerability "
           "at line 1 column 205"},
          {with("[]", R"({"name":"p","isSemVerMajor":true})"), "ok"},
          {with("[]", "{}"),
           "vulnerabilities.p.fixAvailable: data did not match any variant of untagged enum Fix at "
           "line 1 column 132"},
          {with("[]", R"("yes")"),
           "vulnerabilities.p.fixAvailable: data did not match any variant of untagged enum Fix at "
           "line 1 column 135"},
          // A held value is read whole before its shapes are tried: a syntax error inside it
          // ends its path at the value.
          {with(R"([{"url":[1,}]}])", "false"),
           "vulnerabilities.p.via[0]: expected value at line 1 column 124"},
          {with("[]", R"({"version":tru})"),
           "vulnerabilities.p.fixAvailable: expected ident at line 1 column 145"},
          {v2_package(R"("name":"p","isDirect":"no")"),
           "vulnerabilities.p.isDirect: invalid type: string \"no\", expected a boolean at line 1 "
           "column 51"},
          {R"({"vulnerabilities":{},"metadata":{"vulnerabilities":{"total":0,"info":0,"low":0,)"
           R"("moderate":0,"high":0,"critical":0},"dependencies":{"total":0,"prod":0,"dev":0,)"
           R"("optional":0,"peer":0}}})",
           "metadata.dependencies: missing field `peerOptional` at line 1 column 181"},
      });
}

TEST(Metadata, CountsAreUnsigned32BitAndExtraMembersAreSkipped) {
  // The dependencies are given in array form, one number for each of the six counts. The unknown
  // "extra" stands before "critical" to show that reading goes on behind a skipped member.
  auto with_critical = [](const std::string& value) {
    return R"({"vulnerabilities":{},"metadata":{"vulnerabilities":{"total":0,"info":0,"low":0,)"
           R"("moderate":0,"high":0,"extra":[1],"critical":)" +
           value + R"(},"dependencies":[0,0,0,0,0,0]}})";
  };
  // 4294967295 is the largest 32-bit value; one more must fail, not wrap to 0. The value starts at
  // column 126, so the ten digits end at 135, "-1" at 127 and "1.5" at 128. The fraction is an
  // invalid type, the integers outside the range are invalid values.
  check_cases(
      2,
      {
          {with_critical("4294967295"), "ok"},
          {with_critical("4294967296"),
           "metadata.vulnerabilities.critical: invalid value: integer "
           "`4294967296`, expected u32 at "
           "line 1 column 135"},
          {with_critical("-1"),
           "metadata.vulnerabilities.critical: invalid value: integer `-1`, expected u32 at line 1 "
           "column 127"},
          {with_critical("1.5"),
           "metadata.vulnerabilities.critical: invalid type: floating point `1.5`, expected u32 at "
           "line 1 column 128"},
      });
  auto data = audit::read_report(2, with_critical("7"));
  // The pretty debug form is part of the issue text.
  EXPECT_EQ(platform::debug::to_pretty_string(std::get<NpmAuditDataV2>(data).metadata),
            "MetadataV2 {\n"
            "    vulnerabilities: VulnerabilityCountsV2 {\n"
            "        total: 0,\n"
            "        info: 0,\n"
            "        low: 0,\n"
            "        moderate: 0,\n"
            "        high: 0,\n"
            "        critical: 7,\n"
            "    },\n"
            "    dependencies: DependencyCounts {\n"
            "        total: 0,\n"
            "        prod: 0,\n"
            "        dev: 0,\n"
            "        optional: 0,\n"
            "        peer: 0,\n"
            "        peer_optional: 0,\n"
            "    },\n"
            "}");
}

TEST(Severity, ReadsLowerCaseTextsAndTheUnitObjectForm) {
  // The severity value starts at column 48: 25 characters of wrapper, 11 of `"name":"p",` and 11
  // of `"severity":` precede it. The integer `3` thus fails at 48 and `"High"`, six characters
  // with its quotes, at 53.
  auto severity_of = [](const std::string& value) {
    return audit_error(2,
                       v2_package(R"("name":"p","severity":)" + value +
                                  R"(,"isDirect":false,"via":[],"effects":[],"range":"*",)"
                                  R"("nodes":[],"fixAvailable":false)"));
  };
  const std::string prefix = "Error parsing JSON (with path): vulnerabilities.p.severity: ";
  EXPECT_EQ(severity_of(R"("critical")"), "ok");
  // The object form has the variant text as its key and null as its value.
  EXPECT_EQ(severity_of(R"({"high":null})"), "ok");
  EXPECT_EQ(severity_of(R"("High")"),
            prefix + "unknown variant `High`, expected one of `none`, `info`, `low`, `moderate`, "
                     "`high`, `critical` at line 1 column 53");
  // The numeric value of an enumerator is not accepted: 3 does not read as `Moderate`.
  EXPECT_EQ(severity_of("3"),
            prefix + "invalid type: integer `3`, expected variant identifier at line 1 column 48");
}

TEST(Outdated, ReadsPackagesInByteOrder) {
  auto data = outdated::read_report(fixture("outdated.json"));
  std::vector<std::string> names;
  for (const auto& [name, status] : data.packages) {
    names.push_back(name);
  }
  // Upper-case letters have smaller byte values than lower-case ones, so "Zebra" comes first.
  EXPECT_EQ(names, (std::vector<std::string>{"Zebra", "is-number", "left-pad", "ms"}));
  EXPECT_EQ(platform::debug::to_string(data.packages.at("is-number")),
            R"(PackageStatus { wanted: "7.0.0", latest: "7.0.0", location: None, )"
            R"(dependent: Some("my-app"), package_type: "dependencies", homepage: None })");

  // A package may take the array form, with null in the places of its optional fields, but the
  // report itself is a map and has no array form. That is why "[]" fails here at column 1 with an
  // invalid type, whereas the format-1 record fails at column 2 with an invalid length.
  const std::vector<Case> cases = {
      {R"({"a":{"wanted":"1","latest":"2","type":"dependencies"}} trailing)", "ok"},
      {R"({"a":{"wanted":"1","latest":"2","type":"x"},"a":{"wanted":"3","latest":"3","type":"y"}})",
       "ok"},
      {R"({"a":["1","2",null,null,"dependencies",null]})", "ok"},
      {R"({"a":{"wanted":"1","latest":"2"}})",
       "Error parsing JSON (with path): a: missing field `type` at line 1 column 32"},
      {R"({"a":{"wanted":null,"latest":"2","type":"t"}})",
       "Error parsing JSON (with path): a.wanted: invalid type: null, expected a string at line 1 "
       "column 19"},
      {R"({"a":["1","2"]})",
       "Error parsing JSON (with path): a: invalid length 2, expected struct PackageStatus with 6 "
       "elements at line 1 column 14"},
      {R"({"a":true})",
       "Error parsing JSON (with path): a: invalid type: boolean `true`, expected struct "
       "PackageStatus at line 1 column 9"},
      {"", "Error parsing JSON (with path): .: EOF while parsing a value at line 1 column 0"},
      {"[]",
       "Error parsing JSON (with path): .: invalid type: sequence, expected a map at line 1 "
       "column 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(outdated_error(c.input), c.expected);
  }
  // Index 1 is the case that gives "a" twice; the table proves only that it is accepted, this line
  // that the later value stays. A case put before it would break the index.
  EXPECT_EQ(outdated::read_report(cases[1].input).packages.at("a").wanted, "3");
}

// A value under a key the records do not know is skipped whatever it holds, without recursion:
// reading goes on to the record's own errors. What is read stays bounded at 127 levels.
TEST(HostileInput, DeepUnknownValuesAreSkippedAndReadNestingIsBounded) {
  // A million levels would exhaust the stack of a reader that recursed once per level, so a reader
  // without a bound would crash here instead of failing an expectation.
  const std::string deep = std::string(1000000, '[') + std::string(1000000, ']');
  const auto skipped = Not(HasSubstr("recursion limit exceeded"));
  // The report still fails, but for its own missing member: proof that the reader got past the
  // deep value to the closing brace.
  EXPECT_THAT(audit_error(1, R"({"extra":)" + deep + "}"),
              AllOf(skipped, HasSubstr("missing field `actions`")));
  EXPECT_THAT(audit_error(2, R"({"extra":)" + deep + "}"),
              AllOf(skipped, HasSubstr("missing field `vulnerabilities`")));
  // An action holds its members as parsed values before it reads them: those are bounded.
  EXPECT_THAT(audit_error(1, R"({"actions":[{"action":"review","x":)" + deep + "}]}"),
              HasSubstr("recursion limit exceeded"));
  // The unknown "x" lies inside a package, yet it is skipped as at the top level, since a package
  // is read directly and not held first as an action is.
  EXPECT_THAT(outdated_error(R"({"a":{"x":)" + deep + "}}"),
              AllOf(skipped, HasSubstr("missing field `wanted`")));
  // "via" is a known member, so its nested value is read and not skipped, and the bound applies.
  EXPECT_THAT(audit_error(2, R"({"vulnerabilities":{"p":{"via":[)" + deep + "]}}}"),
              HasSubstr("recursion limit exceeded"));
  // The answer's object is the first level; 127 are read, the 128th is not.
  auto via_nested = [](std::size_t levels) {
    // Three objects are already open around the list: the report, "vulnerabilities" and "p". So
    // 127 levels need 124 brackets. `levels` must be at least 3, as the subtraction is unsigned.
    return R"({"vulnerabilities":{"p":{"via":)" + std::string(levels - 3, '[') +
           std::string(levels - 3, ']') + "}}}";
  };
  // This report is not valid either, since nested arrays are no cause; the check is just that the
  // error is not the nesting limit.
  EXPECT_THAT(audit_error(2, via_nested(127)), skipped);
  EXPECT_THAT(audit_error(2, via_nested(128)), HasSubstr("recursion limit exceeded"));
}

TEST(Error, DisplayAndDebugFormsWrapTheCause) {
  // In `{"a":{}}` the inner object closes at column 7, where the missing member is noticed.
  const auto e = ferry_test::caught<Error>([] { (void)outdated::read_report(R"({"a":{}})"); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->debug(),
            R"(JsonPathError(Error("missing field `wanted`", path: "a", line: 1, column: 7)))");
  ASSERT_NE(e->cause(), nullptr);
  // The cause's display text is the outer one without the prefix "Error parsing JSON (with path):
  // ".
  EXPECT_EQ(e->cause()->display(), "a: missing field `wanted` at line 1 column 7");
  // The first value is the number of valid bytes, 3, which is also the index of the fault; the
  // second is the length of the bad sequence, 1.
  Error utf8 = Error::utf8({3, 1});
  EXPECT_EQ(utf8.display(),
            "Error interpreting program output as UTF-8: invalid utf-8 sequence of 1 bytes from "
            "index 3");
  EXPECT_EQ(utf8.debug(), "Utf8Error(Utf8Error { valid_up_to: 3, error_len: Some(1) })");
  // An error made without a position shows none, and one wrapped by `Error::json` shows no path:
  // the display is the prefix and the bare message.
  Error json = Error::json(platform::json::Error(platform::json::Error::Category::Syntax, "x"));
  EXPECT_EQ(json.display(), "Error parsing JSON: x");
  EXPECT_EQ(json.debug(), R"(JsonError(Error("x")))");
}

} // namespace
} // namespace npm_reports
