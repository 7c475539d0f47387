#pragma once

#include "platform/json/error.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::json {

// Builds one JSON text, compact or pretty (two blanks per level, ": " after keys, empty
// containers as "[]" and "{}"). Strings are escaped as `"` `\` and control characters
// (`\b \f \n \r \t`, others `\u00XX`); a string that is not valid UTF-8 is refused with
// `Error` (Write), so the output is always valid UTF-8.
class Writer {
public:
  explicit Writer(bool pretty = false) : m_pretty(pretty) {}

  void null();
  void boolean(bool value);
  void number(std::uint64_t value);
  void number(std::int64_t value);
  // Shortest text that reads back to the same double; whole numbers below 1e16 as "3.0";
  // NaN and infinities (which JSON cannot hold) as null.
  void number(double value);
  void string(std::string_view text);
  // Text that is already valid JSON, written as it stands.
  void raw(std::string_view json_text);

  void begin_object();
  void key(std::string_view key);
  void end_object();
  void begin_array();
  void end_array();

  std::string take() { return std::move(m_out); }

private:
  void before_value();
  void newline();

  std::string m_out;
  bool m_pretty;
  // Per open container: the number of entries written so far.
  std::vector<std::size_t> m_counts;
  bool m_after_key = false;
};

// The text of `value` as `Writer::number` writes it.
std::string format_number(double value);

} // namespace platform::json
