/*
 * Does the arithmetic behind offsets, durations and date-times. A `DateTime` holds the instant as
 * UTC seconds plus nanoseconds, with the offset beside it: `from_fields` subtracts the offset from
 * local time, `fields` adds it back, and `to_offset` changes only the offset. Negative values are
 * rounded down, so the nanosecond part stays between 0 and 999,999,999 on both sides of the epoch.
 * The factory functions check ranges before they build a value, and the other methods rely on
 * that.
 */
#include "platform/time/time.hpp"

#include "platform/time/calendar.hpp"

#include <fmt/format.h>

#include <cmath>
#include <compare>
#include <cstdlib>
#include <limits>

namespace platform::time {

namespace {

constexpr std::int64_t k_nanos_per_second = 1'000'000'000;

} // namespace

void TimeError::write_debug(debug::Writer& w) const {
  switch (m_kind) {
  case Kind::Parse:
    w.tuple("Parse").field(m_message).finish();
    break;
  case Kind::Range:
    w.tuple("Range").field(m_message).finish();
    break;
  case Kind::System:
    w.tuple("System").field(m_message).finish();
    break;
  }
}

UtcOffset UtcOffset::from_seconds(std::int64_t seconds) {
  // Checked in 64 bits, before the cast to 32 bits could turn a huge value into a plausible one.
  if (seconds < -detail::k_max_offset_seconds || seconds > detail::k_max_offset_seconds) {
    throw TimeError(TimeError::Kind::Range, "offset was not in range");
  }
  return UtcOffset(static_cast<std::int32_t>(seconds));
}

UtcOffset UtcOffset::from_hms(bool negative, int hours, int minutes, int seconds) {
  if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59) {
    throw TimeError(TimeError::Kind::Range, "offset was not in range");
  }
  const std::int32_t total = hours * 3600 + minutes * 60 + seconds;
  // The sign covers the whole sum: negative 5, 30, 15 gives -19,815, not -5 hours plus 30 minutes.
  return UtcOffset(negative ? -total : total);
}

std::string UtcOffset::display() const {
  const std::int32_t magnitude = std::abs(m_seconds);
  const char sign = m_seconds < 0 ? '-' : '+';
  if (magnitude % 60 != 0) {
    return fmt::format(
        "{}{:02}:{:02}:{:02}", sign, magnitude / 3600, magnitude / 60 % 60, magnitude % 60);
  }
  return fmt::format("{}{:02}:{:02}", sign, magnitude / 3600, magnitude / 60 % 60);
}

void UtcOffset::write_debug(debug::Writer& w) const {
  w.raw(display());
}

Duration Duration::from_parts(std::int64_t seconds, std::int64_t nanoseconds) {
  // Rounding down makes the carry -1 for -500,000,000 ns, so 1 s and -500,000,000 ns become 0 s +
  // 500,000,000 ns.
  const std::int64_t carry = detail::floor_div(nanoseconds, k_nanos_per_second);
  std::int64_t total = 0;
  // The carry can push seconds near the 64-bit limits over the edge, which would be undefined in
  // plain signed addition.
  if (__builtin_add_overflow(seconds, carry, &total)) {
    throw TimeError(TimeError::Kind::Range, "duration was not in range");
  }
  return Duration{total, static_cast<std::int32_t>(nanoseconds - carry * k_nanos_per_second)};
}

