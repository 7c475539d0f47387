/*
 * Declares small record, enum and variant types, then checks how the JSON layer reads and writes
 * them and words its errors. The static json_record, json_untagged and json_enum functions
 * describe the shapes; one type with a tag inside its object gets a hand-written Codec instead.
 * Tests push input through the text reader, the JSON-value reader or both, then compare the
 * result's debug form, its rewritten JSON or the exact error message. Column numbers and paths in
 * the expectations are exact, so changing an input string usually means recounting them.
 */
#include "platform/json/json.hpp"
#include "platform/json/test_forms.hpp"
#include "platform/json/value.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace json = platform::json;

namespace {

namespace content_select_like {

enum class MailingType { Activation, Toc, Contract };
// The two strings serve different outputs: the first is the name in the debug form, the second the
// text in JSON. Toc is thus written as "TOC" but printed as Toc, and reading "toc" fails because
// the match is case-sensitive. An unknown-variant message lists the JSON names in the order given
// here.
constexpr auto json_enum(MailingType) {
  return json::enumeration("MailingType",
                           json::variant(MailingType::Activation, "Activation", "ACTIVATION"),
                           json::variant(MailingType::Toc, "Toc", "TOC"),
                           json::variant(MailingType::Contract, "Contract", "CONTRACT"));
}

enum class SentStatus { Sent, NotSent };
constexpr auto json_enum(SentStatus) {
  return json::enumeration("SentStatus",
                           json::variant(SentStatus::Sent, "Sent", "SENT"),
                           json::variant(SentStatus::NotSent, "NotSent", "NOT_SENT"));
}

// Keeps every key it does not list.
struct Mailing {
  std::uint64_t id = 0;
  MailingType type = MailingType::Activation;
  SentStatus status = SentStatus::Sent;
  // Starts as an empty object rather than the JSON null a default nlohmann::json would hold. With
  // nothing left over, a Mailing writes just its three listed fields.
  nlohmann::json rest = nlohmann::json::object();
  static constexpr auto json_record() {
    return json::record("Mailing",
                        json::field("id", &Mailing::id),
                        json::field("type", &Mailing::type),
                        json::field("status", &Mailing::status),
                        json::rest("rest", &Mailing::rest));
  }
};

struct State {
  // JSON object keys are text, so the ids are parsed from the keys on reading and "x1" is refused
  // as not being a u64. The map sorts by number, which puts 9 before 10 on output, where text
  // order would put "10" first. A pair is a JSON array of exactly two elements.
  std::map<std::uint64_t, std::vector<std::pair<std::string, Mailing>>> mailings;
  static constexpr auto json_record() {
    return json::record("State", json::field("mailings", &State::mailings));
  }
};

} // namespace content_select_like

namespace npm_like {

struct FixDetails {
  std::string name;
  bool is_sem_ver_major = false;
  // The JSON key stays isSemVerMajor; named changes what the debug form prints, while error paths
  // and written JSON keep the key. objects_only sets this record apart from State, which can also
  // be read from an array of its field values.
  static constexpr auto json_record() {
    return json::record("FixDetails",
                        json::field("name", &FixDetails::name),
                        json::field("isSemVerMajor", &FixDetails::is_sem_ver_major)
                            .named("is_sem_ver_major"))
        .objects_only();
  }
};

// The inherited constructors let a Fix be built straight from a bool or a FixDetails. A default
// Fix holds the first alternative, the flag false.
struct Fix : std::variant<bool, FixDetails> {
  using variant::variant;
  // The first argument names the type in the "did not match any variant" message. The others pair
  // by position with the alternatives of the std::variant, so Flag goes with bool and Full with
  // FixDetails; reordering one list without the other would mislabel the debug output.
  static constexpr auto json_untagged() { return json::untagged("Fix", "Flag", "Full"); }
};

struct Advisory {
  std::uint64_t source = 0;
  std::string title;
  static constexpr auto json_record() {
    return json::record("Advisory",
                        json::field("source", &Advisory::source),
                        json::field("title", &Advisory::title))
        .objects_only();
  }
};

struct Via : std::variant<std::string, Advisory> {
  using variant::variant;
  // Error messages use the name given here, so a bad element of via is reported against
  // Vulnerability, not Via.
  static constexpr auto json_untagged() {
    return json::untagged("Vulnerability", "NameOnly", "Full");
  }
};

struct Package {
  std::string name;
  std::vector<Via> via;
  Fix fix_available;
  static constexpr auto json_record() {
    return json::record(
        "VulnerablePackage",
        json::field("name", &Package::name),
        json::field("via", &Package::via),
        json::field("fixAvailable", &Package::fix_available).named("fix_available"));
  }
};

struct Report {
  std::map<std::string, Package> vulnerabilities;
  static constexpr auto json_record() {
    return json::record("NpmAuditDataV2", json::field("vulnerabilities", &Report::vulnerabilities));
  }
};

// With track_path on, a message begins with the place of the failure, such as
// "vulnerabilities.x.name", or "." for the root. allow_trailing accepts text after the closing
// brace of the document.
json::ReadOptions path_options() {
  json::ReadOptions o;
  o.track_path = true;
  o.allow_trailing = true;
  return o;
}

// A variant named by a member of its own object: the tag is read first, the other members are
// held and then read as the named variant's record.
struct Review {
  std::string module;
  std::optional<std::uint32_t> depth;
  // module must be present while depth may be left out. The action key is not listed because the
  // Codec for Action takes it out before these fields are read.
  static constexpr auto json_record() {
    return json::record("Review",
                        json::field("module", &Review::module),
                        json::optional("depth", &Review::depth))
        .expecting("struct variant Action::Review");
  }
};

struct Action {
  Review review;
};

} // namespace npm_like

} // namespace

