#pragma once

#include "platform/debug/debug.hpp"
#include "platform/error/error.hpp"

#include <chrono>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

// Date-times that keep the UTC offset they were read or made with, the text forms the program
// reads and writes, exact signed durations, and the clock seam for "now" and the local offset.
namespace platform::time {

// A date-time text that does not parse, a value outside the supported range, or a failing
// system time call. `display()` is the message alone.
class TimeError : public platform::Error {
public:
  enum class Kind {
    // The text is not in the expected form; the message names the part that failed.
    Parse,
    // A value lies outside the supported range ("{} was not in range").
    Range,
    // The system could not tell the time or the local offset.
    System,
  };

  TimeError(Kind kind, std::string message) : m_kind(kind), m_message(std::move(message)) {}

  Kind kind() const { return m_kind; }
  std::string display() const override { return m_message; }
  void write_debug(debug::Writer& w) const override;

private:
  Kind m_kind;
  std::string m_message;
};

// A UTC offset in whole seconds, from -23:59:59 to +23:59:59.
class UtcOffset {
public:
  constexpr UtcOffset() = default;
  // Throws TimeError (Range, "offset was not in range") beyond ±23:59:59.
  static UtcOffset from_seconds(std::int64_t seconds);
  // Sign is taken from `negative`; each part must be in range (hours 0-23, minutes/seconds 0-59).
  static UtcOffset from_hms(bool negative, int hours, int minutes, int seconds);

  constexpr std::int32_t seconds() const { return m_seconds; }
  constexpr bool is_utc() const { return m_seconds == 0; }
  // "+01:00", or "+05:30:15" when the offset has seconds.
  std::string display() const;
  void write_debug(debug::Writer& w) const;

  friend constexpr bool operator==(UtcOffset, UtcOffset) = default;

private:
  constexpr explicit UtcOffset(std::int32_t seconds) : m_seconds(seconds) {}
  std::int32_t m_seconds = 0;
};

// A signed span of time: whole seconds plus nanoseconds 0 to 999,999,999 (so -0.5 s is
// -1 s + 500,000,000 ns). Orders by seconds, then nanoseconds.
struct Duration {
  std::int64_t seconds = 0;
  std::int32_t nanoseconds = 0;

  // Normalises any nanosecond count into the 0..999,999,999 form.
  static Duration from_parts(std::int64_t seconds, std::int64_t nanoseconds);
  bool is_negative() const { return seconds < 0; }
  // The non-zero parts as "1d12h", "1m30s", "1s500ms", "250µs", "0s" for zero; a negative
  // duration is written with a leading "-" before its magnitude.
  std::string compact_text() const;
  void write_debug(debug::Writer& w) const;

  // NOLINTNEXTLINE(modernize-use-nullptr): flags the defaulted comparison itself.
  friend auto operator<=>(const Duration&, const Duration&) = default;
};

// The calendar fields of a date-time as seen at its own offset.
struct Fields {
  int year = 1970;
  unsigned month = 1;
  unsigned day = 1;
  unsigned hour = 0;
  unsigned minute = 0;
  unsigned second = 0;
  std::uint32_t nanosecond = 0;
};

// An instant with nanosecond precision together with the UTC offset it is shown in. Its local
// date always lies from -9999-01-01 to 9999-12-31. `==` compares instant and offset; use
// `compare_instant` or `-` to compare instants alone.
class DateTime {
public:
  // The Unix epoch in UTC.
  DateTime() = default;

  // From local fields and an offset; throws TimeError (Range) for an invalid date, a time
  // outside 00:00:00-23:59:59.999999999 or a year outside -9999..9999.
  static DateTime from_fields(const Fields& fields, UtcOffset offset = {});
  // Seconds since the Unix epoch, in UTC. Throws TimeError "timestamp was not in range" outside
  // -9999-01-01T00:00:00Z..9999-12-31T23:59:59Z.
  static DateTime from_unix_seconds(std::int64_t seconds, std::uint32_t nanoseconds = 0);
  // Fractional seconds since the epoch, in UTC: scaled to nanoseconds in double precision and
  // truncated toward zero. A non-finite or out-of-range value throws "timestamp was not in range".
  static DateTime from_unix_seconds_f(double seconds);

