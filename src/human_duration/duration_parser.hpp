#pragma once

#include "platform/error/error.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A human-readable duration parser with a configurable table of time units: «90», «1.5h»,
// «1h 30m», «2 days». Parts are summed; a number without unit takes the default unit. Fractions
// are allowed; exponents, infinity, negative values, joining words and "ago" are not.
namespace ferrycat::human_duration {

// Nanoseconds beyond 64 bits, so that sums larger than any unsigned duration stay exact.
__extension__ using WideNanos = unsigned __int128;

// One time unit: its accepted identifiers (matched exactly, case included) and its length.
struct TimeUnit {
  std::vector<std::string_view> identifiers{};
  std::uint64_t nanoseconds = 0;
};

// A text that the parser rejects, with the byte offset where reading stopped.
class SyntaxError : public platform::Error {
public:
  SyntaxError(std::string message, std::size_t position)
      : m_message(std::move(message)), m_position(position) {}
  // The message and the position, such as "unknown time unit `x` at position 2".
  std::string display() const override;
  void write_debug(platform::debug::Writer& w) const override;

private:
  std::string m_message;
  std::size_t m_position;
};

class DurationParser {
public:
  DurationParser(std::vector<TimeUnit> units, std::uint64_t default_unit_nanoseconds);

  // The sum of the parts of `text` in nanoseconds; blanks around the whole text are allowed.
  // Fails with SyntaxError.
  WideNanos parse(std::string_view text) const;

private:
  const TimeUnit* find_unit(std::string_view identifier) const;

  std::vector<TimeUnit> m_units;
  std::uint64_t m_default_unit;
};

} // namespace ferrycat::human_duration
