/*
 * Supplies the unit table for the general parser and converts its 128-bit nanosecond total into
 * seconds and a remainder. parse_human_duration goes through the shared parser and reports both
 * kinds of failure, bad syntax and a total that is too long, as HumanDurationError with the
 * specific error inside.
 */
#include "src/human_duration/human_duration.hpp"

#include <fmt/format.h>

#include <limits>

namespace ferrycat::human_duration {

namespace {

constexpr std::uint64_t k_second = 1'000'000'000;

// The identifiers are views of string literals, which live as long as the program, so the parser
// can keep them. The escaped bytes in the microsecond row are the UTF-8 form of the micro sign.
std::vector<TimeUnit> ferrycat_units() {
  return {
      {{"nanos", "nsec", "ns"}, 1},
      {{"usec", "us", "\xc2\xb5s"}, 1'000},
      {{"millis", "msec", "ms"}, 1'000'000},
      {{"seconds", "second", "secs", "sec", "s"}, k_second},
      {{"minutes", "minute", "min", "mins", "m"}, 60 * k_second},
      {{"hours", "hour", "hr", "hrs", "h"}, 3'600 * k_second},
      {{"days", "day", "d"}, 86'400 * k_second},
      {{"weeks", "week", "wk", "wks", "w"}, 604'800 * k_second},
      // 30.44 and 365.25 days, as whole seconds.
      {{"months", "month", "M"}, 2'630'016 * k_second},
      {{"years", "year", "yr", "yrs", "y"}, 31'557'600 * k_second},
  };
}

} // namespace

void Duration::write_debug(platform::debug::Writer& w) const {
  w.record("Duration").field("seconds", seconds).field("nanoseconds", nanoseconds).finish();
}

void RangeError::write_debug(platform::debug::Writer& w) const {
  w.tuple("RangeError").field(m_message).finish();
}

// The inner error is dereferenced for both kinds, so it must not be null.
std::string HumanDurationError::display() const {
  if (m_kind == Kind::Parse) {
    return fmt::format("invalid duration: {}", m_inner->display());
  }
  return fmt::format("duration out of range: {}", m_inner->display());
}

void HumanDurationError::write_debug(platform::debug::Writer& w) const {
  w.tuple(m_kind == Kind::Parse ? "Parse" : "OutOfRange").field(*m_inner).finish();
}

const DurationParser& human_duration_parser() {
  static const DurationParser parser(ferrycat_units(), k_second);
  return parser;
}

Duration parse_human_duration(std::string_view text) {
  WideNanos nanos = 0;
  try {
    nanos = human_duration_parser().parse(text);
  } catch (const SyntaxError& error) {
    throw HumanDurationError(HumanDurationError::Kind::Parse, platform::share(error));
  }
  // Only whole seconds are compared with the limit, so 18446744073709551615.5s still fits, with
  // 500,000,000 in the nanoseconds field. The check must come before the narrowing cast below,
  // which would otherwise cut off the high bits.
  const WideNanos seconds = nanos / k_second;
  if (seconds > std::numeric_limits<std::uint64_t>::max()) {
    throw HumanDurationError(
        HumanDurationError::Kind::OutOfRange,
        platform::share(RangeError(
            fmt::format("longer than {} seconds", std::numeric_limits<std::uint64_t>::max()))));
  }
  return Duration{static_cast<std::uint64_t>(seconds),
                  static_cast<std::uint32_t>(nanos % k_second)};
}

} // namespace ferrycat::human_duration