// An explicit specialization has to stand in a namespace that encloses the template, so the
// unnamed namespace is closed before this point and opened again after it. It must also come
// before the first use that would instantiate the codec for Action.
template <> struct platform::json::Codec<npm_like::Action> {
  template <class R> static npm_like::Action read(R& r) {
    // The type is checked before begin_object so that an array or scalar gets a message naming the
    // enum. The code here and below relies on the fail calls not returning: later lines
    // dereference tag without another check.
    if (r.peek() != Token::Object) {
      r.fail_invalid_type("internally tagged enum Action");
    }
    // Members are kept in input order and repeated names are kept too, which lets the later record
    // read report a duplicate module.
    std::vector<HeldMember<R>> held;
    std::optional<std::string> tag;
    r.begin_object();
    for (auto key = r.first_key(); key; key = r.next_key()) {
      if (*key == "action") {
        // Checked before the second value is read, so a repeated tag is refused whatever its value
        // is.
        if (tag) {
          r.fail_at_key("duplicate field `action`");
        }
        tag = json::read<std::string>(r);
      } else {
        // The tag may come last, so what type this member belongs to is not known yet. Its name is
        // copied into a string of its own and its value is set aside unread.
        held.push_back({std::string(*key), r.hold()});
      }
    }
    // Both tag checks wait until the object has been read to its end, and their position is
    // therefore the closing brace. For {"module":5,"action":"install"} that is column 31, and the
    // wrong type of module is never reported.
    if (!tag) {
      r.fail("missing field `action`");
    }
    if (*tag != "review") {
      r.fail("unknown variant `" + *tag + "`, expected `review`");
    }
    npm_like::Action out;
    // Reads the held members through the record description of Review, which brings the
    // missing-field, duplicate and type checks with it.
    read_from_members(r, held, out.review);
    return out;
  }
};

