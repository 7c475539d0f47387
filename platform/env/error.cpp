/*
 * Builds the two kinds of reading failure and renders them. One text member serves both, so the
 * kind decides whether it is a field name or a finished message.
 */
#include "platform/env/error.hpp"

#include <fmt/format.h>

namespace platform::env {

Error Error::missing_value(std::string field) {
  return Error(Kind::MissingValue, std::move(field));
}

Error Error::custom(std::string message) {
  return Error(Kind::Custom, std::move(message));
}

std::string Error::display() const {
  if (m_kind == Kind::MissingValue) {
    return fmt::format("missing value for field {}", m_text);
  }
  return m_text;
}

void Error::write_debug(debug::Writer& w) const {
  w.tuple(m_kind == Kind::MissingValue ? "MissingValue" : "Custom").field(m_text).finish();
}

} // namespace platform::env
