/*
 * Converts date-times to and from their text forms. Parsing moves a `Cursor` once from left to
 * right: small readers check each field as they take it and fill a `Fields`, and
 * `DateTime::from_fields` then joins that with the offset. The first mismatch throws, so nothing
 * is ever handed back half read. Formatting goes the other way, from `fields()` through shared
 * helpers for the date, the fraction and the offset. `format_display` and `parse_display` must
 * change together, since one reads what the other writes.
 */
#include "platform/time/calendar.hpp"
#include "platform/time/time.hpp"

#include <fmt/format.h>

#include <cstdlib>

namespace platform::time {

namespace {

// The sign is written apart because a width of four would count it: -5 has to give "-0005", not
// "-005".
std::string year_text(int year) {
  if (year < 0) {
    return fmt::format("-{:04}", -year);
  }
  return fmt::format("{:04}", year);
}

// The fraction's digits without trailing zeros; empty for zero.
std::string fraction_digits(std::uint32_t nanos) {
  // Padding to nine digits comes first, so leading zeros keep their place value: 120,000,000 gives
  // "12", while 5 gives "000000005".
  std::string digits = fmt::format("{:09}", nanos);
  while (!digits.empty() && digits.back() == '0') {
    digits.pop_back();
  }
  return digits;
}

std::string date_and_time(const Fields& f, char separator) {
  return fmt::format("{}-{:02}-{:02}{}{:02}:{:02}:{:02}",
                     year_text(f.year),
                     f.month,
                     f.day,
                     separator,
                     f.hour,
                     f.minute,
                     f.second);
}

std::string offset_with_seconds(UtcOffset offset) {
  // The sign is taken from the whole offset, not from the hours, so -30 seconds gives "-00:00:30".
  // For 19,815 the parts are 5, 330 % 60 = 30 and 15, hence "+05:30:15".
  const std::int32_t magnitude = std::abs(offset.seconds());
  return fmt::format("{}{:02}:{:02}:{:02}",
                     offset.seconds() < 0 ? '-' : '+',
                     magnitude / 3600,
                     magnitude / 60 % 60,
                     magnitude % 60);
}

// A forward reader over the text whose failures name the part and the byte position.
class Cursor {
public:
  // Both views are kept without copying, so the text must outlive the cursor.
  Cursor(std::string_view text, std::string_view what) : m_text(text), m_what(what) {}

  [[noreturn]] void fail(std::string_view message) const {
    throw TimeError(TimeError::Kind::Parse, fmt::format("invalid {}: {}", m_what, message));
  }
  [[noreturn]] void fail_expected(std::string_view part) const { fail_expected(part, m_pos); }
  [[noreturn]] void fail_expected(std::string_view part, std::size_t at) const {
    fail(fmt::format("expected {} at byte {}", part, at));
  }