namespace {

namespace icinga_like {

struct Config {
  std::string name;
  std::vector<std::string> templates;
  // Debug output shows name, but JSON and error messages use __name, as in "missing field
  // `__name`".
  static constexpr auto json_record() {
    return json::record("IcingaConfigObject",
                        json::field("__name", &Config::name).named("name"),
                        json::field("templates", &Config::templates));
  }
};

struct Checkable {
  std::optional<std::int64_t> check_interval;
  Config config;
  // flatten reads config from the same JSON object as check_interval, so there is no "config" key
  // in the input or the output.
  static constexpr auto json_record() {
    return json::record("IcingaCheckable",
                        json::optional("check_interval", &Checkable::check_interval),
                        json::flatten("config", &Checkable::config));
  }
};

struct Host {
  std::string address;
  Checkable checkable;
  // Two levels of flattening meet here: address, check_interval, __name and templates all sit side
  // by side in one object. Keys that neither this record nor the inner ones list are dropped on
  // reading.
  static constexpr auto json_record() {
    return json::record("IcingaHost",
                        json::field("address", &Host::address),
                        json::flatten("checkable", &Host::checkable));
  }
};

struct Result {
  Host attrs;
  std::string name;
  static constexpr auto json_record() {
    return json::record("QueryResultObjectWithJoins",
                        json::field("attrs", &Result::attrs),
                        json::field("name", &Result::name));
  }
};

struct ResultsWrapper {
  std::vector<Result> results;
  static constexpr auto json_record() {
    return json::record("ResultsWrapper", json::field("results", &ResultsWrapper::results));
  }
};

// A field reader of its own: the empty string means "not set".
struct EmptyStringOrText {
  // Null is handled first because reading a string from it would fail. The reader type is a
  // template parameter, which lets the same code serve both text and parsed values.
  template <class R> static void read(R& r, std::optional<std::string>& out) {
    if (r.peek() == json::Token::Null) {
      r.read_null();
      out.reset();
      return;
    }
    auto text = json::read<std::string>(r);
    // Just the zero-length string counts as unset; a single space is kept as a value. The
    // emptiness test is evaluated before the move, so text is still intact when it is examined.
    out = text.empty() ? std::nullopt : std::optional(std::move(text));
  }
};

struct Links {
  std::optional<std::string> notes_url;
  std::vector<std::optional<std::string>> kept;
  std::vector<std::string> skipped;
  // kept and skipped differ in what a null element does: [null,"a"] leaves an empty optional
  // followed by "a" in kept, whereas SkipNullElements drops nulls, so [null,"b",null] leaves one
  // element in skipped. Both lists may be absent. notes_url accepts null but its key must be
  // there.
  static constexpr auto json_record() {
    return json::record("Links",
                        json::field("notes_url", &Links::notes_url).with<EmptyStringOrText>(),
                        json::optional("kept", &Links::kept),
                        json::optional("skipped", &Links::skipped).with<json::SkipNullElements>());
  }
};

// Besides the path to a held value, these options ask for the path inside it. The depth limit of
// 127 counts levels from the root of the document, including those around the held value.
json::ReadOptions path_options() {
  json::ReadOptions o;
  o.track_path = true;
  o.track_path_in_held = true;
  o.max_depth = 127;
  return o;
}

} // namespace icinga_like

using ferry_test::json::text_form;
using ferry_test::json::value_form;

// Takes a value already built in memory, so no parser has looked at it, and returns the error
// message or "ok".
template <class T> std::string value_form_of(const nlohmann::json& value) {
  return ferry_test::outcome_of<json::Error>([&] { (void)json::read_value<T>(value); }, "ok");
}

using content_select_like::Mailing;
using content_select_like::State;

TEST(RestKeys, MailingKeepsUnlistedKeysAndWritesThemSortedAfterFields) {
  const std::string text =
      R"({"status":"SENT","zeta":[1,{"b":null}],"id":7,"alpha":"x","type":"TOC"})";
  // The same expectations run on a record read directly from text and on one read from a parsed
  // value, so the two readers must agree.
  for (const auto& m :
       {json::read_text<Mailing>(text), json::read_value<Mailing>(json::parse(text))}) {
    // Listed fields come first in record order. The leftovers follow in sorted order because
    // nlohmann::json stores object keys sorted, which is why alpha precedes zeta although zeta
    // came first in the input.
    EXPECT_EQ(json::write_text(m),
              R"({"id":7,"type":"TOC","status":"SENT","alpha":"x","zeta":[1,{"b":null}]})");
    EXPECT_EQ(
        platform::debug::to_string(m),
        R"(Mailing { id: 7, type: Toc, status: Sent, rest: {"alpha":"x","zeta":[1,{"b":null}]} })");
  }
  // nlohmann::json turns a braced list of pairs that start with a string into an object, so the
  // last member is {"name":"x"} and not a nested array.
  Mailing small{7,
                content_select_like::MailingType::Toc,
                content_select_like::SentStatus::Sent,
                {{"name", "x"}}};
  EXPECT_EQ(json::write_pretty(small),
            "{\n  \"id\": 7,\n  \"type\": \"TOC\",\n  \"status\": \"SENT\",\n  \"name\": \"x\"\n}");

  // The column is that of the last character read when the error is raised. In {"id":7.5 the
  // number ends at column 9; the repeated key type ends at 43; a missing field is known at the
  // closing brace, column 24. The array form is refused here, unlike for State.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"id":7.5,"type":"TOC","status":"SENT"})",
       "invalid type: floating point `7.5`, expected u64 at line 1 column 9"},
      {R"({"id":"7","type":"TOC","status":"SENT"})",
       "invalid type: string \"7\", expected u64 at line 1 column 9"},
      {R"({"id":7,"type":"toc","status":"SENT"})",
       "unknown variant `toc`, expected one of `ACTIVATION`, `TOC`, `CONTRACT` at line 1 column "
       "20"},
      {R"({"id":7,"type":"TOC","status":"SENT","type":"TOC"})",
       "duplicate field `type` at line 1 column 43"},
      {R"({"id":7,"status":"SENT"})", "missing field `type` at line 1 column 24"},
      {R"([7,"TOC","SENT"])", "invalid type: sequence, expected struct Mailing at line 1 column 1"},
  };
  for (const auto& [input, error] : cases) {
    SCOPED_TRACE(input);
    EXPECT_EQ(text_form<Mailing>(input), error);
  }
}

TEST(RestKeys, StateFileMapsIdsAndPairs) {
  const std::string text =
      R"({"other":1,"mailings":{"10":[["t1",{"id":10,"type":"TOC","status":"SENT"}]],)"
      R"("9":[["t2",{"id":9,"type":"CONTRACT","status":"NOT_SENT","name":"x"}]]}})";
  // State has no rest member, so the key "other" is ignored on reading and absent from the output.
  auto state = json::read_text<State>(text);
  EXPECT_EQ(
      json::write_text(state),
      R"({"mailings":{"9":[["t2",{"id":9,"type":"CONTRACT","status":"NOT_SENT","name":"x"}]],)"
      R"("10":[["t1",{"id":10,"type":"TOC","status":"SENT"}]]}})");
  EXPECT_EQ(text_form<State>(R"({"mailings":{}})"), "ok");
  // A plain record can also be read from an array with one element per field, in order. Here the
  // single element {} is the empty mailings map, and [] fails because that element is absent.
  EXPECT_EQ(text_form<State>(R"([{}])"), "ok");
  EXPECT_EQ(text_form<State>(R"({})"), "missing field `mailings` at line 1 column 2");
  EXPECT_EQ(text_form<State>(R"([])"),
            "invalid length 0, expected struct State with 1 element at line 1 column 2");
  EXPECT_EQ(text_form<State>(R"({"mailings":{"x1":[]}})"),
            "invalid value: string \"x1\", expected u64 at line 1 column 17");
  EXPECT_EQ(text_form<State>(R"({"mailings":{"1":[["t"]]}})"),
            "invalid length 1, expected a tuple of size 2 at line 1 column 23");
  // The pair is complete after two elements, so a third one is reported where it begins, at column
  // 62, as trailing characters rather than as a wrong length.
  EXPECT_EQ(
      text_form<State>(R"({"mailings":{"1":[["t",{"id":1,"type":"TOC","status":"SENT"},3]]}})"),
      "trailing characters at line 1 column 62");
}

