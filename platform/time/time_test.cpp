/*
 * Pins down the observable behaviour of the date-time code: reading and writing its text forms,
 * epoch conversion, offsets, differences and clocks. The parsers run over tables of input and
 * expected result, with SCOPED_TRACE naming the failing row. Valid RFC 3339 results are checked by
 * formatting them again, so a broken formatter can also show up as a parser failure. The system
 * clock test changes the process-wide TZ variable and puts it back before it ends.
 */
#include "platform/time/time.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace platform::time {
namespace {

using ::testing::HasSubstr;

DateTime utc(int y, unsigned mo, unsigned d, unsigned h, unsigned mi, unsigned s,
             std::uint32_t ns = 0) {
  return DateTime::from_fields({y, mo, d, h, mi, s, ns});
}

TEST(ParseRfc3339, ReadsValidTextsKeepingTheOffset) {
  struct Case {
    std::string_view text;
    std::string_view utc_form; // the instant in UTC, fraction to the nanosecond
    // Seconds east of UTC, so offsets west of it are negative: -05:30 is -(5 * 3600 + 30 * 60) =
    // -19800.
    std::int32_t offset;
  };
  // A leap second has no value of its own. It becomes the last nanosecond of the second before it,
  // so the result stays in the same UTC day.
  const Case cases[] = {
      {"2026-12-21T12:23:49Z", "2026-12-21T12:23:49Z", 0},
      {"2026-12-21t12:23:49z", "2026-12-21T12:23:49Z", 0},
      {"2024-01-31T09:15:00+01:00", "2024-01-31T08:15:00Z", 3600},
      {"2024-01-31T00:15:00-05:30", "2024-01-31T05:45:00Z", -19800},
      {"2024-01-31T09:15:00-00:00", "2024-01-31T09:15:00Z", 0},
      {"2024-02-29T23:59:59.5+02:00", "2024-02-29T21:59:59.5Z", 7200},
      {"2000-02-29T00:00:00Z", "2000-02-29T00:00:00Z", 0},
      {"2024-05-01T09:30:00.123456789Z", "2024-05-01T09:30:00.123456789Z", 0},
      // Digits past nanoseconds are dropped, not rounded.
      {"2024-05-01T09:30:00.1234567899Z", "2024-05-01T09:30:00.123456789Z", 0},
      {"0000-01-01T00:00:00Z", "0000-01-01T00:00:00Z", 0},
      {"9999-12-31T23:59:59Z", "9999-12-31T23:59:59Z", 0},
      // Leap seconds exist at the end of a UTC day only, whatever the local offset.
      {"2016-12-31T23:59:60Z", "2016-12-31T23:59:59.999999999Z", 0},
      {"2017-01-01T00:59:60+01:00", "2016-12-31T23:59:59.999999999Z", 3600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const DateTime value = parse_rfc3339(c.text);
    // The offset is checked apart from the instant because the next check converts to UTC and
    // loses it. For 09:15 at +01:00 the two checks expect 3600 and 08:15Z.
    EXPECT_EQ(value.offset().seconds(), c.offset);
    EXPECT_EQ(format_rfc3339(value.to_utc()), c.utc_form);
  }
}

TEST(ParseRfc3339, RejectsMalformedTextsNamingThePart) {
  struct Case {
    std::string_view text;
    std::string_view message;
  };
  // Syntax errors give a byte position counted from 0, while range errors give the offending value
  // instead. In "2024-01-31T10:00Z" the Z sits at byte 16, where the seconds should begin. The
  // last row fails because 23:59:60 at +01:00 is 22:59:60 in UTC.
  const Case cases[] = {
      {"", "expected a 4-digit year at byte 0"},
      {"2024-01-31", "expected 'T' between date and time at byte 10"},
      {"2024-01-31 10:00:00Z", "expected 'T' between date and time at byte 10"},
      {"24-01-31T10:00:00Z", "expected a 4-digit year at byte 0"},
      {"20245-01-31T10:00:00Z", "expected '-' after the year at byte 4"},
      {"2024-1-31T10:00:00Z", "expected the month at byte 5"},
      {"2024-13-01T10:00:00Z", "month 13 is out of range (01-12)"},
      {"2023-02-29T10:00:00Z", "day 29 is out of range for 2023-02"},
      {"1900-02-29T10:00:00Z", "day 29 is out of range for 1900-02"},
      {"2024-04-31T10:00:00Z", "day 31 is out of range for 2024-04"},
      {"2024-01-31T24:00:00Z", "hour 24 is out of range (00-23)"},
      {"2024-01-31T10:60:00Z", "minute 60 is out of range (00-59)"},
      {"2024-01-31T10:00:61Z", "second 61 is out of range (00-60)"},
      {"2024-01-31T10:00Z", "expected ':' and the seconds after the minute at byte 16"},
      {"2024-01-31T10:00:00", "expected 'Z' or a numeric UTC offset at byte 19"},
      {"2024-01-31T10:00:00.Z", "expected the fraction of a second at byte 20"},
      {"2024-01-31T10:00:00+0100", "expected ':' after the offset hours at byte 22"},
      {"2024-01-31T10:00:00+24:00", "offset hours 24 are out of range (00-23)"},
      {"2024-01-31T10:00:00+01:60", "offset minutes 60 are out of range (00-59)"},
      {"2024-01-31T10:00:00Zjunk", "unexpected trailing text at byte 20"},
      {"2024-01-31T10:00:00Z ", "unexpected trailing text at byte 20"},
      {" 2024-01-31T10:00:00Z", "expected a 4-digit year at byte 0"},
      {"2024-01-31T10:00:60Z", "a leap second is only valid at 23:59:60 UTC"},
      {"2016-12-31T23:59:60+01:00", "a leap second is only valid at 23:59:60 UTC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    if (const auto e = ferry_test::caught<TimeError>([&] { parse_rfc3339(c.text); })) {
      EXPECT_EQ(e->kind(), TimeError::Kind::Parse);
      // The table holds just the part that differs; the fixed prefix is put in front here.
      EXPECT_EQ(e->display(), std::string("invalid RFC 3339 date-time: ").append(c.message));
    }
  }
}

TEST(FormatRfc3339, RoundTripsWithTheKeptOffset) {
  // These texts are already in the form the formatter writes, with upper-case T and Z and no
  // trailing zeros in the fraction. That is why the output can be compared with the input byte for
  // byte.
  for (std::string_view text : {"2026-12-21T12:23:49Z",
                                "2024-01-31T09:15:00+01:00",
                                "2024-01-31T09:15:00.5-05:30",
                                "2024-05-01T09:30:00.000000001+14:00",
                                "0001-01-01T00:00:00Z"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(format_rfc3339(parse_rfc3339(text)), text);
  }
  // RFC 3339 has no offset seconds: the instant is kept, shown in UTC.
  const DateTime odd = utc(2024, 1, 1, 12, 0, 0).to_offset(UtcOffset::from_seconds(3601));
  EXPECT_EQ(format_rfc3339(odd), "2024-01-01T12:00:00Z");
}

TEST(Formats, WriteTheFixedLayouts) {
  // The seventh fraction digit is a 9 on purpose: the log form must cut it off and give .123456,
  // where rounding would give .123457. The +02:00 offset shows which layouts convert to UTC and
  // which keep the local clock.
  const DateTime value = parse_rfc3339("2024-05-01T11:30:05.1234569+02:00"); // 09:30:05 UTC
  EXPECT_EQ(format_log_time(value), "2024-05-01T09:30:05.123456Z");
  EXPECT_EQ(format_log_time(utc(2024, 5, 1, 9, 30, 0)), "2024-05-01T09:30:00.000000Z");
  EXPECT_EQ(format_utc_seconds(value), "2024-05-01T09:30:05Z");
  EXPECT_EQ(format_wall_clock(value), "2024-05-01 11:30:05");
  EXPECT_EQ(format_wall_clock(value.to_utc()), "2024-05-01 09:30:05");
  // The display form drops trailing zeros of the fraction but keeps at least one digit, hence ".0"
  // for a whole second below. Its offset includes seconds even when they are zero.
  EXPECT_EQ(format_display(value), "2024-05-01 11:30:05.1234569 +02:00:00");
  EXPECT_EQ(format_display(utc(2024, 5, 6, 7, 8, 9, 500'000'000)),
            "2024-05-06 07:08:09.5 +00:00:00");
  EXPECT_EQ(format_display(utc(2024, 5, 6, 7, 8, 9)), "2024-05-06 07:08:09.0 +00:00:00");
  EXPECT_EQ(format_display_seconds(DateTime::from_unix_seconds(1709622489)),
            "2024-03-05 07:08:09 +00:00:00");
  // A negative year is padded to four digits after the sign. The local time is 12:00:00 minus
  // 00:53:28, which is 11:06:32.
  EXPECT_EQ(
      format_display(utc(-44, 3, 15, 12, 0, 0).to_offset(UtcOffset::from_hms(true, 0, 53, 28))),
      "-0044-03-15 11:06:32.0 -00:53:28");
}

TEST(ParseDisplay, ReadsWhatFormatDisplayWrites) {
  // The values cover both ends of the year range, a fraction with leading zeros (7 ns) and an
  // offset with seconds. Equality includes the offset, so the round trip has to restore that as
  // well as the instant.
  for (const DateTime& value :
       {utc(2024, 5, 6, 7, 8, 9, 500'000'000),
        utc(2024, 5, 6, 7, 8, 9),
        utc(9999, 12, 31, 23, 59, 59, 999'999'999),
        utc(-9999, 1, 1, 0, 0, 0),
        utc(2024, 2, 29, 1, 2, 3, 7).to_offset(UtcOffset::from_hms(true, 5, 30, 15))}) {
    SCOPED_TRACE(format_display(value));
    EXPECT_EQ(parse_display(format_display(value)), value);
  }
}

TEST(ParseDisplay, RejectsOtherForms) {
  struct Case {
    std::string_view text;
    std::string_view message;
  };
  // This form is stricter than RFC 3339: the fraction and the offset seconds are required, second
  // 60 is refused, and a tenth fraction digit is an error instead of being dropped. With the
  // fraction starting at byte 20, the tenth digit is at byte 29.
  const Case cases[] = {
      {"2024-05-06 07:08:09.5 +00:00", "expected ':' and the offset seconds at byte 28"},
      {"2024-05-06 07:08:09 +00:00:00", "expected '.' and the fraction of a second at byte 19"},
      {"2024-05-06 07:08:09. +00:00:00", "expected the fraction of a second at byte 20"},
      {"2024-05-06 07:08:09.1234567890 +00:00:00",
       "too many digits in the fraction of a second at byte 29"},
      {"2024-05-06T07:08:09.5 +00:00:00", "expected ' ' between date and time at byte 10"},
      {"2024-05-06 07:08:09.5 00:00:00", "expected the offset sign at byte 22"},
      {"2024-05-06 07:08:60.5 +00:00:00", "second 60 is out of range (00-59)"},
      {"2024-05-06 07:08:09.5 +00:00:00 ", "unexpected trailing text at byte 31"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    FERRY_EXPECT_THROW_MSG(
        parse_display(c.text), TimeError, std::string("invalid date-time: ").append(c.message));
  }
}

TEST(Epoch, ConvertsWholeAndFractionalSeconds) {
  EXPECT_EQ(format_rfc3339(DateTime::from_unix_seconds(0)), "1970-01-01T00:00:00Z");
  EXPECT_EQ(format_rfc3339(DateTime::from_unix_seconds(-1)), "1969-12-31T23:59:59Z");
  EXPECT_EQ(format_rfc3339(DateTime::from_unix_seconds_f(1.5)), "1970-01-01T00:00:01.5Z");
  // Negative fractions round down to a whole second and keep a positive remainder: -1.5 is second
  // -2 plus 0.5, which reads 23:59:58.5.
  EXPECT_EQ(format_rfc3339(DateTime::from_unix_seconds_f(-1.5)), "1969-12-31T23:59:58.5Z");
  // A tenth of a nanosecond is below the resolution and comes out as zero.
  EXPECT_EQ(format_rfc3339(DateTime::from_unix_seconds_f(1e-10)), "1970-01-01T00:00:00Z");
  EXPECT_EQ(DateTime::from_unix_seconds_f(1714555800.25).unix_seconds(), 1714555800);
  EXPECT_EQ(parse_rfc3339("2024-05-01T11:30:00+02:00").unix_seconds(), 1714555800);

  // These are the outermost whole seconds of the supported years, 9999-12-31T23:59:59Z and
  // -9999-01-01T00:00:00Z.
  EXPECT_NO_THROW(DateTime::from_unix_seconds(253'402'300'799));
  EXPECT_NO_THROW(DateTime::from_unix_seconds(-377'705'116'800));
  // The first two values lie one second past each limit, and a double holds both exactly. The
  // others have to be refused before any conversion to an integer, which C++ leaves undefined for
  // infinity, NaN and values that do not fit.
  for (double bad : {253'402'300'800.0,
                     -377'705'116'801.0,
                     1e300,
                     -1e300,
                     std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(bad);
    FERRY_EXPECT_THROW_MSG(
        DateTime::from_unix_seconds_f(bad), TimeError, "timestamp was not in range");
  }
  EXPECT_THROW(DateTime::from_unix_seconds(253'402'300'800), TimeError);
}

TEST(Offsets, ConvertKeepingTheInstantAndGuardTheYearRange) {
  const DateTime noon = utc(2024, 12, 31, 23, 0, 0);
  const DateTime tokyo = noon.to_offset(UtcOffset::from_hms(false, 9, 0, 0));
  // 23:00 plus nine hours crosses midnight, so the local day, month and year all change.
  EXPECT_EQ(format_wall_clock(tokyo), "2025-01-01 08:00:00");
  EXPECT_EQ(tokyo.compare_instant(noon), std::strong_ordering::equal);
  EXPECT_NE(tokyo, noon); // same instant, different offset
  EXPECT_EQ(tokyo.to_utc(), noon);

  // One hour further east the local clock would read year 10000. The instant itself is in range,
  // so this shows that the local fields are limited too.
  const DateTime last = utc(9999, 12, 31, 23, 0, 0);
  FERRY_EXPECT_THROW_MSG(last.to_offset(UtcOffset::from_hms(false, 1, 0, 0)),
                         TimeError,
                         "local datetime out of valid range");
  // An offset of a whole day, 24 * 3600 seconds, is already out of range.
  EXPECT_THROW(UtcOffset::from_seconds(86400), TimeError);
  EXPECT_EQ(UtcOffset::from_hms(true, 5, 30, 0).display(), "-05:30");
}

TEST(Difference, IsExactAcrossOffsets) {
  const DateTime a = parse_rfc3339("2024-01-02T01:00:00.25+01:00");
  const DateTime b = parse_rfc3339("2024-01-01T00:00:00.5Z");
  // In UTC, a is 2024-01-02T00:00:00.25 and b is 2024-01-01T00:00:00.5, so they are 86399.75
  // seconds apart. Nanoseconds are never negative in these results: the reverse difference is
  // -86400 seconds plus 0.25.
  EXPECT_EQ(a - b, (Duration{86399, 750'000'000}));
  EXPECT_EQ(b - a, (Duration{-86400, 250'000'000}));
  EXPECT_LT(b - a, Duration{});
  // Seconds compare first, then nanoseconds.
  EXPECT_GT((Duration{1, 0}), (Duration{0, 999'999'999}));
  EXPECT_GT(a - b, (Duration{86399, 749'999'999}));
  // One nanosecond below zero borrows a whole second, leaving 999'999'999 in the nanoseconds.
  EXPECT_EQ(Duration::from_parts(0, -1), (Duration{-1, 999'999'999}));
}

TEST(Duration, CompactTextListsTheNonZeroParts) {
  struct Case {
    Duration value;
    std::string_view text;
  };
  // The sign appears once, in front, and the parts describe the magnitude: seconds -2 plus 500 ms
  // is -1.5 s, written "-1s500ms". The smallest int64 has no positive counterpart in that type, so
  // the last row guards against overflow when the sign is removed.
  const Case cases[] = {
      {{0, 0}, "0s"},
      {{std::int64_t{7} * 86400, 0}, "7d"},
      {{std::int64_t{36} * 3600, 0}, "1d12h"},
      {{90, 0}, "1m30s"},
      {{1, 500'000'000}, "1s500ms"},
      {{0, 1'001'001}, "1ms1\u00b5s1ns"},
      {{86400 + 3600 + 60 + 1, 1}, "1d1h1m1s1ns"},
      {{-2, 500'000'000}, "-1s500ms"},
      {{std::numeric_limits<std::int64_t>::max(), 999'999'999},
       "106751991167300d15h30m7s999ms999\u00b5s999ns"},
      {{std::numeric_limits<std::int64_t>::min(), 0}, "-106751991167300d15h30m8s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.value.compact_text(), c.text);
  }
}

TEST(SystemClock, ReadsNowAndTheLocalOffsetFromTz) {
  const char* old_tz = std::getenv("TZ");
  // The text is copied because setenv may invalidate the pointer that getenv returned.
  const std::string saved = old_tz ? old_tz : "";
  const DateTime summer = utc(2024, 7, 1, 12, 0, 0);
  const DateTime winter = utc(2024, 1, 1, 12, 0, 0);

  // POSIX TZ strings count offsets west of Greenwich, so CET-1 means one hour ahead of UTC. The
  // rules put summer time between the last Sundays of March and October, which gives 7200 in July
  // and 3600 in January.
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  EXPECT_EQ(system_clock().local_offset_at(summer).seconds(), 7200);
  EXPECT_EQ(system_clock().local_offset_at(winter).seconds(), 3600);
  setenv("TZ", "IST-5:30", 1);
  EXPECT_EQ(system_clock().local_offset_at(summer).seconds(), 19800);
  // An unset TZ and an empty one can mean different things, so a variable that was absent is
  // removed and not set to "".
  if (old_tz) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }

  const DateTime now = system_clock().now_utc();
  EXPECT_TRUE(now.offset().is_utc());
  // The bound lies in November 2023, enough to show that the clock is not stuck at the epoch.
  EXPECT_GT(now.unix_seconds(), 1'700'000'000);
}

TEST(FixedClock, AnswersWhatItWasGiven) {
  const DateTime when = utc(2025, 3, 7, 13, 5, 9);
  const FixedClock clock(when, UtcOffset::from_hms(false, 1, 0, 0));
  // Going through the base reference checks that the fixed values are reached by way of the
  // interface callers hold.
  const Clock& seam = clock;
  EXPECT_EQ(seam.now_utc(), when);
  EXPECT_EQ(format_wall_clock(when.to_offset(seam.local_offset_at(when))), "2025-03-07 14:05:09");
}

TEST(DebugForms, ShowTheValuesReadably) {
  EXPECT_EQ(debug::to_string(parse_rfc3339("2024-01-31T09:15:00+01:00")),
            "2024-01-31T09:15:00+01:00");
  EXPECT_EQ(debug::to_string(Duration{90, 5}), "Duration { seconds: 90, nanoseconds: 5 }");
  const TimeError error(TimeError::Kind::Parse, "invalid date-time: x");
  EXPECT_THAT(error.debug(), HasSubstr("Parse(\"invalid date-time: x\")"));
}

} // namespace
} // namespace platform::time