  bool at_end() const { return m_pos == m_text.size(); }
  std::size_t pos() const { return m_pos; }
  std::optional<char> peek() const {
    if (at_end()) {
      return std::nullopt;
    }
    return m_text[m_pos];
  }
  bool accept(char c) {
    // At the end `peek` is empty and equals no character, so this needs no bounds check of its
    // own.
    if (peek() == c) {
      ++m_pos;
      return true;
    }
    return false;
  }
  void expect(char c, std::string_view part) {
    if (!accept(c)) {
      fail_expected(part);
    }
  }
  // Exactly `count` ASCII digits; a failure names where the field starts.
  unsigned digits(std::size_t count, std::string_view part) {
    // Remembered so that the message points at the field and not at the bad character: in
    // "2024-1x" the month is reported at byte 5.
    const std::size_t start = m_pos;
    unsigned value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const auto c = peek();
      if (!c || *c < '0' || *c > '9') {
        fail_expected(part, start);
      }
      value = value * 10 + static_cast<unsigned>(*c - '0');
      ++m_pos;
    }
    return value;
  }
  // One or more digits as nanoseconds; digits past the ninth are read and dropped when
  // `max_digits` allows them.
  std::uint32_t fraction(std::size_t max_digits, std::string_view part) {
    std::uint32_t nanos = 0;
    std::size_t count = 0;
    while (peek() && *peek() >= '0' && *peek() <= '9') {
      // With npos as the limit this is never reached, so a fraction of any length is read.
      if (count == max_digits) {
        fail(fmt::format("too many digits in {} at byte {}", part, m_pos));
      }
      // Nine digits stay below 1,000,000,000 and fit 32 bits; taking in more would overflow.
      if (count < 9) {
        nanos = nanos * 10 + static_cast<std::uint32_t>(*peek() - '0');
      }
      ++count;
      ++m_pos;
    }
    if (count == 0) {
      fail_expected(part);
    }
    // Scales a short fraction up to nanoseconds: "5" is read as 5 and multiplied by ten eight
    // times, giving 500,000,000.
    for (std::size_t i = count; i < 9; ++i) {
      nanos *= 10;
    }
    return nanos;
  }
  void expect_end() {
    if (!at_end()) {
      fail(fmt::format("unexpected trailing text at byte {}", m_pos));
    }
  }

private:
  std::string_view m_text;
  std::string_view m_what;
  std::size_t m_pos = 0;
};

// "MM-DD" after the year and its '-'.
void read_date(Cursor& in, Fields& f) {
  f.month = in.digits(2, "the month");
  if (f.month < 1 || f.month > 12) {
    in.fail(fmt::format("month {:02} is out of range (01-12)", f.month));
  }
  in.expect('-', "'-' after the month");
  f.day = in.digits(2, "the day");
  // The year must already be in `f`, because the length of February depends on it: day 29 passes
  // for 2024-02 and fails for 2023-02.
  if (!detail::valid_date(f.year, f.month, f.day)) {
    in.fail(
        fmt::format("day {:02} is out of range for {}-{:02}", f.day, year_text(f.year), f.month));
  }
}

// "HH:MM:SS" with the second allowed up to `max_second`.
void read_time(Cursor& in, Fields& f, unsigned max_second) {
  f.hour = in.digits(2, "the hour");
  if (f.hour > 23) {
    in.fail(fmt::format("hour {:02} is out of range (00-23)", f.hour));
  }
  in.expect(':', "':' after the hour");
  f.minute = in.digits(2, "the minute");
  if (f.minute > 59) {
    in.fail(fmt::format("minute {:02} is out of range (00-59)", f.minute));
  }
  in.expect(':', "':' and the seconds after the minute");
  f.second = in.digits(2, "the second");
  if (f.second > max_second) {
    in.fail(fmt::format("second {:02} is out of range (00-{:02})", f.second, max_second));
  }
}

UtcOffset read_offset_sign_and_hours_minutes(Cursor& in, bool with_seconds) {
  bool negative = false;
  if (in.accept('-')) {
    negative = true;
  } else if (!in.accept('+')) {
    // Without seconds the caller has already tried 'Z', so the message offers both choices.
    in.fail_expected(with_seconds ? "the offset sign" : "'Z' or a numeric UTC offset");
  }
  const unsigned hours = in.digits(2, "the offset hours");
  if (hours > 23) {
    in.fail(fmt::format("offset hours {:02} are out of range (00-23)", hours));
  }
  in.expect(':', "':' after the offset hours");
  const unsigned minutes = in.digits(2, "the offset minutes");
  if (minutes > 59) {
    in.fail(fmt::format("offset minutes {:02} are out of range (00-59)", minutes));
  }
  unsigned seconds = 0;
  if (with_seconds) {
    in.expect(':', "':' and the offset seconds");
    seconds = in.digits(2, "the offset seconds");
    if (seconds > 59) {
      in.fail(fmt::format("offset seconds {:02} are out of range (00-59)", seconds));
    }
  }
  // The parts were checked above, so `from_hms` does not throw here. "-00:00" becomes plain zero
  // and is later written as "Z".
  return UtcOffset::from_hms(
      negative, static_cast<int>(hours), static_cast<int>(minutes), static_cast<int>(seconds));
}

} // namespace

