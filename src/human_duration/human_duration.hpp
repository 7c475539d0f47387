#pragma once

#include "platform/error/error.hpp"
#include "src/human_duration/duration_parser.hpp"

#include <cstdint>
#include <string>
#include <string_view>

// Durations as users write them on the command line («30d», «1h 30m»), for `--max-age`.
namespace ferrycat::human_duration {

// A non-negative duration: whole seconds and the nanoseconds below them (0 to 999,999,999).
struct Duration {
  std::uint64_t seconds = 0;
  std::uint32_t nanoseconds = 0;

  friend bool operator==(const Duration&, const Duration&) = default;
  // `Duration { seconds: 90, nanoseconds: 0 }`
  void write_debug(platform::debug::Writer& w) const;
};

// A sum that does not fit the unsigned duration.
class RangeError : public platform::Error {
public:
  explicit RangeError(std::string message) : m_message(std::move(message)) {}
  std::string display() const override { return m_message; }
  void write_debug(platform::debug::Writer& w) const override;

private:
  std::string m_message;
};

// `Parse` "invalid duration: {}" or `OutOfRange` "duration out of range: {}", with the parser's
// or the conversion's message; the carried error is the cause. Debug: `Parse(SyntaxError {…})`.
class HumanDurationError : public platform::Error {
public:
  enum class Kind { Parse, OutOfRange };

  HumanDurationError(Kind kind, platform::ErrorPtr inner)
      : m_kind(kind), m_inner(std::move(inner)) {}

  Kind kind() const { return m_kind; }
  std::string display() const override;
  void write_debug(platform::debug::Writer& w) const override;
  const platform::Error* cause() const override { return m_inner.get(); }

private:
  Kind m_kind;
  platform::ErrorPtr m_inner;
};

// The process-wide parser with ferrycat's units (nanosecond to year, "m" the minute and "M" the
// month), a bare number being seconds; built on first use, safe if threads race for it.
const DurationParser& human_duration_parser();

// Parses `text` with the shared parser; fails with HumanDurationError.
Duration parse_human_duration(std::string_view text);

} // namespace ferrycat::human_duration
