/*
 * Checks the character classes, hex values and case folding, the classes against spelled-out lists
 * over all 256 byte values.
 */
#include "platform/ascii/ascii.hpp"

#include <gtest/gtest.h>

#include <string>

namespace platform::ascii {
namespace {

// Every byte against the classes, so a range off by one at any edge shows.
TEST(Ascii, ClassesCoverExactlyTheirAsciiRanges) {
  const std::string digits = "0123456789";
  const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const std::string punct = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
  const std::string hex = "0123456789abcdefABCDEF";
  for (int i = 0; i < 256; ++i) {
    // From 128 on the value is negative where char is signed; the classes must reject it either
    // way.
    const auto c = static_cast<char>(i);
    SCOPED_TRACE(i);
    EXPECT_EQ(is_digit(c), digits.find(c) != std::string::npos);
    EXPECT_EQ(is_alpha(c), letters.find(c) != std::string::npos);
    EXPECT_EQ(is_alnum(c), is_digit(c) || is_alpha(c));
    EXPECT_EQ(is_punct(c), punct.find(c) != std::string::npos);
    EXPECT_EQ(is_hex_digit(c), hex.find(c) != std::string::npos);
    if (!is_alpha(c)) {
      EXPECT_EQ(to_lower(c), c);
      EXPECT_EQ(to_upper(c), c);
    }
  }
}

TEST(Ascii, HexValuesOfBothCasesAndNone) {
  for (int v = 0; v < 16; ++v) {
    EXPECT_EQ(hex_value(k_hex_lower[static_cast<std::size_t>(v)]), v);
    EXPECT_EQ(hex_value(k_hex_upper[static_cast<std::size_t>(v)]), v);
  }
  EXPECT_EQ(hex_value('g'), -1);
  // '/' and ':' are the direct neighbours of '0' and '9', as 'g' is of 'f'.
  EXPECT_EQ(hex_value('/'), -1);
  EXPECT_EQ(hex_value(':'), -1);
  EXPECT_EQ(hex_value('\xe9'), -1);
}

TEST(Ascii, CaseFoldingTouchesOnlyAsciiLetters) {
  // The T between two É folds, while the bytes C3 89 of É stay.
  EXPECT_EQ(to_lower("Content-Type: \xC3\x89T\xC3\x89"), "content-type: \xC3\x89t\xC3\x89");
  EXPECT_TRUE(equals_ignore_case("ETag", "etag"));
  EXPECT_FALSE(equals_ignore_case("ETag", "etags"));
  EXPECT_FALSE(equals_ignore_case("\xC3\x89", "\xC3\xA9"));
  // '[' (0x5B) and '{' (0x7B) differ by 0x20 just as 'A' and 'a' do, so folding by that bit alone
  // would make them equal.
  EXPECT_FALSE(equals_ignore_case("a[", "A{"));
}

} // namespace
} // namespace platform::ascii
