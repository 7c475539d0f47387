/*
 * Runs the UTF-8 functions over short byte strings and compares results exactly. Validation and
 * white space use case tables, with a trace that names the failing text, while lossy conversion is
 * checked by direct calls.
 */
#include "platform/utf8/utf8.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace platform::utf8 {
namespace {

TEST(Utf8, ValidatesAndNamesTheFault) {
  struct Case {
    std::string bytes;
    std::string error; // empty: valid
  };
  // Splitting a literal after a hex escape ends the escape there; otherwise the "e" after \x9F
  // would be taken as a further hex digit.
  const Case cases[] = {
      {"", ""},
      {"plain ascii", ""},
      {"gr\xC3\xBC\xC3\x9F"
       "e \xE2\x9C\x93 \xF0\x9F\x98\x80",
       ""},
      {"ab\xFF", "invalid utf-8 sequence of 1 bytes from index 2"},
      {"\xC0\xAF", "invalid utf-8 sequence of 1 bytes from index 0"},         // overlong
      {"\xED\xA0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},     // surrogate
      {"\xF4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"}, // > U+10FFFF
      {"x\xE2\x9C"
       "y",
       "invalid utf-8 sequence of 2 bytes from index 1"},
      {"x\xE2\x9C", "incomplete utf-8 byte sequence from index 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    auto e = validate(c.bytes);
    // No fault maps to an empty text, so one comparison covers both valid and invalid cases.
    EXPECT_EQ(e ? e->display() : "", c.error);
    EXPECT_EQ(is_valid(c.bytes), c.error.empty());
  }
}

TEST(Utf8, MeasuresTheWhiteSpaceCharacterAtAPosition) {
  struct Case {
    std::string text;
    std::size_t pos;
    std::size_t length;
  };
  const std::vector<Case> cases{
      {" x", 0, 1},
      {"x\t", 1, 1},
      {"\r", 0, 1},
      {"a", 0, 0},
      {"\xC2\xA0", 0, 2},     // no-break space
      {"\xC2\xA1", 0, 0},     // inverted exclamation mark
      {"\xE2\x80\x8A", 0, 3}, // hair space
      {"\xE2\x80\x8B", 0, 0}, // zero width space is not white space
      {"\xE2\x80\xA9", 0, 3}, // paragraph separator
      {"\xE3\x80\x80", 0, 3}, // ideographic space
      {"x\xE2\x80", 1, 0},    // cut off at the end
      {" ", 5, 0},            // past the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(whitespace_at(c.text, c.pos), c.length);
  }
}

TEST(Utf8, LossyReplacesEachMaximalSubpart) {
  EXPECT_EQ(to_lossy("ok \xC3\xBC"), "ok \xC3\xBC");
  EXPECT_EQ(to_lossy("a\xFF"
                     "b"),
            "a\xEF\xBF\xBD"
            "b");
  // E2 9C is a valid prefix broken by "b", so the two bytes yield one mark and "b" survives.
  EXPECT_EQ(to_lossy("a\xE2\x9C"
                     "b"),
            "a\xEF\xBF\xBD"
            "b");
  // C0 can't start a sequence, so AF is judged alone and gets its own mark.
  EXPECT_EQ(to_lossy("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");
  // A sequence cut off by the end yields one mark for all its remaining bytes.
  EXPECT_EQ(to_lossy("end\xF0\x9F"), "end\xEF\xBF\xBD");
}

} // namespace
} // namespace platform::utf8
