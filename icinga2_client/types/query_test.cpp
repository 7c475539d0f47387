/*
 * Checks how the JSON answer of an Icinga2 object query becomes typed results, and which path and
 * message a bad answer gives. The texts are put together around shared attribute fixtures and then
 * go through `outcome`, compared with "ok" or "path: message", or through `read`, whose value is
 * inspected. The envelope tests cover the result list, its members, metadata and nesting depth.
 * The join tests cover a second rule: a joined object that breaks its full record does not fail
 * the answer but is kept in a partial form.
 */
#include "icinga2_client/testdata/answers.hpp"
#include "icinga2_client/testdata/read.hpp"
#include "icinga2_client/types/query.hpp"
#include "platform/json/json.hpp"

#include <gtest/gtest.h>

#include <string>

namespace icinga2_client::types {
namespace {

namespace json = platform::json;
namespace debug = platform::debug;
using nlohmann::json_literals::operator""_json;

using ferry_test::icinga2::outcome;
using ferry_test::icinga2::read;

// A services answer of one result whose members are `members` (a JSON object text's inside).
std::string service_result(const std::string& members) {
  // The comma before `members` is fixed, so `members` must hold at least one member and no outer
  // braces.
  return R"({"results":[{"attrs":)" + ferry_test::icinga2::service_attrs().dump() + "," + members +
         "}]}";
}

// A missing or repeated key is reported at the object that should hold it, a wrong value at the
// value itself. The top level has the path ".", deeper places a dotted path with zero-based
// indexes. When several keys are missing, the one declared first is named: a result without
// `attrs` and `name` reports `attrs`.
TEST(Icinga2Envelope, ReadsTheResultListAndFailsAtItsPaths) {
  // The input is raw text, because some cases repeat a key or stop in the middle, which a parsed
  // JSON value could not hold.
  struct Case {
    std::string text;
    std::string expected;
  };
  const std::string attrs = ferry_test::icinga2::host_attrs().dump();
  // Three outcomes here are easy to misjudge. Bytes after the first complete value are ignored. An
  // array in place of a record is taken as its members by position, so `[]` fails on its length
  // and not on its type. A result of type "Service" passes in a hosts answer, since the type is
  // not compared with the query.
  const Case cases[] = {
      {R"({"results":[]})", "ok"},
      {R"({"results":[]} trailing bytes)", "ok"},
      {R"({"Results":[]})", ".: missing field `results`"},
      {R"({"error":404,"status":"No objects found."})", ".: missing field `results`"},
      {"[]", ".: invalid length 0, expected struct ResultsWrapper with 1 element"},
      {R"("x")", ".: invalid type: string \"x\", expected struct ResultsWrapper"},
      {R"({"results":null})", "results: invalid type: null, expected a sequence"},
      {R"({"results":[1]})",
       "results[0]: invalid type: integer `1`, expected struct QueryResultObjectWithJoins"},
      {R"({"results":[{"attrs":)" + attrs + R"(,"meta":{},"name":"a","type":"Host"}]})",
       "results[0]: missing field `joins`"},
      {R"({"results":[{"joins":{},"meta":{},"type":"Host"}]})",
       "results[0]: missing field `attrs`"},
      {R"({"results":[{"attrs":)" + attrs +
           R"(,"joins":{},"meta":{},"name":"a","type":"Host","name":"b"}]})",
       "results[0]: duplicate field `name`"},
      {R"({"results":[{"attrs":)" + attrs + R"(,"joins":[],"meta":{},"name":"a","type":"Host"}]})",
       "results[0].joins: invalid length 0, expected struct IcingaHostJoins with 4 elements"},
      {R"({"results":[{"attrs":)" + attrs + R"(,"joins":{},"meta":[],"name":"a","type":"Host"}]})",
       "results[0].meta: invalid length 0, expected struct IcingaMetadata with 2 elements"},
      {R"({"results":[{"attrs":)" + attrs +
           R"(,"joins":{"check_command":null,"check_command":{}},"meta":{},"name":"a","type":"Host"}]})",
       "results[0].joins: duplicate field `check_command`"},
      {R"({"results":[{"attrs":)" + attrs +
           R"(,"joins":{"check_command":[1]},"meta":{},"name":"a","type":"Host"}]})",
       "results[0].joins.check_command: data did not match any variant of untagged enum "
       "IcingaJoinResult"},
      // A syntax error inside a joined value names its place within the value.
      {R"({"results":[{"attrs":)" + attrs +
           R"(,"joins":{"check_period":{"a":[1,}}},"meta":{},"name":"a","type":"Host"}]})",
       "results[0].joins.check_period.a[1]: expected value"},
      {R"({"results":[{"attrs":)" + attrs +
           R"(,"joins":{},"meta":{"used_by":[{"type":"Zone"}]},"name":"a","type":"Host"}]})",
       "results[0].meta.used_by[0]: missing field `name`"},
      {R"({"results":[{"attrs":)" + attrs +
           R"(,"joins":{},"meta":{"used_by":[{"name":"z","type":"zone"}]},"name":"a","type":"Host"}]})",
       "results[0].meta.used_by[0].type: unknown variant `zone`, expected one of `Host`, "
       "`Service`, `CheckResult`, `PerfdataValue`, `Comment`, `Dependency`, `Notification`, "
       "`Function`, `CheckCommand`, `NotificationCommand`, `EventCommand`, `HostGroup`, "
       "`ServiceGroup`, `UserGroup`, `Endpoint`, `TimePeriod`, `Zone`, `User`, "
       "`ScheduledDowntime`, `Downtime`, `ApiUser`"},
      {R"({"results":[{"attrs":)" + attrs + R"(,"joins":{},"meta":{"location":["p",1,2,3,-4]},)" +
           R"("name":"a","type":"Host"}]})",
       "results[0].meta.location[4]: invalid value: integer `-4`, expected u64"},
      {R"({"results":[{"attrs":)" + attrs +
           R"(,"joins":{},"meta":{},"name":"a","type":"Service"}]})",
       "ok"},
      {R"({"results":[{"attrs":{"state":1)", "results[0].attrs: EOF while parsing an object"},
  };
  for (const auto& c : cases) {
    // Most texts embed a whole attribute object, so the trace is cut to 80 characters. Shorter
    // texts are shown whole, as `substr` stops at the end.
    SCOPED_TRACE(c.text.substr(0, 80));
    EXPECT_EQ(outcome<query::HostsAnswer>(c.text), c.expected);
  }
}

// The path counts from zero, so the third result is `results[2]`. It stops at `attrs` although the
// bad state lies deeper, inside `last_check_result`.
TEST(Icinga2Envelope, AWrongValueInTheThirdResultNamesItsPosition) {
  auto bad = ferry_test::icinga2::host_attrs();
  bad["last_check_result"]["state"] = 7;
  const auto good = ferry_test::icinga2::result(ferry_test::icinga2::host_attrs(), "Host");
  // The single inner pair starts with a string, so nlohmann::json builds an object from it. The
  // three results inside become an array.
  const nlohmann::json answer = {
      {"results", {good, good, ferry_test::icinga2::result(bad, "Host")}}};
  EXPECT_EQ(outcome<query::HostsAnswer>(answer.dump()),
            "results[2].attrs: invalid value: 7, expected one of: 0, 1, 2, 3, 4, 99");
}

// The location object also carries an unknown member `x`, which must not disturb the reading.
TEST(Icinga2Envelope, ReadsMetadataWhenAskedFor) {
  const auto answer = read<query::ServicesAnswer>(service_result(
      R"("joins":{},"meta":{"used_by":[],"location":{"path":"p","first_line":1,"first_column":2,"last_line":3,"last_column":4,"x":0}},"name":"a","type":"Service")"));
  const auto& meta = answer.results.at(0).meta;
  // An empty `used_by` list counts as present and differs from a missing one. The check has to
  // stop the test here, because the next line dereferences the value.
  ASSERT_TRUE(meta.used_by);
  EXPECT_TRUE(meta.used_by->empty());
  const common::IcingaSourceLocation expected{"p", 1, 2, 3, 4};
  EXPECT_EQ(meta.location, expected);
}

// Nesting: the answer's outer object is level 1; "vars" of the attributes stands at level 5.
TEST(Icinga2Envelope, Reads127LevelsAndRefuses128) {
  // Builds an answer exactly `levels` deep. Five levels are there already: the outer object, the
  // result array, the result, its attributes and `vars`. With 127 levels, 122 brackets are added.
  // `levels` must be at least 5, or the cast would turn a negative count into a huge one.
  const auto with_depth = [](int levels) {
    auto attrs = ferry_test::icinga2::host_attrs();
    std::string nested = std::string(static_cast<std::size_t>(levels - 5), '[') +
                         std::string(static_cast<std::size_t>(levels - 5), ']');
    std::string text = attrs.dump();
    // The searched text is 8 characters long, so `at` points just behind the opening brace of
    // `vars`. This relies on the compact form of `dump()`, with no space after the colon.
    const auto at = text.find(R"("vars":{)") + 8;
    // The comma that follows needs another member after it, so the fixture's `vars` must not be
    // empty.
    text.insert(at, R"("deep":)" + nested + ",");
    return R"({"results":[{"attrs":)" + text +
           R"(,"joins":{},"meta":{},"name":"a","type":"Host"}]})";
  };
  EXPECT_EQ(outcome<query::HostsAnswer>(with_depth(127)), "ok");
  // The fault lies inside the held attributes: its path goes down to the bracket opened too many.
  std::string path = "results[0].attrs.vars.deep";
  // The text of 128 levels has 123 brackets. The first is the value of `deep` itself and each
  // further one is element 0 of the one before, so the 123rd stands behind 122 steps of `[0]`.
  for (int i = 0; i < 122; ++i) {
    path += "[0]";
  }
  EXPECT_EQ(outcome<query::HostsAnswer>(with_depth(128)), path + ": recursion limit exceeded");
}

// A joined value is a variant: index 0 is the full record, index 1 the partial form. The first
// half sends four complete objects, the second breaks each in its own way.
TEST(Icinga2Joins, TakeTheFullRecordOrElseThePartialForm) {
  auto host = ferry_test::icinga2::host_attrs();
  auto host_without_address6 = host;
  host_without_address6.erase("address6");
  // The literal is parsed before it is sent, and parsing keeps the last value of a repeated key,
  // so `env` goes out with `A` as "2". The arguments show the three accepted forms: a plain
  // string, a description object, and a function written as an array of five values.
  const auto command = R"({"type":"CheckCommand","__name":"dummy","name":"dummy","package":"_etc",
      "source_location":["p",1,1,1,1],"templates":[],"version":0,"zone":"",
      "execute":{"arguments":[],"deprecated":false,"name":"Internal#Dummy","side_effect_free":false,"type":"Function"},
      "arguments":{"-w":"$w$","-c":{"value":"$c$","set_if":"$x$","order":1,"other":true},"-f":[["a"],false,"f",true,"Function"]},
      "command":["/bin/check"],"env":{"A":"1","A":"2"},"timeout":60,"vars":{"v":1}})"_json;
  auto command_without_execute = command;
  command_without_execute.erase("execute");
  const auto period =
      R"({"type":"TimePeriod","display_name":"24x7","ranges":{"monday":"00:00-24:00"},
      "update":{"arguments":[],"deprecated":false,"name":"f","side_effect_free":false,"type":"Function"},
      "excludes":[""],"includes":[],"valid_begin":17,"segments":[],"is_inside":true,
      "__name":"24x7","name":"24x7","package":"_etc","source_location":["p",1,1,1,1],"templates":[],"version":0,"zone":""})"_json;
  const auto endpoint = R"({"type":"Endpoint","host":"","port":"5665","log_duration":86400,
      "local_log_position":0,"remote_log_position":0,"last_message_sent":0,"last_message_received":0,
      "bytes_sent_per_second":3,"messages_sent_per_second":1,
      "__name":"e","name":"e","package":"_etc","source_location":["p",1,1,1,1],"templates":[],"version":0,"zone":""})"_json;
  auto endpoint_port_number = endpoint;
  endpoint_port_number["port"] = 5665;

  // Returns the joins by value, so they outlive the local `answer` they are taken from.
  const auto joins_of = [](const nlohmann::json& joins) {
    const auto answer = read<query::ServicesAnswer>(
        service_result(R"("joins":)" + joins.dump() + R"(,"meta":{},"name":"a","type":"Service")"));
    return answer.results.at(0).joins;
  };

  const auto full = joins_of({{"host", host},
                              {"check_command", command},
                              {"check_period", period},
                              {"command_endpoint", endpoint}});
  ASSERT_TRUE(full.host && full.check_command && full.check_period && full.command_endpoint);
  EXPECT_EQ(full.host->index(), 0U);
  ASSERT_EQ(full.check_command->index(), 0U);
  // `std::get<0>` throws if the variant holds the partial form, which is why the index is asserted
  // first. The reference points into `full`.
  const auto& cmd = std::get<0>(*full.check_command).command;
  // The arguments print in key order, and the unknown member `other` of "-c" is dropped. "-f"
  // shows the array form read by position: arguments, deprecated, name, side_effect_free, type.
  EXPECT_EQ(debug::to_string(cmd.arguments),
            R"(Some({"-c": FullDescription { description: None, value: Some("$c$"), )"
            R"(key: None, skip_key: None, repeat_key: None, set_if: Some(String("$x$")), )"
            R"(required: None, order: Some(1), separator: None }, "-f": Function(IcingaFunction )"
            R"({ arguments: ["a"], deprecated: false, name: "f", side_effect_free: true, )"
            R"(object_type: Function }), "-w": String("$w$")}))");
  EXPECT_EQ(debug::to_string(cmd.env), R"(Some({"A": "2"}))");
  EXPECT_EQ(debug::to_string(cmd.custom_var.vars), R"(Some({"v": 1}))");
  ASSERT_EQ(full.check_period->index(), 0U);
  // An empty name inside a list stays as an element, while the empty `host` of the endpoint below
  // reads as absent.
  EXPECT_EQ(debug::to_string(std::get<0>(*full.check_period).excludes),
            R"([IcingaTimePeriodName("")])");
  EXPECT_EQ(debug::to_string(std::get<0>(*full.check_period).valid_begin), "Some(17)");
  ASSERT_EQ(full.command_endpoint->index(), 0U);
  const auto& e = std::get<0>(*full.command_endpoint);
  EXPECT_FALSE(e.host);
  EXPECT_EQ(e.bytes_sent_per_second, 3.0);
  EXPECT_FALSE(e.messages_send_per_second);

  // The host lacks a required key, the command lacks `execute`, the period is empty and the
  // endpoint's port is a number instead of a string. The answer as a whole still reads.
  const auto partial = joins_of({{"host", host_without_address6},
                                 {"check_command", command_without_execute},
                                 {"check_period", nlohmann::json::object()},
                                 {"command_endpoint", endpoint_port_number}});
  ASSERT_TRUE(partial.host && partial.check_command && partial.check_period &&
              partial.command_endpoint);
  EXPECT_EQ(partial.host->index(), 1U);
  ASSERT_EQ(partial.check_command->index(), 1U);
  // The same number of members as was sent shows that the partial form drops none of them.
  EXPECT_EQ(std::get<1>(*partial.check_command).size(), command_without_execute.size());
  EXPECT_EQ(debug::to_string(*partial.check_period), "Partial({})");
  EXPECT_EQ(partial.command_endpoint->index(), 1U);
}

