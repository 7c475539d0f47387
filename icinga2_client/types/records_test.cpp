/*
 * Checks the records inside an answer: host and service attributes, check results, command lines,
 * object types and the readers of single values. Most tests take a valid fixture, change one
 * thing, wrap it as an answer of one result and compare the error text or the debug form of what
 * was read. `run_host_cases` drives the large tables this way. One rule shapes the expected paths:
 * a wrong value under a host's or service's own key names that key, while one in the nested
 * checkable, config object or check result layers is reported at `results[0].attrs`. Near the end
 * a small probe record exercises the value readers without an answer around them.
 */
#include "icinga2_client/testdata/answers.hpp"
#include "icinga2_client/testdata/read.hpp"
#include "icinga2_client/types/query.hpp"
#include "platform/json/json.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace icinga2_client::types {
namespace {

namespace json = platform::json;
namespace debug = platform::debug;
using nlohmann::json_literals::operator""_json;

using ferry_test::icinga2::outcome;
using ferry_test::icinga2::path_and_message;
using ferry_test::icinga2::read;

// One result around an attribute object given as text, so that tests can repeat keys.
std::string answer_with_attrs_text(const std::string& attrs, const std::string& type) {
  // Both arguments are pasted in unescaped: `attrs` must be a complete JSON value, `type` a plain
  // word without quotes.
  return R"({"results":[{"attrs":)" + attrs + R"(,"joins":{},"meta":{},"name":"web01","type":")" +
         type + R"("}]})";
}

// The attribute object with `raw` members put first (they may repeat keys that follow).
std::string attrs_text(const nlohmann::json& attrs, const std::string& raw = "") {
  std::string text = attrs.dump();
  if (!raw.empty()) {
    // Position 1 is just behind the opening brace. With `raw` as `"state":1` the text starts
    // `{"state":1,` and the fixture's own `state` follows, so the reader meets the key twice. The
    // added comma needs a member after it, so `attrs` must not be empty.
    text.insert(1, raw + ",");
  }
  return text;
}

// One row of a table: a name for the trace, two ways to alter the fixture, and the expected
// outcome.
struct AttrsCase {
  const char* what;
  // Edits the fixture as a JSON value. It may be null when `raw` alone makes the case.
  std::function<void(nlohmann::json&)> change;
  // Member text without braces, for what a JSON value cannot hold, such as a repeated key. Empty
  // means nothing is added.
  std::string raw;
  // Either "ok" or the path and message of the error.
  std::string expected;
};

void run_host_cases(const std::vector<AttrsCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh fixture, so a change cannot leak into the next one.
    auto attrs = ferry_test::icinga2::host_attrs();
    // Calling an empty `std::function` throws, so rows with a null change have to be skipped here.
    if (c.change) {
      c.change(attrs);
    }
    // The change is applied before the text is made, so `raw` is put in front of the attributes as
    // already edited. The result's outer type stays "Host" even where a case changes the type
    // inside the attributes.
    EXPECT_EQ(outcome<query::HostsAnswer>(answer_with_attrs_text(attrs_text(attrs, c.raw), "Host")),
              c.expected);
  }
}

// Erasing a key that is not there does nothing, so a misspelt key would leave the fixture whole
// and the case would then read "ok".
void erase(nlohmann::json& attrs, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    attrs.erase(key);
  }
}

// Walks one answer from the envelope down through the nested layers: the host holds the checkable,
// which holds the custom variables, which hold the config object.
TEST(Icinga2HostRecord, ReadsAWholeHostAnswer) {
  const auto answer = read<query::HostsAnswer>(
      ferry_test::icinga2::hosts_answer(ferry_test::icinga2::host_attrs()));
  // Stops the test before `results[0]` is used, which would be undefined on an empty list.
  ASSERT_EQ(answer.results.size(), 1U);
  const auto& host = answer.results[0].attrs;
  EXPECT_EQ(answer.results[0].name, "web01");
  EXPECT_EQ(host.address, "192.0.2.10");
  EXPECT_FALSE(host.address6);
  EXPECT_EQ(host.state, enums::IcingaHostState::Down);
  // The fraction of a second survives the reading.
  EXPECT_EQ(debug::to_string(host.last_state_down), "Some(2025-12-26T20:13:20.5Z)");
  const auto& checkable = host.checkable;
  EXPECT_EQ(checkable.downtime_depth, 0U);
  EXPECT_EQ(checkable.acknowledgement, enums::IcingaAcknowledgementType::None);
  ASSERT_TRUE(checkable.last_check_result);
  EXPECT_EQ(checkable.last_check_result->state, enums::IcingaServiceState::Critical);
  // The line break inside the output is kept, so a check's output may span several lines.
  EXPECT_EQ(checkable.last_check_result->output, "CRITICAL - disk full\nsecond line");
  ASSERT_TRUE(checkable.custom_var.vars);
  EXPECT_EQ(debug::to_string(*checkable.custom_var.vars),
            R"({"createRedmineIssues": true, "redmineProject": "ops"})");
  EXPECT_EQ(checkable.custom_var.config_object.full_name, "web01");
  // One list mixes both forms of performance data, plain text and record. In a record, limits
  // without a value print as None.
  EXPECT_EQ(debug::to_string(checkable.last_check_result->performance_data),
            "Some([String(\"disk=95%;80;90\"), PerfDataValue { object_type: "
            "PerfdataValue, counter: false, value: 3.0, crit: None, warn: Some(1.5), label: "
            "Some(\"load\"), min: None, max: None, unit: None }])");
  const auto& joins = answer.results[0].joins;
  // None of the four joins is filled, and the metadata below is empty too; an answer without them
  // is still complete.
  EXPECT_FALSE(joins.check_command || joins.check_period || joins.event_command ||
               joins.command_endpoint);
  EXPECT_FALSE(answer.results[0].meta.used_by || answer.results[0].meta.location);
}