namespace debug_like {

struct Detail {
  std::uint32_t n = 0;
  static constexpr auto json_record() {
    return json::record("Detail", json::field("n", &Detail::n));
  }
};

struct Other {
  std::uint32_t n = 0;
  static constexpr auto json_record() { return json::record("Other", json::field("n", &Other::n)); }
};

// Detail and Other accept the same JSON, so the values in the test are built in code, where the
// C++ type picks the alternative. Detail's shape name equals its record name while Other's shape
// is called Full, which gives one case of each debug form.
struct Either : std::variant<std::string, Detail, Other> {
  using variant::variant;
  static constexpr auto json_untagged() {
    return json::untagged("Either", "Text", "Detail", "Full");
  }
};

} // namespace debug_like

// A record shape that bears the shape's name shows once, as the record; any other shape is the
// shape's name around its value.
TEST(Untagged, DebugFormNamesARecordShapeOnce) {
  using debug_like::Either;
  EXPECT_EQ(platform::debug::to_string(std::vector<Either>{Either{std::string("t")},
                                                           Either{debug_like::Detail{1}},
                                                           Either{debug_like::Other{2}}}),
            R"([Text("t"), Detail { n: 1 }, Full(Other { n: 2 })])");
}

TEST(Untagged, TriesShapesInOrderAndKeepsOnlyTheFinalMessage) {
  const std::string text =
      R"({"vulnerabilities":{"b":{"name":"b","via":["a",{"source":1,"title":"t"}],)"
      R"("fixAvailable":{"name":"b","isSemVerMajor":true}},)"
      R"("a":{"name":"a","via":[],"fixAvailable":false}}} trailing)";
  // The input ends in " trailing" after the last brace, so this read succeeds because
  // allow_trailing is set.
  auto report = json::read_text<npm_like::Report>(text, npm_like::path_options());
  ASSERT_EQ(report.vulnerabilities.size(), 2u);
  const auto& b = report.vulnerabilities.at("b");
  EXPECT_EQ(
      platform::debug::to_string(b),
      R"(VulnerablePackage { name: "b", via: [NameOnly("a"), Full(Advisory { source: 1, title: "t" })], )"
      R"(fix_available: Full(FixDetails { name: "b", is_sem_ver_major: true }) })");
  // An untagged value is written as its bare content: the flag appears as false with no shape name
  // around it.
  EXPECT_EQ(json::write_text(report.vulnerabilities.at("a")),
            R"({"name":"a","via":[],"fixAvailable":false})");

  const auto o = npm_like::path_options();
  // When no shape fits, the reasons of the single attempts are dropped: a source of -1 and a
  // missing isSemVerMajor both end in the same general message, placed at the end of the tried
  // value. A syntax error is different and is reported as itself, as the `]` at column 67 shows.
  // The row at index 4 is reused after the loop, so inserting a row before it changes that check.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"vulnerabilities":{"x":{"name":"x","via":[1],"fixAvailable":true}}})",
       "vulnerabilities.x.via[0]: data did not match any variant of untagged enum Vulnerability at "
       "line 1 column 44"},
      {R"({"vulnerabilities":{"x":{"name":"x","via":[["a"]],"fixAvailable":true}}})",
       "vulnerabilities.x.via[0]: data did not match any variant of untagged enum Vulnerability at "
       "line 1 column 48"},
      {R"({"vulnerabilities":{"x":{"name":"x","via":[],"fixAvailable":{"name":"x"}}}})",
       "vulnerabilities.x.fixAvailable: data did not match any variant of untagged enum Fix at "
       "line 1 "
       "column 72"},
      {R"({"vulnerabilities":{"x":{"name":"x","via":[{"source":-1,"title":""}],"fixAvailable":1}}})",
       "vulnerabilities.x.via[0]: data did not match any variant of untagged enum Vulnerability at "
       "line 1 column 67"},
      {R"({"vulnerabilities":{"x":{"name":7}}})",
       "vulnerabilities.x.name: invalid type: integer `7`, expected a string at line 1 column 33"},
      {R"({"vulnerabilities":{"x":{"name":"x"}}})",
       "vulnerabilities.x: missing field `via` at line 1 column 36"},
      {R"({"vulnerabilities":{"x":{"name":"x","via":[{"source":1,"title":"t"]}}})",
       "vulnerabilities.x.via[0]: expected `,` or `}` at line 1 column 67"},
      {R"({"vulnerabilities":[]})",
       "vulnerabilities: invalid type: sequence, expected a map at line 1 column 20"},
      {R"([])",
       ".: invalid length 0, expected struct NpmAuditDataV2 with 1 element at line 1 column 2"},
  };
  for (const auto& [input, error] : cases) {
    SCOPED_TRACE(input);
    EXPECT_EQ(text_form<npm_like::Report>(input, o), error);
  }
  // The same path in the JSON-value form, without a position.
  EXPECT_EQ(value_form<npm_like::Report>(cases[4].first, o),
            "vulnerabilities.x.name: invalid type: integer `7`, expected a string");
}

