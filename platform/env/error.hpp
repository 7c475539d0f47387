#pragma once

#include "platform/error/error.hpp"

#include <string>

namespace platform::env {

// The failure of reading a record from the environment. Never carries a variable's value.
class Error : public platform::Error {
public:
  enum class Kind { MissingValue, Custom };

  // A required field that no variable filled; display "missing value for field {}".
  static Error missing_value(std::string field);
  // Any other failure, displayed as the message itself ("duplicate field `url`", a value
  // parser's message).
  static Error custom(std::string message);

  Kind kind() const { return m_kind; }
  // The field name of MissingValue, the message of Custom.
  const std::string& text() const { return m_text; }

  std::string display() const override;
  // `MissingValue("url")`, `Custom("duplicate field `url`")`.
  void write_debug(debug::Writer& w) const override;

private:
  Error(Kind kind, std::string text) : m_kind(kind), m_text(std::move(text)) {}
  Kind m_kind;
  std::string m_text;
};

} // namespace platform::env