// `address` accepts any text, even a host name or an IPv6 address, while `address6` has to parse
// as IPv6. For both, null and the empty string mean absent. Nothing is trimmed, so a single space
// is a present address.
TEST(Icinga2HostRecord, AddressIsTextAndAddress6AnIpv6Address) {
  struct Case {
    // Held as JSON and not as a string, so that a case can send null.
    nlohmann::json address;
    nlohmann::json address6;
    std::string expected;
  };
  const Case cases[] = {
      {"192.0.2.10", "", R"(Some("192.0.2.10") None)"},
      {"", nullptr, "None None"},
      {nullptr, "2001:db8::10", "None Some(2001:db8::10)"},
      {"web01.example.org", "::1", R"(Some("web01.example.org") Some(::1))"},
      {"2001:db8::1", "::ffff:192.0.2.1", R"(Some("2001:db8::1") Some(::ffff:192.0.2.1))"},
      {" ", "", R"(Some(" ") None)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    auto attrs = ferry_test::icinga2::host_attrs();
    attrs["address"] = c.address;
    attrs["address6"] = c.address6;
    // `auto` copies the attributes out of the temporary answer, which is gone after this
    // statement.
    const auto host =
        read<query::HostsAnswer>(ferry_test::icinga2::hosts_answer(attrs)).results.at(0).attrs;
    EXPECT_EQ(debug::to_string(host.address) + " " + debug::to_string(host.address6), c.expected);
  }
}

// Covers the keys the host record declares itself, so wrong values name their key in the path. A
// null time or list is a type error and not an absence. The type inside the attributes is not
// compared with "Host".
TEST(Icinga2HostRecord, OneBadValueFailsTheWholeAnswerWithItsPath) {
  run_host_cases({
      {"address6 with a zone suffix",
       [](auto& a) { a["address6"] = "fe80::1%eth0"; },
       "",
       "results[0].attrs.address6: invalid IPv6 address syntax"},
      {"address6 holding an IPv4 address",
       [](auto& a) { a["address6"] = "192.0.2.1"; },
       "",
       "results[0].attrs.address6: invalid IPv6 address syntax"},
      {"address6 in brackets",
       [](auto& a) { a["address6"] = "[::1]"; },
       "",
       "results[0].attrs.address6: invalid IPv6 address syntax"},
      {"address a number",
       [](auto& a) { a["address"] = 1; },
       "",
       "results[0].attrs.address: invalid type: integer `1`, expected a string"},
      {"address6 missing",
       [](auto& a) { erase(a, {"address6"}); },
       "",
       "results[0].attrs: missing field `address6`"},
      {"address and display_name missing: declaration order",
       [](auto& a) {
         // The keys are listed in the opposite order to the report: what counts is the order of
         // declaration, in which `address` comes before `display_name`.
         erase(a, {"display_name", "address"});
       },
       "",
       "results[0].attrs: missing field `address`"},
      {"own key reported before a checkable key",
       [](auto& a) {
         // `notes` belongs to the checkable layer. Both keys are missing, and the host's own one
         // is reported first.
         erase(a, {"display_name", "notes"});
       },
       "",
       "results[0].attrs: missing field `display_name`"},
      {"last_state_down null",
       [](auto& a) { a["last_state_down"] = nullptr; },
       "",
       "results[0].attrs.last_state_down: invalid type: null, expected f64"},
      {"last_state_down missing",
       [](auto& a) { erase(a, {"last_state_down"}); },
       "",
       "results[0].attrs: missing field `last_state_down`"},
      {"host state 3",
       [](auto& a) { a["state"] = 3; },
       "",
       "results[0].attrs.state: invalid value: 3, expected one of: 0, 1, 2"},
      {"groups null",
       [](auto& a) { a["groups"] = nullptr; },
       "",
       "results[0].attrs.groups: invalid type: null, expected a sequence"},
      {"a host whose object type is Service", [](auto& a) { a["type"] = "Service"; }, "", "ok"},
      {"\"Type\" is an unknown key",
       [](auto& a) {
         // Moves the valid value to a key that differs in case alone. `Type` is passed over as
         // unknown, which leaves the required `type` missing.
         a["Type"] = a["type"];
         erase(a, {"type"});
       },
       "",
       "results[0].attrs: missing field `type`"},
      {"an own key twice", nullptr, R"("state":1)", "results[0].attrs: duplicate field `state`"},
  });
}

// Covers the keys of the checkable layer, whose errors stop at `results[0].attrs`. Small number
// codes are checked in two steps: 256 already fails as a u8, while 3 fits a u8 but is no
// acknowledgement value. A number with a fraction part, even 1.0, is refused for such a code. A
// repeated key fails if the layer declares it, even with equal values, and passes if it is
// unknown.
TEST(Icinga2CheckableRecord, FollowsItsKeyAndValueRules) {
  run_host_cases({
      {"notes missing",
       [](auto& a) { erase(a, {"notes"}); },
       "",
       "results[0].attrs: missing field `notes`"},
      {"acknowledgement and volatile missing",
       [](auto& a) {
         // `acknowledgement` is reported although `volatile` is erased first, again following the
         // order of declaration.
         erase(a, {"volatile", "acknowledgement"});
       },
       "",
       "results[0].attrs: missing field `acknowledgement`"},
      {"the six optional keys absent",
       [](auto& a) {
         // These may be left out together. A key that is present must still have a valid value: an
         // empty object for `executions` fails.
         erase(a,
               {"check_interval",
                "check_timeout",
                "retry_interval",
                "executions",
                "flapping_ignore_states",
                "last_check_result"});
       },
       "",
       "ok"},
      // Icinga2 2.13 sends a fractional interval as it holds it.
      {"check_interval 60.0", [](auto& a) { a["check_interval"] = 60.0; }, "", "ok"},
      {"executions an empty object",
       [](auto& a) { a["executions"] = nlohmann::json::object(); },
       "",
       "results[0].attrs: invalid type: map, expected unit"},
      {"acknowledgement 3",
       [](auto& a) { a["acknowledgement"] = 3; },
       "",
       "results[0].attrs: invalid value: 3, expected one of: 0, 1, 2"},
      {"acknowledgement 1.0",
       [](auto& a) { a["acknowledgement"] = 1.0; },
       "",
       "results[0].attrs: invalid type: floating point `1.0`, expected u8"},
      {"acknowledgement 256",
       [](auto& a) { a["acknowledgement"] = 256; },
       "",
       "results[0].attrs: invalid value: integer `256`, expected u8"},
      {"state_type 2",
       [](auto& a) { a["state_type"] = 2; },
       "",
       "results[0].attrs: invalid value: 2, expected 0 or 1"},
      {"next_check null",
       [](auto& a) { a["next_check"] = nullptr; },
       "",
       "results[0].attrs: invalid type: null, expected f64"},
      {"flapping_threshold null",
       [](auto& a) { a["flapping_threshold"] = nullptr; },
       "",
       "results[0].attrs: invalid type: null, expected f64"},
      {"enable_flapping the number 1",
       [](auto& a) { a["enable_flapping"] = 1; },
       "",
       "results[0].attrs: invalid type: integer `1`, expected a boolean"},
      {"enable_flapping the string true",
       [](auto& a) { a["enable_flapping"] = "true"; },
       "",
       "results[0].attrs: invalid type: string \"true\", expected a boolean"},
      {"check_attempt -1",
       [](auto& a) { a["check_attempt"] = -1; },
       "",
       "results[0].attrs: invalid value: integer `-1`, expected u64"},
      {"check_command null",
       [](auto& a) { a["check_command"] = nullptr; },
       "",
       "results[0].attrs: invalid type: null, expected a string"},
      {"flapping_ignore_states with a wrongly cased name",
       [](auto& a) { a["flapping_ignore_states"] = {"Ok"}; },
       "",
       "results[0].attrs: data did not match any variant of untagged enum "
       "IcingaHostOrServiceState"},
      {"last_check past the year 9999",
       [](auto& a) { a["last_check"] = 253402300800; },
       "",
       "results[0].attrs: timestamp was not in range"},
      {"handled twice with equal values",
       nullptr,
       R"("handled":false)",
       "results[0].attrs: duplicate field `handled`"},
      {"notes null, then a string",
       nullptr,
       R"("notes":null)",
       "results[0].attrs: duplicate "
       "field `notes`"},
      {"a key differing only in case is not claimed", nullptr, R"("Handled":1)", "ok"},
      {"a repeated unknown key", nullptr, R"("x":1,"x":2)", "ok"},
      {"a key that no level declares",
       [](auto& a) {
         // A key unknown to all layers is skipped, so an answer that carries additional attributes
         // still reads.
         a["newer_attribute"] = {1, 2};
       },
       "",
       "ok"},
  });
}

// Sets the less common accepted forms all at once and checks what each becomes.
TEST(Icinga2CheckableRecord, ReadsEachValueForm) {
  auto attrs = ferry_test::icinga2::host_attrs();
  attrs["notes"] = "x";
  // The empty string means absent for `check_period`, but for `check_command` on the next line it
  // is kept as an empty name.
  attrs["check_period"] = "";
  attrs["check_command"] = "";
  attrs["check_interval"] = -5;
  attrs["flapping_current"] = 12;
  // Host and service states may be mixed in one list, and a state may also be written as an object
  // with a null value, as in `{"Critical": null}`.
  attrs["flapping_ignore_states"] = R"(["Down", "OK", "Unreachable", {"Critical": null}])"_json;
  attrs["acknowledgement"] = 2;
  // The same zero is read in two ways: `last_check` becomes the start of 1970, while `next_check`
  // becomes absent.
  attrs["last_check"] = 0;
  attrs["next_check"] = 0;
  attrs["last_check_result"] = nullptr;
  const auto c = read<query::HostsAnswer>(ferry_test::icinga2::hosts_answer(attrs))
                     .results.at(0)
                     .attrs.checkable;
  EXPECT_EQ(c.notes, "x");
  EXPECT_FALSE(c.check_period);
  EXPECT_EQ(c.check_command.text, "");
  EXPECT_EQ(debug::to_string(c.check_interval), "Some(Duration { seconds: -5, nanoseconds: 0 })");
  // The nanoseconds are never negative in these forms, so a negative fraction rounds the seconds
  // down: -0.25 is -1 second plus 750000000 nanoseconds.
  for (const auto& [sent, want] : std::vector<std::pair<double, std::string>>{
           {1.5, "Some(Duration { seconds: 1, nanoseconds: 500000000 })"},
           {-0.25, "Some(Duration { seconds: -1, nanoseconds: 750000000 })"},
           {6e1, "Some(Duration { seconds: 60, nanoseconds: 0 })"}}) {
    // `attrs` keeps the changes made above, which does no harm because the loop looks at the
    // interval alone. `c` was copied earlier and is not affected.
    attrs["check_interval"] = sent;
    EXPECT_EQ(debug::to_string(read<query::HostsAnswer>(ferry_test::icinga2::hosts_answer(attrs))
                                   .results.at(0)
                                   .attrs.checkable.check_interval),
              want);
  }
  EXPECT_EQ(c.flapping_current, 12.0);
  EXPECT_EQ(debug::to_string(c.flapping_ignore_states),
            "Some([Host(Down), Service(Ok), Host(Unreachable), Service(Critical)])");
  EXPECT_EQ(c.acknowledgement, enums::IcingaAcknowledgementType::Sticky);
  EXPECT_EQ(debug::to_string(c.last_check), "1970-01-01T00:00:00Z");
  EXPECT_FALSE(c.next_check);
  EXPECT_FALSE(c.last_check_result);
}

// Covers `vars` and the config object's keys, which share one flat JSON object with the host's and
// the checkable's keys. `vars` may be null but not text, while `version` and `templates` refuse
// null.
TEST(Icinga2ConfigObject, ReadsTheKeysTheOuterRecordsLeave) {
  run_host_cases({
      {"vars null", [](auto& a) { a["vars"] = nullptr; }, "", "ok"},
      {"vars a string",
       [](auto& a) { a["vars"] = "x"; },
       "",
       "results[0].attrs: invalid type: string \"x\", expected a map"},
      {"vars twice", nullptr, R"("vars":{})", "results[0].attrs: duplicate field `vars`"},
      {"zone missing",
       [](auto& a) { erase(a, {"zone"}); },
       "",
       "results[0].attrs: missing field `zone`"},
      {"__name and zone missing",
       [](auto& a) {
         // Both are required; `__name` is declared before `zone` and is therefore the one
         // reported.
         erase(a, {"zone", "__name"});
       },
       "",
       "results[0].attrs: missing field `__name`"},
      {"version null",
       [](auto& a) { a["version"] = nullptr; },
       "",
       "results[0].attrs: invalid type: null, expected f64"},
      {"version missing",
       [](auto& a) { erase(a, {"version"}); },
       "",
       "results[0].attrs: missing field `version`"},
      {"templates null",
       [](auto& a) { a["templates"] = nullptr; },
       "",
       "results[0].attrs: invalid type: null, expected a sequence"},
      {"active, paused, ha_mode and original_attributes absent",
       [](auto& a) {
         // These four may be left out, unlike `version` and `zone` in the cases above.
         erase(a, {"active", "paused", "ha_mode", "original_attributes"});
       },
       "",
       "ok"},
      {"source_location as a five-element array",
       [](auto& a) { a["source_location"] = R"(["/etc/x.conf", 1, 2, 3, 4])"_json; },
       "",
       "ok"},
      {"source_location as a four-element array",
       [](auto& a) { a["source_location"] = R"(["/etc/x.conf", 1, 2, 3])"_json; },
       "",
       "results[0].attrs: invalid length 4, expected struct IcingaSourceLocation with 5 "
       "elements"},
      {"source_location first_line -1",
       [](auto& a) { a["source_location"]["first_line"] = -1; },
       "",
       "results[0].attrs: invalid value: integer `-1`, expected u64"},
  });
}

// Custom variables may hold any JSON, nested values and null included, and a null member is kept
// and not dropped.
TEST(Icinga2ConfigObject, KeepsCustomVariablesAsSent) {
  auto attrs = ferry_test::icinga2::host_attrs();
  attrs["vars"] = R"({"b": false, "a": "x", "c": {"k": [1, "v"]}, "n": null, "l": ["s"]})"_json;
  // Null is accepted for `zone` and reads as absent, though leaving the key out is an error.
  attrs["zone"] = nullptr;
  // The version is read as a time in seconds since 1970, hence the expected 00:00:01.5.
  attrs["version"] = 1.5;
  // Deliberately not in alphabetical order: the list must come back in the order sent.
  attrs["templates"] = {"b", "a"};
  const auto o = read<query::HostsAnswer>(ferry_test::icinga2::hosts_answer(attrs))
                     .results.at(0)
                     .attrs.checkable.custom_var;
  // The outer keys are sorted because nlohmann::json orders them before sending. A nested value
  // prints as compact JSON, without spaces.
  EXPECT_EQ(debug::to_string(o.vars),
            R"(Some({"a": "x", "b": false, "c": {"k":[1,"v"]}, "l": ["s"], "n": null}))");
  EXPECT_FALSE(o.config_object.zone);
  EXPECT_EQ(debug::to_string(o.config_object.version), "Some(1970-01-01T00:00:01.5Z)");
  EXPECT_EQ(debug::to_string(o.config_object.templates),
            R"([IcingaTemplateName("b"), IcingaTemplateName("a")])");
}

// The check result's own rules, read through a host's "last_check_result".
TEST(Icinga2CheckResult, FollowsItsRules) {
  // Makes a change that sets one member of the check result. `value` is captured by copy, since
  // the change runs later, when the argument may be gone. `key` is captured as a pointer, so it
  // has to be a string literal.
  const auto set = [](const char* key, const nlohmann::json& value) {
    return [=](nlohmann::json& a) { a["last_check_result"][key] = value; };
  };
  const auto drop = [](std::initializer_list<const char*> keys) {
    // An initializer list does not own its elements, so the keys are copied into a vector that the
    // returned change keeps for itself.
    std::vector<std::string> k(keys.begin(), keys.end());
    return [=](nlohmann::json& a) {
      for (const auto& key : k) {
        a["last_check_result"].erase(key);
      }
    };
  };
  // Shared by the performance data cases. The text names neither the list element nor the reason,
  // because no variant matched.
  const std::string untagged_perf =
      "results[0].attrs: data did not match any variant of untagged enum IcingaPerformanceData";
  run_host_cases({
      {"ttl absent", drop({"ttl"}), "", "ok"},
      {"ttl -30", set("ttl", -30), "", "ok"},
      {"ttl 1.5", set("ttl", 1.5), "", "ok"},
      {"optional members absent",
       drop({"command", "performance_data", "vars_before", "vars_after"}),
       "",
       "ok"},
      {"state 99", set("state", 99), "", "ok"},
      {"state 5",
       set("state", 5),
       "",
       "results[0].attrs: invalid value: 5, expected one of: 0, 1, 2, 3, 4, 99"},
      {"previous_hard_state 2.0",
       set("previous_hard_state", 2.0),
       "",
       "results[0].attrs: invalid type: floating point `2.0`, expected u8"},
      {"exit_status -1",
       set("exit_status", -1),
       "",
       "results[0].attrs: invalid value: integer `-1`, expected u64"},
      {"active a string",
       set("active", "true"),
       "",
       "results[0].attrs: invalid type: string \"true\", expected a boolean"},
      {"type missing", drop({"type"}), "", "results[0].attrs: missing field `type`"},
      {"active and state missing",
       drop({"state", "active"}),
       "",
       "results[0].attrs: missing "
       "field `active`"},
      {"an array of seventeen values",
       [](auto& a) {
         // The array form fills the check result by position. Null is accepted at several places,
         // but each place has to be there.
         a["last_check_result"] =
             R"([true, "src", null, 0, 0, 0, "out", null, 0, 0, 0, "sched", 1, null, "CheckResult", null, null])"_json;
       },
       "",
       "ok"},
      {"an array of sixteen values",
       [](auto& a) {
         // One trailing null fewer than above: the length alone makes it fail.
         a["last_check_result"] =
             R"([true, "src", null, 0, 0, 0, "out", null, 0, 0, 0, "sched", 1, null, "CheckResult", null])"_json;
       },
       "",
       "results[0].attrs: invalid length 16, expected struct IcingaCheckResult with 17 elements"},
      {"performance data without unit",
       set("performance_data",
           R"([{"type":"PerfdataValue","counter":false,"value":1,"label":"l"}])"_json),
       "",
       untagged_perf},
      {"performance data a number", set("performance_data", {1}), "", untagged_perf},
      {"performance data an empty string", set("performance_data", {""}), "", "ok"},
      {"command with a fraction among its arguments",
       set("command", {"/bin/check", 5.0}),
       "",
       "results[0].attrs: data did not match any variant of untagged enum IcingaCommandLine"},
      {"command a number",
       set("command", 5),
       "",
       "results[0].attrs: data did not match any variant of untagged enum IcingaCommandLine"},
  });
}

// The forms are tried in the order of the test's name. `[]` is too short for a function and so
// becomes an empty argument list, while an array of the function's five values is taken as a
// function. A function's type is not checked: "Host" passes.
TEST(Icinga2CommandLine, TriesTextFunctionThenArguments) {
  struct Case {
    const char* json;
    std::string expected;
  };
  const Case cases[] = {
      {R"("/bin/check -w 1")", R"(Shell("/bin/check -w 1"))"},
      {R"("")", R"(Shell(""))"},
      {"[]", "Exec([])"},
      {R"(["a", "b", 5, true])", R"(Exec([String("a"), String("b"), Integer(5), Boolean(true)]))"},
      {"[-9223372036854775808]", "Exec([Integer(-9223372036854775808)])"},
      {R"([["x"], false, "f", true, "Function"])",
       R"(Function(IcingaFunction { arguments: ["x"], deprecated: false, name: "f", )"
       R"(side_effect_free: true, object_type: Function }))"},
      {R"({"arguments":[],"deprecated":false,"name":"f","side_effect_free":true,"type":"Host","x":1})",
       R"(Function(IcingaFunction { arguments: [], deprecated: false, name: "f", )"
       R"(side_effect_free: true, object_type: Host }))"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(debug::to_string(read<common::IcingaCommandLine>(c.json)), c.expected);
  }
  // When all three forms fail, the reasons of the single attempts are lost and this one message is
  // left.
  const std::string none = ".: data did not match any variant of untagged enum IcingaCommandLine";
  // Arguments may be text, booleans or integers that fit a signed 64-bit number:
  // 9223372036854775808 is one too large, while its negative above is the smallest that fits. The
  // last entry is a function without `deprecated`.
  for (const char* bad : {"[1.5]",
                          "[9223372036854775808]",
                          "[null]",
                          "[[]]",
                          "[{}]",
                          "true",
                          "1",
                          R"({"arguments":[],"name":"f","side_effect_free":true,"type":"Host"})"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(outcome<common::IcingaCommandLine>(bad), none);
  }
  // Read directly, a function does say which key is missing, and again the one declared first:
  // `arguments` before `name`.
  EXPECT_EQ(outcome<common::IcingaFunction>(R"({"deprecated":false})"),
            ".: missing field `arguments`");
  EXPECT_EQ(outcome<common::IcingaFunction>(R"({"arguments":[],"deprecated":false,)"
                                            R"("side_effect_free":true,"type":"Host"})"),
            ".: missing field `name`");
}

// Checks the service record at its own keys. The shared layers below it are covered by the host
// tests.
TEST(Icinga2ServiceRecord, ReadsStatesAndFailsAtItsOwnKeys) {
  auto attrs = ferry_test::icinga2::service_attrs();
  // 99 is accepted as a state and stands for Pending, while 5, tried further down, lies in the gap
  // between 4 and 99.
  attrs["state"] = 99;
  const auto service =
      read<query::ServicesAnswer>(ferry_test::icinga2::services_answer(attrs)).results.at(0).attrs;
  EXPECT_EQ(service.state, enums::IcingaServiceState::Pending);
  EXPECT_EQ(fmt::format("{}", service.host_name), "web01");
  EXPECT_EQ(service.display_name, "disk");
  EXPECT_EQ(debug::to_string(service.last_state_unknown), "None");

  attrs["state"] = 5;
  EXPECT_EQ(outcome<query::ServicesAnswer>(ferry_test::icinga2::services_answer(attrs)),
            "results[0].attrs.state: invalid value: 5, expected one of: 0, 1, 2, 3, 4, 99");
  // The added `host_name` comes first and the fixture's own one second. The reader refuses the
  // repeat instead of picking one of them.
  EXPECT_EQ(outcome<query::ServicesAnswer>(answer_with_attrs_text(
                attrs_text(ferry_test::icinga2::service_attrs(), R"("host_name":"x")"), "Service")),
            "results[0].attrs: duplicate field `host_name`");
  // Attributes have no array form. `[]` fails on its type here, whereas a check result or a source
  // location sent as an array is judged by its length.
  EXPECT_EQ(outcome<query::ServicesAnswer>(answer_with_attrs_text("[]", "Service")),
            "results[0].attrs: invalid type: sequence, expected struct IcingaService");
}

// The display form gives the bare text, while the debug form adds the type's name, quotes and
// escapes. The quote inside the name makes the difference visible.
TEST(Icinga2HostName, DisplaysItsTextAndDebugsItQuoted) {
  const names::IcingaHostName name(R"(we"b)");
  EXPECT_EQ(fmt::format("{}", name), R"(we"b)");
  EXPECT_EQ(debug::to_string(name), R"(IcingaHostName("we\"b"))");
}

// A record of one value read by each value reader, to test the readers on their own.
struct Probe {
  // Always holds a time, so zero is the start of 1970 here.
  platform::time::DateTime at;
  // Zero means no time. Null is still an error and not another way to say absent.
  std::optional<platform::time::DateTime> maybe_at;
  // Null and the empty string both read as absent. A single space is a name.
  std::optional<names::IcingaZoneName> zone;
  std::optional<std::string> text;
  // Whole or fractional seconds, or null for none.
  std::optional<platform::time::Duration> seconds;
  static constexpr auto json_record() {
    using namespace json_readers;
    // All keys are optional, so a case can send one member and leave the rest at their defaults.
    return json::record(
        "Probe",
        json::optional("at", &Probe::at).with<Timestamp>(),
        json::optional("maybe_at", &Probe::maybe_at).with<OptionalTimestamp>(),
        json::optional("zone", &Probe::zone).with<EmptyStringOrParse<names::IcingaZoneName>>(),
        json::optional("text", &Probe::text).with<EmptyStringOrString>(),
        json::optional("seconds", &Probe::seconds).with<SecondsDuration>());
  }
};

TEST(Icinga2ValueReaders, ReadTheirFormsAndRefuseTheRest) {
  struct Case {
    const char* json;
    std::string expected;
  };
  // The time cases sit at the edges of the range: 253402300799.9 passes and 253402300800 fails. At
  // that size a double holds fractions coarsely, so .9 comes back as .899992064. For `maybe_at`,
  // zero is judged on the number sent: 1e-10 is below one nanosecond and prints as the start of
  // 1970, yet it is present, while -0.0 equals zero and is absent.
  const Case cases[] = {
      {R"({"at":0})", "1970-01-01T00:00:00Z"},
      {R"({"at":1.5})", "1970-01-01T00:00:01.5Z"},
      {R"({"at":-1.5})", "1969-12-31T23:59:58.5Z"},
      {R"({"at":2})", "1970-01-01T00:00:02Z"},
      {R"({"at":253402300799.9})", "9999-12-31T23:59:59.899992064Z"},
      {R"({"at":-377705116800})", "-9999-01-01T00:00:00Z"},
      {R"({"at":253402300800})", "at: timestamp was not in range"},
      {R"({"at":-377705116800.5})", "at: timestamp was not in range"},
      {R"({"at":1e300})", "at: timestamp was not in range"},
      {R"({"at":"2"})", "at: invalid type: string \"2\", expected f64"},
      {R"({"at":null})", "at: invalid type: null, expected f64"},
      {R"({"maybe_at":0})", "None"},
      {R"({"maybe_at":-0.0})", "None"},
      {R"({"maybe_at":1e-10})", "Some(1970-01-01T00:00:00Z)"},
      {R"({"maybe_at":null})", "maybe_at: invalid type: null, expected f64"},
      {R"({"zone":null})", "None"},
      {R"({"zone":""})", "None"},
      {R"({"zone":" "})", R"(Some(IcingaZoneName(" ")))"},
      {R"({"zone":1})", "zone: invalid type: integer `1`, expected a string"},
      {R"({"text":""})", "None"},
      {R"({"text":" "})", R"(Some(" "))"},
      {R"({"text":[]})", "text: invalid type: sequence, expected a string"},
      {R"({"seconds":60})", "Some(Duration { seconds: 60, nanoseconds: 0 })"},
      {R"({"seconds":null})", "None"},
      // Icinga2 2.13 sends fractional seconds as it holds them.
      {R"({"seconds":60.0})", "Some(Duration { seconds: 60, nanoseconds: 0 })"},
      {R"({"seconds":6e1})", "Some(Duration { seconds: 60, nanoseconds: 0 })"},
      {R"({"seconds":0.001})", "Some(Duration { seconds: 0, nanoseconds: 1000000 })"},
      {R"({"seconds":1e300})", "seconds: invalid type: floating point `1e+300`, expected i64"},
      {R"({"seconds":"60"})", "seconds: invalid type: string \"60\", expected i64"},
      {R"({"seconds":9223372036854775808})",
       "seconds: invalid value: integer `9223372036854775808`, expected i64"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // The form of the one member the case sets.
    const auto member_form = [&](const Probe& p) {
      // Each case text has exactly one member, so the first key tells which field to show.
      const std::string key = nlohmann::json::parse(c.json).begin().key();
      if (key == "at") {
        return debug::to_string(p.at);
      }
      if (key == "maybe_at") {
        return debug::to_string(p.maybe_at);
      }
      if (key == "zone") {
        return debug::to_string(p.zone);
      }
      if (key == "text") {
        return debug::to_string(p.text);
      }
      // What is left is `seconds`. A new probe key needs its own branch above, or its cases would
      // print this field instead.
      return debug::to_string(p.seconds);
    };
    // Brings both results to one string: the debug form of the member when the reading succeeds,
    // or the path and message when a JSON error is thrown.
    EXPECT_EQ(ferry_test::outcome_of<json::Error>(
                  [&] { return read<Probe>(c.json); }, member_form, path_and_message),
              c.expected);
  }
}

// An object type may be a plain string or an object whose one key is the name and whose value is
// null. Names are case-sensitive, and numbers are not accepted.
TEST(Icinga2ObjectType, ReadsANameOrAUnitObject) {
  // `type` is pasted in as raw JSON, so the caller supplies the quotes and can also pass a number
  // or an object.
  auto answer = [](const std::string& type) {
    return R"({"results":[{"attrs":)" + ferry_test::icinga2::host_attrs().dump() +
           R"(,"joins":{},"meta":{},"name":"web01","type":)" + type + "}]}";
  };
  EXPECT_EQ(outcome<query::HostsAnswer>(answer(R"("Host")")), "ok");
  EXPECT_EQ(outcome<query::HostsAnswer>(answer(R"({"Host":null})")), "ok");
  EXPECT_EQ(outcome<query::HostsAnswer>(answer(R"("host")")),
            "results[0].type: unknown variant `host`, expected one of `Host`, `Service`, "
            "`CheckResult`, `PerfdataValue`, `Comment`, `Dependency`, `Notification`, "
            "`Function`, `CheckCommand`, `NotificationCommand`, `EventCommand`, `HostGroup`, "
            "`ServiceGroup`, `UserGroup`, `Endpoint`, `TimePeriod`, `Zone`, `User`, "
            "`ScheduledDowntime`, `Downtime`, `ApiUser`");
  EXPECT_EQ(outcome<query::HostsAnswer>(answer("0")),
            "results[0].type: invalid type: integer `0`, expected variant identifier");
  // The name is valid here; what fails is the value beside it, which must be null.
  EXPECT_EQ(outcome<query::HostsAnswer>(answer(R"({"Host":1})")),
            "results[0].type: invalid type: integer `1`, expected unit variant");
}

} // namespace
} // namespace icinga2_client::types