TEST(HeldMembers, TaggedRecordReadsFieldsAfterItsTag) {
  struct Case {
    std::string text;
    std::string text_error;
    std::string value_error;
  };
  // Errors from held members are placed at the end of the whole object: the bad depth of -1 ends
  // at column 24, yet column 43, the closing brace, is reported. The duplicate module passes in
  // the value form because a parsed JSON object has one entry per key, so the repetition is gone
  // before the codec runs.
  const std::vector<Case> cases = {
      {R"({"module":"m","depth":1,"action":"review"})", "ok", "ok"},
      // The tag is examined before any held field.
      {R"({"module":5,"action":"install"})",
       "unknown variant `install`, expected `review` at line 1 column 31",
       "unknown variant `install`, expected `review`"},
      {R"({"depth":1,"action":"review"})",
       "missing field `module` at line 1 column 29",
       "missing field `module`"},
      {R"({"module":"a","action":"review","module":"b"})",
       "duplicate field `module` at line 1 column 45",
       "ok"},
      {R"({"module":"a","depth":-1,"action":"review"})",
       "invalid value: integer `-1`, expected u32 at line 1 column 43",
       "invalid value: integer `-1`, expected u32"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(text_form<npm_like::Action>(c.text), c.text_error);
    EXPECT_EQ(value_form<npm_like::Action>(c.text), c.value_error);
  }
}

TEST(Flatten, InnerRecordsReadTheKeysTheOuterOneLeaves) {
  const std::string text =
      R"({"results":[{"name":"h","attrs":{"templates":["t"],"address":"a","check_interval":60,)"
      R"("__name":"h","unknown":{"x":1}}}]})";
  // Both readers must sort the mixed keys into the three nested records, with the keys of the
  // inner ones scattered around address in the input.
  for (const auto& w : {json::read_text<icinga_like::ResultsWrapper>(text),
                        json::read_value<icinga_like::ResultsWrapper>(json::parse(text))}) {
    ASSERT_EQ(w.results.size(), 1u);
    const auto& host = w.results[0].attrs;
    EXPECT_EQ(
        platform::debug::to_string(host),
        R"(IcingaHost { address: "a", checkable: IcingaCheckable { check_interval: Some(60), )"
        R"(config: IcingaConfigObject { name: "h", templates: ["t"] } } })");
    // Writing puts the nested records back into one flat object, outer fields first and then the
    // inner ones in declaration order. The key "unknown" is lost.
    EXPECT_EQ(json::write_text(host),
              R"({"address":"a","check_interval":60,"__name":"h","templates":["t"]})");
  }

  const auto o = icinga_like::path_options();
  const std::string head = R"({"results":[{"name":"h","attrs":)";
  // The outer record reads address as it meets it, so the error for 5 has its own path and column
  // 65. Keys it does not list are held until the object closes; a bad check_interval therefore
  // surfaces at the closing brace, column 96, with a path that stops at attrs.
  const std::vector<std::pair<std::string, std::string>> cases = {
      // The outer record's own fault wins over an inner one, whatever their order.
      {R"({"check_interval":"x","address":5}}]})",
       "results[0].attrs.address: invalid type: integer `5`, expected a string at line 1 column "
       "65"},
      // Inner faults stand at the outer record.
      {R"({"address":"a","check_interval":"x","__name":"h","templates":[]}}]})",
       "results[0].attrs: invalid type: string \"x\", expected i64 at line 1 column 96"},
      {R"({"address":"a","templates":[]}}]})",
       "results[0].attrs: missing field `__name` at line 1 column 62"},
      {R"({"address":"a","__name":"h","templates":[],"__name":"i"}}]})",
       "results[0].attrs: duplicate field `__name` at line 1 column 88"},
      // Syntax faults in buffered values keep their full path and position.
      {R"({"address":"a","__name":"h","templates":[1 2]}}]})",
       "results[0].attrs.templates: expected `,` or `]` at line 1 column 76"},
      {R"(["a"]}]})",
       "results[0].attrs: invalid type: sequence, expected struct IcingaHost at line 1 "
       "column 33"},
  };
  for (const auto& [tail, error] : cases) {
    SCOPED_TRACE(tail);
    EXPECT_EQ(text_form<icinga_like::ResultsWrapper>(head + tail, o), error);
  }
  // Key matching is case-sensitive: "Results" counts as an unknown key, and the required one is
  // then missing at the end of the object.
  EXPECT_EQ(text_form<icinga_like::ResultsWrapper>(R"({"Results":[]})", o),
            ".: missing field `results` at line 1 column 14");
  EXPECT_EQ(text_form<icinga_like::ResultsWrapper>(R"({"results":null})", o),
            "results: invalid type: null, expected a sequence at line 1 column 15");
}

// Where the options ask, a syntax fault inside a held value carries its path within the value:
// the steps a reader of that value would have added, at the same places.
TEST(Flatten, SyntaxFaultsInsideHeldValuesNameTheirPathWithin) {
  auto o = icinga_like::path_options();
  const std::string head =
      R"({"results":[{"name":"h","attrs":{"address":"a","__name":"h","templates":[],"vars":)";
  // Joins the path and the message without line and column, so the rows below check just those two
  // parts. The value is appended to an unfinished document, and a row expecting "ok" must close
  // the open objects and the list itself.
  auto fault = [&](const std::string& value) {
    return ferry_test::outcome_of<json::Error>(
        [&] { (void)json::read_text<icinga_like::ResultsWrapper>(head + value, o); },
        "ok",
        [](const json::Error& e) { return e.path_text() + ": " + e.message(); });
  };
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"a":[1,}})", "results[0].attrs.vars.a[1]: expected value"},
      {R"({"a":[1,)", "results[0].attrs.vars.a[1]: EOF while parsing a value"},
      {R"({"a":[1 2]})", "results[0].attrs.vars.a: expected `,` or `]`"},
      {R"({"a":[1,]})", "results[0].attrs.vars.a: trailing comma"},
      {R"({"a":[)", "results[0].attrs.vars.a: EOF while parsing a list"},
      {R"({"a":1,})", "results[0].attrs.vars: trailing comma"},
      {R"({"a":1,)", "results[0].attrs.vars: EOF while parsing a value"},
      {R"({"a":{"b" 1}})", "results[0].attrs.vars.a: expected `:`"},
      {R"({"a":{"b":1 "c":2}})", "results[0].attrs.vars.a: expected `,` or `}`"},
      {R"({"a":{3:1}})", "results[0].attrs.vars.a: key must be a string"},
      {R"([{"k\u0065y":[0,01]}])", "results[0].attrs.vars[0].key[1]: invalid number"},
      {R"({"a":[[],[{},tru]]})", "results[0].attrs.vars.a[1][1]: expected ident"},
      {R"({"a":{"b":[{"c":"\q"}]}})", "results[0].attrs.vars.a.b[0].c: invalid escape"},
      {"\"\x01\"",
       "results[0].attrs.vars: control character (\\u0000-\\u001F) found while "
       "parsing a string"},
      {R"({"a":)" + std::string(200, '['),
       "results[0].attrs.vars.a" +
           [] {
             // Five levels are open once the object holding "a" begins: the root, results, its
             // element, attrs and vars. The first `[` is level 6, so the 123rd is level 128 and
             // exceeds the limit of 127. It lies inside 122 enclosing lists, which gives 122 index
             // steps after a.
             std::string steps;
             for (int i = 0; i < 122; ++i) {
               steps += "[0]";
             }
             return steps;
           }() +
           ": recursion limit exceeded"},
      // Well-formed: the fault is found when the inner record reads the value.
      {R"({"a":[1,2]}}}]})", "ok"},
  };
  for (const auto& [value, outcome] : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(fault(value), outcome);
  }
}