DateTime parse_rfc3339(std::string_view text) {
  Cursor in(text, "RFC 3339 date-time");
  Fields f;
  f.year = static_cast<int>(in.digits(4, "a 4-digit year"));
  in.expect('-', "'-' after the year");
  read_date(in, f);
  if (!in.accept('T') && !in.accept('t')) {
    in.fail_expected("'T' between date and time");
  }
  // Second 60 is let through for now; whether it is a real leap second can be told only once the
  // offset is known.
  read_time(in, f, 60);
  if (in.accept('.')) {
    f.nanosecond = in.fraction(std::string_view::npos, "the fraction of a second");
  }
  UtcOffset offset;
  if (!in.accept('Z') && !in.accept('z')) {
    offset = read_offset_sign_and_hours_minutes(in, false);
  }
  in.expect_end();

  if (f.second == 60) {
    // A leap second exists only as the last second of a UTC day; it is read as the latest
    // representable moment of the second before it.
    f.second = 59;
    const DateTime before = DateTime::from_fields(f, offset);
    const std::int64_t utc = before.unix_seconds();
    // Rounding down keeps the second of the day positive for dates before 1970, where `utc` is
    // negative.
    if (utc - detail::floor_div(utc, 86400) * 86400 != 86399) {
      in.fail("a leap second is only valid at 23:59:60 UTC");
    }
    // Replaces any fraction that was read, so the result sorts after ordinary moments of that
    // second and before the next minute.
    f.nanosecond = 999'999'999;
  }
  return DateTime::from_fields(f, offset);
}

std::string format_rfc3339(const DateTime& value) {
  // The converted value has offset zero, so the call repeats only once. As with the other forms
  // written in UTC, `to_utc` throws TimeError (Range) if the UTC date leaves the supported years.
  if (value.offset().seconds() % 60 != 0) {
    return format_rfc3339(value.to_utc());
  }
  const Fields f = value.fields();
  std::string out = date_and_time(f, 'T');
  if (const std::string digits = fraction_digits(f.nanosecond); !digits.empty()) {
    out += '.';
    out += digits;
  }
  out += value.offset().is_utc() ? "Z" : value.offset().display();
  return out;
}

std::string format_log_time(const DateTime& value) {
  const Fields f = value.to_utc().fields();
  // Integer division cuts and does not round, so 999,999,999 ns stays .999999 and never carries
  // into the seconds.
  return fmt::format("{}.{:06}Z", date_and_time(f, 'T'), f.nanosecond / 1000);
}

std::string format_utc_seconds(const DateTime& value) {
  return date_and_time(value.to_utc().fields(), 'T') + "Z";
}

std::string format_wall_clock(const DateTime& value) {
  return date_and_time(value.fields(), ' ');
}

std::string format_display(const DateTime& value) {
  const Fields f = value.fields();
  const std::string digits = fraction_digits(f.nanosecond);
  return fmt::format("{}.{} {}",
                     date_and_time(f, ' '),
                     digits.empty() ? "0" : digits,
                     offset_with_seconds(value.offset()));
}

std::string format_display_seconds(const DateTime& value) {
  return fmt::format(
      "{} {}", date_and_time(value.fields(), ' '), offset_with_seconds(value.offset()));
}

DateTime parse_display(std::string_view text) {
  Cursor in(text, "date-time");
  Fields f;
  const bool negative_year = in.accept('-');
  const int year = static_cast<int>(in.digits(4, "a 4-digit year"));
  // The cursor reads digits only, so the sign is taken before the year and applied here.
  f.year = negative_year ? -year : year;
  in.expect('-', "'-' after the year");
  read_date(in, f);
  in.expect(' ', "' ' between date and time");
  read_time(in, f, 59);
  in.expect('.', "'.' and the fraction of a second");
  f.nanosecond = in.fraction(9, "the fraction of a second");
  in.expect(' ', "' ' before the offset");
  const UtcOffset offset = read_offset_sign_and_hours_minutes(in, true);
  in.expect_end();
  // A refusal by `from_fields` is turned into a Parse error, so callers have one kind to handle
  // for bad text.
  try {
    return DateTime::from_fields(f, offset);
  } catch (const TimeError& e) {
    in.fail(e.display());
  }
}

} // namespace platform::time