std::string Duration::compact_text() const {
  // The magnitude in unsigned arithmetic, so the most negative duration is written too.
  std::uint64_t secs = 0;
  std::uint64_t nanos = 0;
  if (seconds >= 0) {
    secs = static_cast<std::uint64_t>(seconds);
    nanos = static_cast<std::uint64_t>(nanoseconds);
  } else if (nanoseconds == 0) {
    secs = 0 - static_cast<std::uint64_t>(seconds);
  } else {
    // The stored nanoseconds count upwards from the lower second, so the magnitude has one second
    // less and the rest of the nanoseconds: -2 s + 250,000,000 ns is -1.75 s and is written
    // "-1s750ms". Adding 1 before negating also keeps the lowest value in range.
    secs = 0 - static_cast<std::uint64_t>(seconds + 1);
    nanos = static_cast<std::uint64_t>(k_nanos_per_second - nanoseconds);
  }
  if (secs == 0 && nanos == 0) {
    return "0s";
  }
  std::string out = seconds < 0 ? "-" : "";
  const auto part = [&out](std::uint64_t value, std::string_view unit) {
    if (value != 0) {
      out += fmt::format("{}{}", value, unit);
    }
  };
  // Days are the largest unit and have no upper limit; 129,600 seconds give 1 day and 43,200 /
  // 3600 = 12 hours, "1d12h".
  part(secs / 86400, "d");
  part(secs % 86400 / 3600, "h");
  part(secs % 3600 / 60, "m");
  part(secs % 60, "s");
  part(nanos / 1'000'000, "ms");
  part(nanos / 1'000 % 1'000, "\u00b5s");
  part(nanos % 1'000, "ns");
  return out;
}

void Duration::write_debug(debug::Writer& w) const {
  w.record("Duration").field("seconds", seconds).field("nanoseconds", nanoseconds).finish();
}

DateTime DateTime::from_fields(const Fields& f, UtcOffset offset) {
  // Comes before the date check because std::chrono::year holds only -32767 to 32767 and would not
  // keep a larger number intact.
  if (f.year < detail::k_min_year || f.year > detail::k_max_year) {
    throw TimeError(TimeError::Kind::Range, "year was not in range");
  }
  if (!detail::valid_date(f.year, f.month, f.day)) {
    throw TimeError(TimeError::Kind::Range, "day was not in range");
  }
  if (f.hour > 23 || f.minute > 59 || f.second > 59 ||
      f.nanosecond >= static_cast<std::uint32_t>(k_nanos_per_second)) {
    throw TimeError(TimeError::Kind::Range, "time was not in range");
  }
  const std::int64_t local = detail::days_from_civil(f.year, f.month, f.day) * 86400 +
                             std::int64_t{f.hour} * 3600 + std::int64_t{f.minute} * 60 + f.second;
  DateTime result;
  // 10:00 at +01:00 is stored as 09:00 UTC. Only the local date was checked, so near the ends of
  // the range the UTC instant may lie up to a day outside it.
  result.m_unix_seconds = local - offset.seconds();
  result.m_nanosecond = f.nanosecond;
  result.m_offset = offset;
  return result;
}

DateTime DateTime::from_unix_seconds(std::int64_t seconds, std::uint32_t nanoseconds) {
  if (seconds < detail::k_min_local_seconds || seconds > detail::k_max_local_seconds ||
      nanoseconds >= static_cast<std::uint32_t>(k_nanos_per_second)) {
    throw TimeError(TimeError::Kind::Range, "timestamp was not in range");
  }
  // The offset stays at its default of zero, so the range check on the seconds is also the check
  // on the local date.
  DateTime result;
  result.m_unix_seconds = seconds;
  result.m_nanosecond = nanoseconds;
  return result;
}

DateTime DateTime::from_unix_seconds_f(double seconds) {
  const double nanos = seconds * static_cast<double>(k_nanos_per_second);
  // Anything past a few times the supported range is out of range however it rounds; the
  // bound keeps the integer conversion below defined.
  constexpr double k_bound = 1e21;
  // The test follows the multiplication, so a finite input that overflows to infinity is caught as
  // well.
  if (!std::isfinite(nanos) || nanos <= -k_bound || nanos >= k_bound) {
    throw TimeError(TimeError::Kind::Range, "timestamp was not in range");
  }
  // 64 bits of nanoseconds reach only about 292 years from the epoch, far short of the supported
  // range.
  __extension__ using Int128 = __int128;
  const auto total = static_cast<Int128>(nanos); // truncates toward zero
  Int128 secs = total / k_nanos_per_second;
  Int128 rest = total % k_nanos_per_second;
  // Division truncates toward zero, so -0.5 s gives 0 and -500,000,000; borrowing a second turns
  // that into -1 s + 500,000,000 ns.
  if (rest < 0) {
    secs -= 1;
    rest += k_nanos_per_second;
  }
  // Must precede the cast to 64 bits, although `from_unix_seconds` checks the range again.
  if (secs < detail::k_min_local_seconds || secs > detail::k_max_local_seconds) {
    throw TimeError(TimeError::Kind::Range, "timestamp was not in range");
  }
  return from_unix_seconds(static_cast<std::int64_t>(secs), static_cast<std::uint32_t>(rest));
}

Fields DateTime::fields() const {
  const std::int64_t local = m_unix_seconds + m_offset.seconds();
  // One second before the epoch gives day -1 and second 86,399 of it, 1969-12-31 23:59:59;
  // truncation would give day 0 and a negative time.
  const std::int64_t days = detail::floor_div(local, 86400);
  const std::int64_t of_day = local - days * 86400;
  Fields f = detail::civil_from_days(days);
  f.hour = static_cast<unsigned>(of_day / 3600);
  f.minute = static_cast<unsigned>(of_day / 60 % 60);
  f.second = static_cast<unsigned>(of_day % 60);
  f.nanosecond = m_nanosecond;
  return f;
}

DateTime DateTime::to_offset(UtcOffset offset) const {
  const std::int64_t local = m_unix_seconds + offset.seconds();
  if (local < detail::k_min_local_seconds || local > detail::k_max_local_seconds) {
    throw TimeError(TimeError::Kind::Range, "local datetime out of valid range");
  }
  DateTime result = *this;
  result.m_offset = offset;
  return result;
}

std::strong_ordering DateTime::compare_instant(const DateTime& other) const {
  // Offsets play no part: 10:00+01:00 and 09:00Z are equal here, while `==` tells them apart.
  if (auto c = m_unix_seconds <=> other.m_unix_seconds; std::is_neq(c)) {
    return c;
  }
  return m_nanosecond <=> other.m_nanosecond;
}

Duration operator-(const DateTime& a, const DateTime& b) {
  // The nanosecond difference may be negative; `from_parts` borrows a second for it.
  return Duration::from_parts(a.m_unix_seconds - b.m_unix_seconds,
                              static_cast<std::int64_t>(a.m_nanosecond) -
                                  static_cast<std::int64_t>(b.m_nanosecond));
}

void DateTime::write_debug(debug::Writer& w) const {
  w.raw(format_rfc3339(*this));
}

} // namespace platform::time
