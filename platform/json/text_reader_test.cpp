/*
 * Feeds short JSON texts to the reader and checks what comes back: values, number kinds, or the
 * exact error text with its line and column. Most cases go through `json::parse`, which builds a
 * generic value and puts the position into an error on its way out; the number cases also use
 * `json::read_text` with a concrete type, where the target type can refuse a number that is well
 * formed. The tests share no state, so they can run in any order.
 */
#include "platform/json/json.hpp"
#include "platform/json/value.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

namespace json = platform::json;

namespace {

TEST(TextReader, SyntaxErrorsCarryMessageAndPosition) {
  struct Case {
    std::string text;
    std::string error;
  };
  // The column counts bytes of the line read so far. A byte that is refused counts as read, so
  // `[x]` fails at column 2, while an early end of text adds nothing: the empty text fails at
  // column 0 and `[1, 2` at column 5.
  const std::vector<Case> cases = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   \n  ", "EOF while parsing a value at line 2 column 2"},
      {"[1, 2", "EOF while parsing a list at line 1 column 5"},
      {"{\"a\": 1", "EOF while parsing an object at line 1 column 7"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"tru", "EOF while parsing a value at line 1 column 3"},
      {"nul!", "expected ident at line 1 column 4"},
      {"[x]", "expected value at line 1 column 2"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"\"a\\qb\"", "invalid escape at line 1 column 4"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-x", "invalid number at line 1 column 2"},
      {"01", "invalid number at line 1 column 2"},
      {"1.e5", "invalid number at line 1 column 3"},
      {"1e400", "number out of range at line 1 column 5"},
      {"\"\\uD800\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"\"\\uD800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
      {"\"\\uDC00\"", "invalid unicode code point at line 1 column 7"},
      {"\"\\u12", "unexpected end of hex escape at line 1 column 5"},
      {"\"a\x01\"",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"\xC3\x28\"", "invalid UTF-8 in string at line 1 column 2"},
      {"\"\xED\xA0\x80\"", "invalid UTF-8 in string at line 1 column 2"},
      {"\"\xC0\xAF\"", "invalid UTF-8 in string at line 1 column 2"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"{} x", "trailing characters at line 1 column 4"},
      {"{}\n\n  {}", "trailing characters at line 3 column 3"},
  };
  for (const auto& c : cases) {
    // Names the failing text in the report, since all cases share the one assertion below.
    SCOPED_TRACE(c.text);
    FERRY_EXPECT_THROW_MSG((void)json::parse(c.text), json::Error, c.error);
  }
}

TEST(TextReader, ReadsStringsWithEscapesAndUtf8) {
  // The raw literal hands the backslashes to the reader undecoded. The pair D83D, DE00 must join
  // into the single code point U+1F600: 0x10000 + (0x3D << 10) + 0x200, four bytes in UTF-8.
  auto v = json::parse(R"(["a\"\\\/\b\f\n\r\t", "\u00e9\u20AC\uD83D\uDE00", "é€😀", ""])");
  EXPECT_EQ(v[0], "a\"\\/\b\f\n\r\t");
  EXPECT_EQ(v[1], "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(v[2], v[1]);
  EXPECT_EQ(v[3], "");
}

TEST(TextReader, ClassifiesNumbers) {
  // Pairs on either side of each 64-bit bound: 2^64 - 1 stays an integer and 2^64 becomes floating
  // point; -2^63 stays an integer and one below it does not.
  auto v = json::parse("[0, -0, 18446744073709551615, 18446744073709551616, -9223372036854775808, "
                       "-9223372036854775809, 1.5, 1e2, 1e-400, 12345678901234567890123]");
  EXPECT_TRUE(v[0].is_number_unsigned());
  EXPECT_TRUE(v[1].is_number_integer());
  EXPECT_EQ(v[2].get<std::uint64_t>(), UINT64_MAX);
  EXPECT_TRUE(v[3].is_number_float());
  EXPECT_EQ(v[4].get<std::int64_t>(), INT64_MIN);
  EXPECT_TRUE(v[5].is_number_float());
  EXPECT_EQ(v[6].get<double>(), 1.5);
  EXPECT_TRUE(v[7].is_number_float());
  // Too small a number reads as zero, whereas the too large `1e400` is an error.
  EXPECT_EQ(v[8].get<double>(), 0.0);
  EXPECT_DOUBLE_EQ(v[9].get<double>(), 1.2345678901234568e22);
}

TEST(TextReader, ShortDecimalsAndZerosReadAsTheFullConversionReadsThem) {
  // Decimals short enough for one exact division, and the ones just past each bound.
  for (const char* text : {"0.1",
                           "0.2",
                           "0.3",
                           "-0.0",
                           "1.5",
                           "2.675",
                           "123456.789",
                           "-4.35",
                           "9007199254740992.0",
                           "9007199254740993.0",
                           "0.0000000000000000000001",
                           "0.00000000000000000000001",
                           "1234567890123456789.5",
                           "12345678901234567890.5",
                           "11.346010289492062",
                           "1.7976931348623157",
                           "0.5e1"}) {
    SCOPED_TRACE(text);
    double expected = 0;
    std::string_view view(text);
    std::from_chars(view.data(), view.data() + view.size(), expected);
    auto got = json::read_text<double>(view);
    // Compares bits because `==` would accept 0.0 for `-0.0`.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(expected))
        << got << " != " << expected;
  }
  // Whole numbers of 19 digits end the text or stand before a 20th (the slow path's).
  EXPECT_EQ(json::read_text<std::uint64_t>("9999999999999999999"), 9999999999999999999U);
  // Twenty digits, yet below 2^64: the fast loop stops after 19, sees another digit and has the
  // slow path read the number again from its start.
  EXPECT_EQ(json::read_text<std::uint64_t>("10000000000000000000"), 10000000000000000000U);
  EXPECT_EQ(json::read_text<std::vector<std::int64_t>>("[-999999999999999999,7]"),
            (std::vector<std::int64_t>{-999999999999999999, 7}));
  EXPECT_EQ(json::read_text<int>("0"), 0);
  EXPECT_EQ(json::read_text<int>("-0"), 0);
  EXPECT_EQ(json::read_text<std::vector<int>>("[0,-0,0]"), (std::vector<int>{0, 0, 0}));
  // A zero ends the integer part, so the second 0, the fifth byte, is the fault.
  FERRY_EXPECT_THROW_MSG((void)json::read_text<std::vector<int>>("[0,00]"),
                         json::Error,
                         "invalid number at line 1 column 5");
  // The minus sign makes this a signed zero, which `u8` refuses although 0 is in its range; `int`
  // above accepts the same text.
  FERRY_EXPECT_THROW_MSG((void)json::read_text<std::uint8_t>("-0"),
                         json::Error,
                         "invalid value: integer `0`, expected u8 at line 1 column 2");
}

TEST(TextReader, NestingBoundIsPerReader) {
  auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_NO_THROW((void)json::parse(nested(128)));
  // The bracket that would open level 129 is itself the failing byte, hence column 129.
  FERRY_EXPECT_THROW_MSG(
      (void)json::parse(nested(129)), json::Error, "recursion limit exceeded at line 1 column 129");
  json::ReadOptions tighter;
  tighter.max_depth = 127;
  EXPECT_NO_THROW((void)json::parse(nested(127), tighter));
  FERRY_EXPECT_THROW_MSG((void)json::parse(nested(128), tighter),
                         json::Error,
                         "recursion limit exceeded at line 1 column 128");
}

TEST(TextReader, HostileDepthNeverExhaustsTheStack) {
  // Nothing is ever closed, so the depth error has to come at level 129, long before the end of
  // the text.
  const std::string deep(1'000'000, '[');
  FERRY_EXPECT_THROW_MSG(
      (void)json::parse(deep), json::Error, "recursion limit exceeded at line 1 column 129");
  std::string objects;
  for (int i = 0; i < 200'000; ++i) {
    objects += "{\"a\":";
  }
  // Each level takes the five bytes `{"a":`, so the brace of level 129 stands at 128 * 5 + 1 =
  // 641.
  FERRY_EXPECT_THROW_MSG(
      (void)json::parse(objects), json::Error, "recursion limit exceeded at line 1 column 641");
}

TEST(TextReader, TrailingTextCanBeAllowed) {
  json::ReadOptions first_value_only;
  first_value_only.allow_trailing = true;
  // The byte 0xFF could not appear in valid UTF-8, so this also shows that the trailing text is
  // not checked.
  EXPECT_NO_THROW((void)json::parse("{\"results\":[]} garbage \xFF", first_value_only));
  FERRY_EXPECT_THROW_MSG((void)json::parse("{\"results\":[]} garbage"),
                         json::Error,
                         "trailing characters at line 1 column 16");
}

TEST(TextReader, GenericObjectsKeepLastValueSortedByBytes) {
  // The second `a` replaces the value 2 with 5. Keys then sort by byte: `B` is 0x42, `a` is 0x61,
  // and `é` begins with 0xC3, so it comes last and is written unescaped.
  auto v = json::parse(R"({"b":1,"a":2,"\u00e9":3,"B":4,"a":5})");
  EXPECT_EQ(json::to_text(v), R"({"B":4,"a":5,"b":1,"é":3})");
}

} // namespace