TEST(Flatten, SyntaxFaultsInsideHeldValuesEndTheirPathAtTheValueByDefault) {
  auto o = icinga_like::path_options();
  // path_options switches this on, so it is turned off again here; the remaining options stay the
  // same and the two tests differ in this setting alone.
  o.track_path_in_held = false;
  const std::string head =
      R"({"results":[{"name":"h","attrs":{"address":"a","__name":"h","templates":[],"vars":)";
  // The path now stops at vars, yet the column still points at the exact character. For the nested
  // lists, 82 characters of head, 5 of {"a": and the 123rd bracket add up to column 210.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"a":[1,}})", "results[0].attrs.vars: expected value at line 1 column 91"},
      {R"({"a":{"b":[{"c":"\q"}]}})", "results[0].attrs.vars: invalid escape at line 1 column 101"},
      {R"({"a":)" + std::string(200, '['),
       "results[0].attrs.vars: recursion limit exceeded at line 1 column 210"},
  };
  for (const auto& [value, outcome] : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(text_form<icinga_like::ResultsWrapper>(head + value, o), outcome);
  }
}

TEST(FieldReaders, CustomReadersAndNullElements) {
  // The rows cover a list that is absent, one that is null and one with null elements; the first
  // two both give an empty list for skipped.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"notes_url":""})", R"(Links { notes_url: None, kept: [], skipped: [] })"},
      {R"({"notes_url":null,"kept":[null,"a"],"skipped":[null,"b",null]})",
       R"(Links { notes_url: None, kept: [None, Some("a")], skipped: ["b"] })"},
      {R"({"notes_url":" ","skipped":null})",
       R"(Links { notes_url: Some(" "), kept: [], skipped: [] })"},
  };
  for (const auto& [input, debug] : cases) {
    SCOPED_TRACE(input);
    EXPECT_EQ(platform::debug::to_string(json::read_text<icinga_like::Links>(input)), debug);
    EXPECT_EQ(platform::debug::to_string(json::read_value<icinga_like::Links>(json::parse(input))),
              debug);
  }
  // A reader of its own changes how a present value is read, not whether the key is required, so
  // an absent notes_url is still an error although null is accepted.
  EXPECT_EQ(text_form<icinga_like::Links>(R"({})"), "missing field `notes_url` at line 1 column 2");
  EXPECT_EQ(text_form<icinga_like::Links>(R"({"notes_url":1})"),
            "invalid type: integer `1`, expected a string at line 1 column 14");
  EXPECT_EQ(text_form<icinga_like::Links>(R"({"notes_url":"","kept":[1]})"),
            "invalid type: integer `1`, expected a string at line 1 column 25");
}