// A fault anywhere in the command, even deep inside one argument, turns the whole command into the
// partial form; the good members are not kept as a full record.
TEST(Icinga2Joins, ACommandThatBreaksAnyRuleIsPartial) {
  const auto base = R"({"type":"CheckCommand","__name":"c","name":"c","package":"_etc",
      "source_location":["p",1,1,1,1],"templates":[],"version":0,"zone":"",
      "execute":{"arguments":[],"deprecated":false,"name":"f","side_effect_free":false,"type":"Function"}})"_json;
  // In order: a timeout given as text, a null function, a negative order, a `set_if` that is a
  // boolean, an array that is not a function's five values, and an environment value that is a
  // number.
  const std::pair<const char*, nlohmann::json> breaks[] = {
      {"timeout", "60"},
      {"execute", nullptr},
      {"arguments", R"({"-x":{"order":-1}})"_json},
      {"arguments", R"({"-x":{"set_if":true}})"_json},
      {"arguments", R"({"-x":["a","b"]})"_json},
      {"env", R"({"A":1})"_json},
  };
  for (const auto& [key, value] : breaks) {
    SCOPED_TRACE(std::string(key) + "=" + value.dump());
    auto joined = base;
    // Replaces `execute`, which the base has, and adds the other keys, which it lacks.
    joined[key] = value;
    const auto answer = read<query::HostsAnswer>(R"({"results":[{"attrs":)" +
                                                 ferry_test::icinga2::host_attrs().dump() +
                                                 R"(,"joins":{"check_command":)" + joined.dump() +
                                                 R"(},"meta":{},"name":"a","type":"Host"}]})");
    EXPECT_EQ(answer.results.at(0).joins.check_command->index(), 1U);
  }
}

} // namespace
} // namespace icinga2_client::types
