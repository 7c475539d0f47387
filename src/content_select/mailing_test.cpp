/*
 * Pins down the JSON forms of mailings and of the state file without a server or any files. Texts
 * go through `read_mailings` or `read_state`, and the tests compare the resulting records, the
 * text written back or the error's message. Reading is more lenient than writing: several
 * spellings are accepted, but the output has one fixed order and form. The state tests matter for
 * files already on disk, which later runs must still be able to read.
 */
#include "platform/json/error.hpp"
#include "src/content_select/mailing.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

namespace cs = ferrycat::content_select;
using cs::MailingType;
using cs::SentStatus;

// An input with a part of the message it must cause. The cases search for that part, so most leave
// out the position that the reader adds.
struct FailCase {
  std::string input;
  std::string message;
};

// The keys come in mixed order, and the type is given as an object with a null value, a second
// accepted form of an enumeration value beside the plain text.
TEST(Mailing, ReadsTheThreeFieldsAndKeepsEveryOtherKey) {
  const auto mailings = cs::read_mailings(
      R"([{"status":"NOT_SENT","zeta":[1,{"b":null,"a":2}],"id":7,"alpha":"x","type":{"TOC":null}}])");
  ASSERT_EQ(mailings.size(), 1u);
  EXPECT_EQ(mailings[0].id, 7u);
  EXPECT_EQ(mailings[0].type, MailingType::Toc);
  EXPECT_EQ(mailings[0].status, SentStatus::NotSent);
  // Objects compare by content, so this check ignores key order; the written text below is what
  // fixes the order.
  EXPECT_EQ(mailings[0].rest,
            nlohmann::json::parse(R"({"alpha":"x","zeta":[1,{"a":2,"b":null}]})"));
  // Own keys first, then the kept ones in byte order, nested objects sorted too.
  EXPECT_EQ(cs::write_mailing_pretty(mailings[0]),
            "{\n"
            "  \"id\": 7,\n"
            "  \"type\": \"TOC\",\n"
            "  \"status\": \"NOT_SENT\",\n"
            "  \"alpha\": \"x\",\n"
            "  \"zeta\": [\n"
            "    1,\n"
            "    {\n"
            "      \"a\": 2,\n"
            "      \"b\": null\n"
            "    }\n"
            "  ]\n"
            "}");
  // The debug form shows the variant names `Toc` and `NotSent`, not the API texts.
  EXPECT_EQ(
      platform::debug::to_string(mailings[0]),
      R"(Mailing { id: 7, type: Toc, status: NotSent, rest: {"alpha":"x","zeta":[1,{"a":2,"b":null}]} })");
}

// Whitespace is allowed around and inside the list. The id is 2^64 - 1, which would lose digits if
// it passed through a double or a signed integer.
TEST(Mailing, AnswerWithoutExtraKeysAndEmptyAnswerAreValid) {
  EXPECT_TRUE(cs::read_mailings(" [ ] \n").empty());
  const auto mailings = cs::read_mailings(
      R"([{"id":18446744073709551615,"type":"CONTRACT","status":"TO_AUTHORIZE_SENT"}])");
  ASSERT_EQ(mailings.size(), 1u);
  EXPECT_EQ(mailings[0].id, 18446744073709551615u);
  // An empty `rest` adds nothing, so no comma follows the status.
  EXPECT_EQ(cs::write_mailing_pretty(mailings[0]),
            "{\n  \"id\": 18446744073709551615,\n  \"type\": \"CONTRACT\",\n  \"status\": "
            "\"TO_AUTHORIZE_SENT\"\n}");
}