// The debug form is the compact JSON text, except that C1 controls show as quoted texts show
// them; C0 controls keep their JSON escapes and other non-ASCII stays as it is.
TEST(ValueForm, DebugFormEscapesC1ControlsAsQuotedTextsDo) {
  // In UTF-8 the C1 controls are the byte C2 followed by 80 to 9F, and both bytes have to match.
  // U+00A0 shares the lead byte but ends in A0; U+00C2, U+0100 and U+2085 contain a byte in that
  // range after a different one. None of these may be escaped, nor may DEL, which lies below the
  // range.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"a\u0085":"x\u0085y"})", R"({"a\u{85}":"x\u{85}y"})"},
      {R"(["\u0080\u009f","\u0080\u0085\u009F"])", R"(["\u{80}\u{9f}","\u{80}\u{85}\u{9f}"])"},
      {R"("\u00a0\u00c2\u0100\u0180\u2085")", "\"\u00a0\u00c2\u0100\u0180\u2085\""},
      {R"("\u0001\u001f\u007f")", "\"\\u0001\\u001f\x7f\""},
      {R"("\u00c2\u0085")", "\"\u00c2\\u{85}\""},
  };
  for (const auto& [input, debug] : cases) {
    SCOPED_TRACE(input);
    EXPECT_EQ(platform::debug::to_string(json::parse(input)), debug);
  }
  for (char32_t c = 0x80; c <= 0x9f; ++c) {
    // For U+0080 to U+009F the second UTF-8 byte equals the code point, so C2 and c together form
    // the character. The braces build a string of these two chars.
    const std::string text{'\xC2', static_cast<char>(c)};
    EXPECT_EQ(platform::debug::to_string(nlohmann::json(text)), platform::debug::quote(text));
  }
}

TEST(ValueForm, GenericValuesBuiltInCodeAreBoundedToo) {
  nlohmann::json deep = nlohmann::json::array();
  for (int i = 0; i < 600; ++i) {
    // The array function wraps the old value as the single element of a new list. After 600 rounds
    // there are 601 nested levels.
    deep = nlohmann::json::array({std::move(deep)});
  }
  EXPECT_EQ(value_form_of<std::vector<nlohmann::json>>(deep), "recursion limit exceeded");
  // Writing has a depth limit as well and throws instead of recursing to the bottom.
  EXPECT_THROW((void)json::to_text(deep), json::Error);
}

namespace lists_like {

struct Note {
  std::vector<std::uint32_t> marks;
  std::string text;
  static constexpr auto json_record() {
    return json::record(
        "Note", json::field("marks", &Note::marks), json::field("text", &Note::text));
  }
};

// An object does not fit Code, so reading the remark in the capacity test has to go on to the
// second shape, Note.
struct Remark : std::variant<std::uint32_t, Note> {
  using variant::variant;
  static constexpr auto json_untagged() { return json::untagged("Remark", "Code", "Note"); }
};

struct Item {
  std::vector<std::string> tags;
  // An unsigned literal matches the first alternative, so a fresh Item holds the code 0.
  Remark remark = 0U;
  static constexpr auto json_record() {
    return json::record(
        "Item", json::field("tags", &Item::tags), json::field("remark", &Item::remark));
  }
};

// The order of the fields matters to the capacity test: first, groups and last are short lists
// that have a lot of text after them when they are read.
struct Answer {
  std::vector<std::uint32_t> first;
  std::vector<Item> items;
  std::map<std::string, std::vector<std::uint32_t>> groups;
  std::vector<std::uint32_t> last;
  std::string tail;
  static constexpr auto json_record() {
    return json::record("Answer",
                        json::field("first", &Answer::first),
                        json::field("items", &Answer::items),
                        json::field("groups", &Answer::groups),
                        json::field("last", &Answer::last),
                        json::field("tail", &Answer::tail));
  }
};

} // namespace lists_like

