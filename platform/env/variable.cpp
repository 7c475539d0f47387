/*
 * Reads a single variable as UTF-8 text and renders the two ways that can fail. The error holds
 * only its kind.
 */
#include "platform/env/variable.hpp"

#include "platform/utf8/utf8.hpp"

namespace platform::env {

std::string VarError::display() const {
  return m_kind == Kind::NotPresent ? "environment variable not found"
                                    : "environment variable was not valid unicode";
}

void VarError::write_debug(debug::Writer& w) const {
  w.raw(m_kind == Kind::NotPresent ? "NotPresent" : "NotUnicode");
}

std::string require_utf8(const Environment& environment, std::string_view name) {
  const auto value = environment.get(name);
  // Tests for presence, not content: a variable set to an empty string is not reported as
  // NotPresent.
  if (!value) {
    throw VarError(VarError::Kind::NotPresent);
  }
  if (!platform::utf8::is_valid(*value)) {
    throw VarError(VarError::Kind::NotUnicode);
  }
  return std::string(*value);
}

} // namespace platform::env
