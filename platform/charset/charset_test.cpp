/*
 * Follows a received body through the charset code: reading the label from a Content-Type,
 * converting bytes by label, and `decode_body`, which joins the two. Expected texts are written as
 * raw UTF-8 bytes, so the results do not depend on the encoding of the source. Faulty input must
 * come out as U+FFFD, while a faulty label must throw unless the caller asked for the fallback.
 */
#include "platform/charset/charset.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <gtest/gtest.h>

namespace platform::charset {
namespace {

// U+FFFD as UTF-8.
constexpr std::string_view k_replacement = "\xEF\xBF\xBD";

TEST(Charset, ReadsTheCharsetParameter) {
  struct Case {
    std::optional<std::string_view> content_type;
    std::optional<std::string> charset;
  };
  // A charset parameter that is present but empty gives an empty label, not an absent one;
  // `to_utf8` then refuses it as unknown.
  const Case cases[] = {
      {std::nullopt, std::nullopt},
      {"application/json", std::nullopt},
      {"application/json; charset=utf-8", "utf-8"},
      {"text/plain;CHARSET=\"ISO-8859-1\"", "ISO-8859-1"},
      {"text/plain; format=flowed; charset=latin1", "latin1"},
      {"not a media type; charset=latin1", std::nullopt},
      {"text/plain; charset=", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content_type.value_or("<none>"));
    EXPECT_EQ(charset_of(c.content_type), c.charset);
  }
}

TEST(Charset, DecodesByLabel) {
  struct Case {
    std::string label;
    std::string bytes;
    std::string text;
  };
  // The euro sign comes from three different encodings: 80 in windows-1252, A4 in iso-8859-15 and
  // AC 20 in utf-16le. The UTF-16 inputs give their length because a plain literal would end at
  // the first zero byte.
  const Case cases[] = {
      {"utf-8", "gr\xC3\xBC\xC3\x9F", "gr\xC3\xBC\xC3\x9F"},
      {"UTF8", "\xE2\x9C\x93", "\xE2\x9C\x93"},
      {"ISO-8859-1", "gr\xFC\xDF", "gr\xC3\xBC\xC3\x9F"},
      {"latin1", "\xE9t\xE9", "\xC3\xA9t\xC3\xA9"},
      {" iso-8859-1 ", "\xA9", "\xC2\xA9"},
      {"windows-1252", "\x80", "\xE2\x82\xAC"},
      {"iso-8859-15", "\xA4", "\xE2\x82\xAC"},
      {"utf-16le", std::string("a\0\xAC\x20", 4), "a\xE2\x82\xAC"},
      {"UTF-16BE", std::string("\0a", 2), "a"},
      {"shift_jis", "\x82\xA0", "\xE3\x81\x82"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(to_utf8(c.bytes, c.label), c.text);
  }
}

TEST(Charset, ReplacesMalformedInputAndKeepsTheByteOrderMark) {
  const std::string replacement(k_replacement);
  // The literal is split because "\xFFb" would read the b as a further hex digit.
  EXPECT_EQ(to_utf8("a\xFF"
                    "b",
                    "utf-8"),
            "a" + replacement + "b");
  // E2 9C are the first two bytes of a three-byte sequence; cut off by the end of input, they give
  // one replacement, not two.
  EXPECT_EQ(to_utf8("end\xE2\x9C", "utf-8"), "end" + replacement);
  // A lone surrogate and a dangling odd byte.
  EXPECT_EQ(to_utf8(std::string("\x00\xD8x\0", 4), "utf-16le"), replacement + "x");
  // Three bytes make one whole unit, "x", and half of another.
  EXPECT_EQ(to_utf8(std::string("x\0y", 3), "utf-16le"), "x" + replacement);
  // A lead byte of Shift_JIS without its trail byte.
  EXPECT_EQ(to_utf8("\x82 a", "shift_jis"), replacement + " a");

  const std::string bom = "\xEF\xBB\xBF";
  EXPECT_EQ(to_utf8(bom + "{}", "utf-8"), bom + "{}");
  // Plain "utf-16" reads as little-endian, so FF FE is decoded as the character U+FEFF and stays
  // in the text as EF BB BF.
  EXPECT_EQ(to_utf8(std::string("\xFF\xFE{\0", 4), "utf-16"), bom + "{");
  EXPECT_EQ(to_utf8(std::string("\xFF\xFE{\0", 4), "utf-16le"), bom + "{");
  EXPECT_EQ(decode_body(bom + "x", "text/plain", OnUnknown::Fail), bom + "x");
}

TEST(Charset, RefusesUnknownLabels) {
  using namespace std::string_view_literals;
  // The `sv` suffix keeps the full length of "utf-8\0x"; as a C string it would shrink to the
  // valid label "utf-8".
  for (const auto label : {"latin-99"sv, ""sv, "  "sv, "ISO-2022,locale=ja"sv, "utf-8\0x"sv}) {
    SCOPED_TRACE(label);
    const auto error = ferry_test::caught<UnknownCharset>([&] { to_utf8("x", label); });
    ASSERT_TRUE(error);
    // The error carries the label as it was passed, blanks included, not the trimmed name used for
    // the lookup.
    EXPECT_EQ(error->label(), label);
  }
  FERRY_EXPECT_THROW_MSG(to_utf8("x", "latin-99"), UnknownCharset, "unknown charset `latin-99`");
  EXPECT_EQ(ferry_test::debug_of<UnknownCharset>([] { to_utf8("x", "latin-99"); }),
            "UnknownCharset(\"latin-99\")");
}

TEST(Charset, DecodesBodiesByContentType) {
  const std::string replacement(k_replacement);
  // Without a label there is nothing unknown, so `Fail` does not throw and the body is read as
  // UTF-8, where a lone FC is malformed.
  EXPECT_EQ(decode_body("gr\xFC", std::nullopt, OnUnknown::Fail), "gr" + replacement);
  EXPECT_EQ(decode_body("gr\xFC", "application/json", OnUnknown::Fail), "gr" + replacement);
  EXPECT_EQ(decode_body("gr\xFC", "text/html; charset=ISO-8859-1", OnUnknown::Fail), "gr\xC3\xBC");
  EXPECT_EQ(decode_body("gr\xC3\xBC", "text/html; charset=latin-99", OnUnknown::AsUtf8),
            "gr\xC3\xBC");
  EXPECT_EQ(decode_body("gr\xFC", "text/html; charset=latin-99", OnUnknown::AsUtf8),
            "gr" + replacement);
  FERRY_EXPECT_THROW_MSG(decode_body("x", "text/html; charset=latin-99", OnUnknown::Fail),
                         UnknownCharset,
                         "unknown charset `latin-99`");
}

TEST(Charset, ConvertsLongInputAcrossBufferBounds) {
  std::string latin1;
  std::string expected;
  // Makes 100000 bytes of input and 150000 of output, far more than the 8192-byte chunk and the
  // 1024-unit pivot. Each pair yields 3 bytes and 8192 = 2730 * 3 + 2, so the first chunk bound
  // falls between the two bytes of an é.
  for (int i = 0; i < 50000; ++i) {
    latin1 += "a\xE9";
    expected += "a\xC3\xA9";
  }
  EXPECT_EQ(to_utf8(latin1, "iso-8859-1"), expected);
}

} // namespace
} // namespace platform::charset