// A list reserves room for at most what it ends up holding (about twice its elements), however
// much text follows it: short lists inside a long one, under a map key, or before a long member.
TEST(Lists, CapacityFollowsTheListNotTheTextLeft) {
  constexpr std::size_t k_items = 2000;
  std::string text = R"({"first":[1,2],"items":[)";
  for (std::size_t i = 0; i < k_items; ++i) {
    text += i == 0 ? "" : ",";
    // The untagged shape is read again from its held text, still inside the long list.
    text +=
        R"({"tags":["a","b"],"remark":{"marks":[1,2],"text":")" + std::string(200, 'y') + "\"}}";
  }
  // The tail adds 1,048,576 characters after the short lists. A reader that sized a list by the
  // text still to come would reserve far too much for [4,5,6], whose capacity may be 6 at most.
  text += R"(],"groups":{"g":[1,2,3]},"last":[4,5,6],"tail":")" + std::string(1 << 20, 'x') + "\"}";
  const auto answer = json::read_text<lists_like::Answer>(text);
  // Twice the size leaves room for a vector that grows by doubling: three elements may end in a
  // capacity of 4, within the bound of 6. An empty list would be allowed no capacity at all.
  auto within = [](const auto& list, std::size_t size) {
    EXPECT_EQ(list.size(), size);
    EXPECT_LE(list.capacity(), 2 * size);
  };
  within(answer.first, 2);
  within(answer.items, k_items);
  for (const auto& item : answer.items) {
    within(item.tags, 2);
    // std::get throws if the remark was read as a code, so this also confirms that the Note shape
    // was chosen.
    within(std::get<lists_like::Note>(item.remark).marks, 2);
  }
  within(answer.groups.at("g"), 3);
  within(answer.last, 3);
  // The long list alone, as the whole answer.
  within(json::read_text<std::vector<std::vector<std::uint32_t>>>("[[1,2],[3,4],[5,6]]"), 3);
}

TEST(Writer, EscapesTextAndRefusesInvalidUtf8) {
  EXPECT_EQ(json::write_text(std::string("a\"\\\n\r\t\b\f\x01\x1f\x7f/é")),
            "\"a\\\"\\\\\\n\\r\\t\\b\\f\\u0001\\u001f\x7f/é\"");
  // Four ways to break UTF-8: a byte that cannot occur, a two-byte character cut short, an encoded
  // surrogate (U+D800), and a code point past the upper limit (U+110000).
  for (const std::string bad : {"\xFF", "a\xC3", "\xED\xA0\x80", "\xF4\x90\x80\x80"}) {
    SCOPED_TRACE(bad);
    const auto e = ferry_test::caught<json::Error>([&] { (void)json::write_text(bad); });
    // Stops here when nothing was thrown, since the next line dereferences e.
    ASSERT_TRUE(e);
    EXPECT_EQ(e->category(), json::Error::Category::Write);
  }
  // Nothing partial escapes: the record is refused whole.
  Mailing m{1,
            content_select_like::MailingType::Toc,
            content_select_like::SentStatus::Sent,
            {{"bad", "\xC0\x80"}}};
  EXPECT_THROW((void)json::write_text(m), json::Error);
  // Unlike writing, the debug form does not throw on such text but shows a fixed placeholder, so
  // it can still be used in messages about a bad value.
  EXPECT_EQ(platform::debug::to_string(m.rest), "<value not writable as JSON>");
}

TEST(Writer, NumberForms) {
  // Whole numbers keep a ".0" so that they still look like floating-point values, and exponents
  // have a sign and at least two digits, as in 1e-07.
  const std::vector<std::pair<double, std::string>> cases = {
      {3.0, "3.0"},
      {-0.0, "-0.0"},
      {1.5, "1.5"},
      {0.1, "0.1"},
      {1e20, "1e+20"},
      {1e-7, "1e-07"},
      {123456789012345.0, "123456789012345.0"},
      {2.5e-300, "2.5e-300"},
  };
  for (const auto& [value, text] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(json::write_text(value), text);
    // The text must read back to an equal double. Equality cannot tell -0.0 from 0.0, so the sign
    // of zero is covered by the text comparison above.
    EXPECT_EQ(json::read_text<double>(json::write_text(value)), value);
  }
  // JSON has no notation for NaN, so null is written and the value does not survive a round trip.
  EXPECT_EQ(json::write_text(std::numeric_limits<double>::quiet_NaN()), "null");
  // The largest u64 does not fit a signed 64-bit integer, and the next check takes the smallest
  // i64, so both ends must be written without passing through the other type or a double.
  EXPECT_EQ(json::write_text(std::uint64_t{18446744073709551615u}), "18446744073709551615");
  EXPECT_EQ(json::write_text(std::int64_t{INT64_MIN}), "-9223372036854775808");
  // Empty containers stay on one line as [] and {}, while filled ones put each element on its own
  // line, indented by two spaces per level.
  EXPECT_EQ(
      json::to_pretty_text(json::parse(R"({"a":[],"b":{},"c":[1,{"d":null}]})")),
      "{\n  \"a\": [],\n  \"b\": {},\n  \"c\": [\n    1,\n    {\n      \"d\": null\n    }\n  ]\n}");
}

} // namespace
