/*
 * Checks the parser through its public entry point: accepted texts with their exact values,
 * rejected texts with their full messages, sums too long for the result type, and the identity of
 * the shared parser. The tables hold literal expected values, so a change to a unit length, a
 * message or a reported position shows up here.
 */
#include "src/human_duration/human_duration.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferrycat::human_duration {
namespace {

using ::testing::StartsWith;

// The rows cover unit case ("1M" is a month, "1m" a minute), parts with and without blanks between
// them, and the largest number of seconds that fits. "250ms 3us 4ns" adds up to 250,000,000 +
// 3,000 + 4 nanoseconds.
TEST(HumanDuration, AcceptedForms) {
  struct Case {
    std::string text;
    std::uint64_t seconds;
    std::uint32_t nanoseconds = 0;
  };
  const std::vector<Case> cases = {
      {"90", 90},
      {"1.5h", 5'400},
      {"2 days", 172'800},
      {"1 hour", 3'600},
      {"1h 30m", 5'400},
      {"1h30m", 5'400},
      {"1M", 2'630'016},
      {"1m", 60},
      {"1y", 31'557'600},
      {"2w", 1'209'600},
      {"1 2", 3}, // two bare parts are summed as seconds
      {"+5s", 5},
      {"  7d\t", 604'800},
      {"1h\n\f\r2m", 3'720},
      {"0", 0},
      {"1.5s", 1, 500'000'000},
      {"250ms 3us 4ns", 0, 250'003'004},
      {"1\xc2\xb5s", 0, 1'000},
      {"0.0000000001s", 0, 0}, // below a nanosecond is dropped
      {"18446744073709551615s", 18'446'744'073'709'551'615u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The parentheses around Duration keep the preprocessor from taking the comma inside the
    // braces as a macro argument separator.
    EXPECT_EQ(parse_human_duration(c.text), (Duration{c.seconds, c.nanoseconds}));
  }
}

// Positions are byte offsets: in "2 hours ago" the word "ago" starts at 8. A vertical tab is not a
// blank, so it becomes part of the unit name. Fifty nines overflow even 128 bits, which makes that
// row a Parse error and not OutOfRange.
TEST(HumanDuration, RejectedFormsNameTheProblem) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "invalid duration: empty duration at position 0"},
      {"   ", "invalid duration: empty duration at position 3"},
      {"-1s", "invalid duration: negative durations are not allowed at position 0"},
      {"1e3s", "invalid duration: exponents are not allowed at position 1"},
      {"inf", "invalid duration: expected a number, found `inf` at position 0"},
      {"h", "invalid duration: expected a number, found `h` at position 0"},
      {"5 fortnights", "invalid duration: unknown time unit `fortnights` at position 2"},
      {"1 and 2", "invalid duration: unknown time unit `and` at position 2"},
      {"2 hours ago", "invalid duration: expected a number, found `ago` at position 8"},
      {"+ 1s", "invalid duration: expected a number right after the sign at position 1"},
      {"1.h", "invalid duration: expected digits after the decimal point at position 2"},
      {"1H", "invalid duration: unknown time unit `H` at position 1"},
      {"3 micros", "invalid duration: unknown time unit `micros` at position 2"},
      {"1\vs", "invalid duration: unknown time unit `\vs` at position 1"},
      {"one hour", "invalid duration: expected a number, found `one` at position 0"},
      {std::string(50, '9') + "s", "invalid duration: number is too large at position 0"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    if (const auto error = ferry_test::caught<HumanDurationError>(
            [&text = text] { parse_human_duration(text); })) {
      EXPECT_EQ(error->kind(), HumanDurationError::Kind::Parse);
      EXPECT_EQ(error->display(), message);
      ASSERT_NE(error->cause(), nullptr);
      EXPECT_THAT(error->debug(), StartsWith("Parse(SyntaxError { message: "));
    }
  }
}

// These totals fit in 128 bits, so parsing succeeds and the conversion to seconds is what fails.
// The first is one second over the limit, the second is about 1.89 * 10^19 seconds, and in the
// third each part fits but the sum does not.
TEST(HumanDuration, SumsBeyondTheUnsignedDurationAreOutOfRange) {
  for (const std::string text :
       {"18446744073709551616s", "600000000000y", "18446744073709551615s 1s"}) {
    SCOPED_TRACE(text);
    if (const auto error =
            ferry_test::caught<HumanDurationError>([&] { parse_human_duration(text); })) {
      EXPECT_EQ(error->kind(), HumanDurationError::Kind::OutOfRange);
      EXPECT_EQ(error->display(),
                "duration out of range: longer than 18446744073709551615 seconds");
      EXPECT_EQ(error->debug(),
                "OutOfRange(RangeError(\"longer than 18446744073709551615 seconds\"))");
    }
  }
}

TEST(HumanDuration, SharedParserIsBuiltOnce) {
  // Comparing addresses shows that both calls return the same object, not merely equal ones.
  EXPECT_EQ(&human_duration_parser(), &human_duration_parser());
}

} // namespace
} // namespace ferrycat::human_duration