  // Whole seconds since the epoch of the instant (floor), and the nanoseconds within it.
  std::int64_t unix_seconds() const { return m_unix_seconds; }
  std::uint32_t nanosecond() const { return m_nanosecond; }
  UtcOffset offset() const { return m_offset; }
  // The calendar fields at this date-time's own offset.
  Fields fields() const;

  // The same instant shown at `offset`; throws TimeError (Range, "local datetime out of valid
  // range") when the local date leaves the supported years.
  DateTime to_offset(UtcOffset offset) const;
  DateTime to_utc() const { return to_offset(UtcOffset{}); }

  std::strong_ordering compare_instant(const DateTime& other) const;
  // The exact difference of the two instants (offsets taken into account).
  friend Duration operator-(const DateTime& a, const DateTime& b);
  friend bool operator==(const DateTime&, const DateTime&) = default;

  // The RFC 3339 form, as `format_rfc3339`.
  void write_debug(debug::Writer& w) const;

private:
  std::int64_t m_unix_seconds = 0;
  std::uint32_t m_nanosecond = 0;
  UtcOffset m_offset;
};

// Parses an RFC 3339 date-time: "YYYY-MM-DD", "T" or "t", "HH:MM:SS", an optional fraction of any
// length (digits past nanoseconds are dropped), then "Z", "z" or "±HH:MM". The offset is kept.
// A leap second (":60") is accepted only at 23:59:60 UTC and read as 23:59:59.999999999.
// Throws TimeError (Parse) naming what failed and its byte position.
DateTime parse_rfc3339(std::string_view text);

// RFC 3339 with the kept offset: "2024-01-31T09:15:00+01:00", "Z" for offset zero, the fraction
// with trailing zeros dropped and left out when zero. An offset with seconds, which RFC 3339
// cannot write, gives the same instant in UTC.
std::string format_rfc3339(const DateTime& value);
// The log time: UTC, six fractional digits (truncated) and "Z": "2024-05-01T09:30:00.123456Z".
std::string format_log_time(const DateTime& value);
// UTC to the second: "2024-05-01T09:30:00Z".
std::string format_utc_seconds(const DateTime& value);
// The wall clock at the value's own offset, no fraction, no offset: "2025-03-07 14:05:09".
// Convert first with `to_offset` for the local time text.
std::string format_wall_clock(const DateTime& value);
// The offset-keeping display form: "2024-05-06 07:08:09.5 +00:00:00"; the fraction has one to
// nine digits (".0" for a whole second), the offset always has a sign, hours, minutes, seconds.
std::string format_display(const DateTime& value);
// As `format_display` without the fraction: "2024-03-05 07:08:09 +00:00:00".
std::string format_display_seconds(const DateTime& value);
// Reads exactly the form `format_display` writes (years -9999..9999, fraction of 1 to 9 digits,
// offset with seconds); throws TimeError (Parse) naming what failed.
DateTime parse_display(std::string_view text);

// Where "now" and the local offset come from; code that needs either takes a Clock so tests
// can fix both.
class Clock {
public:
  virtual ~Clock() = default;
  // The current instant with offset zero.
  virtual DateTime now_utc() const = 0;
  // The system's local UTC offset in effect at `instant`; throws TimeError (System) when it
  // cannot be determined.
  virtual UtcOffset local_offset_at(const DateTime& instant) const = 0;
};

// The real clock (`clock_gettime` and `localtime_r`'s `tm_gmtoff`, so `TZ` is honoured).
const Clock& system_clock();

// A clock that always answers the same instant and offset.
class FixedClock final : public Clock {
public:
  FixedClock(DateTime now, UtcOffset local_offset) : m_now(now), m_offset(local_offset) {}
  DateTime now_utc() const override { return m_now; }
  UtcOffset local_offset_at(const DateTime&) const override { return m_offset; }

private:
  DateTime m_now;
  UtcOffset m_offset;
};

} // namespace platform::time