// Shows how strict the reader is: a mailing must be an object, the id an unsigned integer and not
// a text, and variant names match by exact case. All three fields are required, and a repeated one
// is an error, unlike a repeated extra key. The last inputs cover text after the list, a list that
// is not closed, and an empty answer.
TEST(Mailing, RejectsMalformedAnswers) {
  const std::vector<FailCase> cases = {
      {R"({"id":7,"type":"TOC","status":"SENT"})", "invalid type: map, expected a sequence"},
      {R"([[7,"TOC","SENT"]])", "invalid type: sequence, expected struct Mailing"},
      {R"([{"id":7.5,"type":"TOC","status":"SENT"}])", "invalid type: floating point `7.5`"},
      {R"([{"id":"7","type":"TOC","status":"SENT"}])", "invalid type: string \"7\""},
      {R"([{"id":-1,"type":"TOC","status":"SENT"}])", "invalid value: integer `-1`"},
      {R"([{"id":7,"type":"activation","status":"SENT"}])", "unknown variant `activation`"},
      {R"([{"id":7,"type":"TOC","status":"not_sent"}])", "unknown variant `not_sent`"},
      {R"([{"type":"TOC","status":"SENT"}])", "missing field `id`"},
      {R"([{"id":7,"status":"SENT"}])", "missing field `type`"},
      {R"([{"id":7,"type":"TOC"}])", "missing field `status`"},
      {R"([{"id":7,"type":"TOC","status":"SENT","id":8}])", "duplicate field `id`"},
      {R"([{"id":7,"type":"TOC","status":"SENT"}] x)", "trailing characters"},
      {R"([{"id":7,"type":"TOC","status":"SENT"})", "EOF while parsing a list"},
      {"", "EOF while parsing a value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    // The text after `<<` is evaluated only if the check fails, so a passing case parses its input
    // once.
    EXPECT_NE(ferry_test::display_of<platform::json::Error>([&] {
                cs::read_mailings(c.input);
              }).find(c.message),
              std::string::npos)
        << ferry_test::display_of<platform::json::Error>([&] { cs::read_mailings(c.input); });
  }
}

// Extra keys follow the rule of a map, where the last value wins; a second `id` would be rejected
// instead.
TEST(Mailing, RepeatedExtraKeyKeepsTheLaterValue) {
  const auto mailings = cs::read_mailings(R"([{"id":1,"type":"TOC","status":"SENT","x":1,"x":2}])");
  EXPECT_EQ(mailings.at(0).rest, nlohmann::json::parse(R"({"x":2})"));
}

TEST(State, ReadsAndWritesTheFileForm) {
  // The unknown top-level key `other` is read over and does not come back on writing, whereas the
  // unknown key `name` inside a mailing is kept. The last time has a negative year, nine fraction
  // digits and an offset with seconds.
  const std::string text =
      R"({"other":[1,2],"mailings":{"10":[["2024-05-06 07:08:09.5 +00:00:00",{"status":"SENT","name":"x","type":"TOC","id":10}],)"
      R"(["2024-05-07 07:08:09.0 +02:00:00",{"id":10,"type":"TOC","status":"SENT"}]],)"
      R"("9":[["-0044-03-15 12:00:00.123456789 -01:30:15",{"id":9,"type":"ACTIVATION","status":"NOT_SENT"}]]}})";
  const cs::State state = cs::read_state(text);
  ASSERT_EQ(state.mailings.size(), 2u);
  const auto& ten = state.mailings.at(10);
  ASSERT_EQ(ten.size(), 2u);
  EXPECT_EQ(ten[0].seen_at, platform::time::parse_display("2024-05-06 07:08:09.5 +00:00:00"));
  // `+02:00:00` is 7200 seconds. The offset is kept as read instead of being converted to UTC.
  EXPECT_EQ(ten[1].seen_at.offset().seconds(), 7200);
  // Ids in numeric order, not text order; the file's offsets and fractions kept.
  EXPECT_EQ(
      cs::write_state(state),
      R"({"mailings":{"9":[["-0044-03-15 12:00:00.123456789 -01:30:15",{"id":9,"type":"ACTIVATION","status":"NOT_SENT"}]],)"
      R"("10":[["2024-05-06 07:08:09.5 +00:00:00",{"id":10,"type":"TOC","status":"SENT","name":"x"}],)"
      R"(["2024-05-07 07:08:09.0 +02:00:00",{"id":10,"type":"TOC","status":"SENT"}]]}})");
}

// An id with an empty list is valid, so code using the state cannot rely on a first sighting being
// there. The bare array in the third check is the record's other form, its fields listed by
// position: the single element is the value of `mailings`.
TEST(State, AcceptsTheEmptyAndTheArrayForms) {
  EXPECT_TRUE(cs::read_state(R"({"mailings":{}})").mailings.empty());
  EXPECT_TRUE(cs::read_state(R"({"mailings":{},"other":1})").mailings.empty());
  EXPECT_EQ(cs::read_state(R"([{"3":[]}])").mailings.at(3).size(), 0u);
  // A repeated id: the later list replaces the earlier.
  const auto state = cs::read_state(
      R"({"mailings":{"3":[],"3":[["2024-05-06 07:08:09.5 +00:00:00",{"id":3,"type":"TOC","status":"SENT"}]]}})");
  EXPECT_EQ(state.mailings.at(3).size(), 1u);
  // The empty state still writes its key, since a file without `mailings` would be refused by the
  // next read.
  EXPECT_EQ(cs::write_state(cs::State{}), R"({"mailings":{}})");
}

TEST(State, RejectsMalformedFiles) {
  const std::string mailing = R"({"id":3,"type":"TOC","status":"SENT"})";
  // The first rows concern the outer record, the next ones the map and its lists, and the rest the
  // sighting pair. A pair must have exactly two elements, and its time must be a text in the
  // display form: an offset without seconds, the form with `T` and `Z`, and a plain number are all
  // refused.
  const std::vector<FailCase> cases = {
      {"{}", "missing field `mailings` at line 1 column 2"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {R"({"mailings":{},"mailings":{}})", "duplicate field `mailings`"},
      {"[]", "invalid length 0, expected struct State with 1 element"},
      {"7", "invalid type: integer `7`, expected struct State"},
      {R"({"mailings":[]})", "invalid type: sequence, expected a map"},
      {R"({"mailings":{"x":[]}})", "invalid value: string \"x\", expected u64"},
      {R"({"mailings":{"3":{}}})", "invalid type: map, expected a sequence"},
      {R"({"mailings":{"3":[[]]}})", "invalid length 0"},
      {R"({"mailings":{"3":[["2024-05-06 07:08:09.5 +00:00:00"]]}})", "invalid length 1"},
      {R"({"mailings":{"3":[["2024-05-06 07:08:09.5 +00:00:00",)" + mailing + ",1]]}}", "trailing"},
      {R"({"mailings":{"3":[["2024-05-06 07:08:09.5 +00:00",)" + mailing + "]]}}",
       "invalid date-time"},
      {R"({"mailings":{"3":[["2024-05-06T07:08:09Z",)" + mailing + "]]}}", "invalid date-time"},
      {R"({"mailings":{"3":[[1715000000,)" + mailing + "]]}}", "expected a date-time text"},
      {R"({"mailings":{"3":[["2024-05-06 07:08:09.5 +00:00:00",[3,"TOC","SENT"]]]}})",
       "expected struct Mailing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    // Kept in a variable so that a failing case can print the whole message.
    const std::string got =
        ferry_test::display_of<platform::json::Error>([&] { cs::read_state(c.input); });
    EXPECT_NE(got.find(c.message), std::string::npos) << got;
  }
}

TEST(State, NestingBeyondTheReaderLimitFailsCleanly) {
  // The brackets are balanced, so depth is the one thing wrong with the text. They belong to an
  // extra key, whose value is read to any shape; the reader has to stop with an error before
  // 100000 levels exhaust the stack.
  const std::string deep =
      R"({"mailings":{"1":[["2024-05-06 07:08:09.5 +00:00:00",{"id":1,"type":"TOC","status":"SENT","x":)" +
      std::string(100000, '[') + std::string(100000, ']') + "}]]}}";
  EXPECT_NE(ferry_test::display_of<platform::json::Error>([&] {
              cs::read_state(deep);
            }).find("recursion limit exceeded"),
            std::string::npos);
}

// Spelled out in full because these texts go into the request's query as well as the state file: a
// changed one would alter what the API is asked for and make stored states unreadable.
TEST(Enumerations, QueryTextsAreTheApiTexts) {
  EXPECT_EQ(cs::api_text(MailingType::Activation), "ACTIVATION");
  EXPECT_EQ(cs::api_text(MailingType::Toc), "TOC");
  EXPECT_EQ(cs::api_text(MailingType::Contract), "CONTRACT");
  EXPECT_EQ(cs::api_text(SentStatus::Sent), "SENT");
  EXPECT_EQ(cs::api_text(SentStatus::NotSent), "NOT_SENT");
  EXPECT_EQ(cs::api_text(SentStatus::ToAuthorize), "TO_AUTHORIZE");
  EXPECT_EQ(cs::api_text(SentStatus::ToAuthorizeSent), "TO_AUTHORIZE_SENT");
}

} // namespace
