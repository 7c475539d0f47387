/*
 * Turns plain values into query text and gives builder errors their display and debug forms.
 */
#include "redmine_client/api/request.hpp"

#include <fmt/format.h>

namespace redmine_client::api {

std::string as_value(std::uint64_t value) {
  return std::to_string(value);
}

std::string as_value(bool value) {
  return value ? "true" : "false";
}

std::string as_value(std::string_view value) {
  return std::string(value);
}

std::string as_value(const std::string& value) {
  return value;
}

// Without this overload a literal such as "id" would become "true", because pointer to bool is a
// standard conversion and outranks the one to std::string. The pointer must not be null.
std::string as_value(const char* value) {
  return std::string(value);
}

std::string BuilderError::display() const {
  if (m_kind == Kind::UninitializedField) {
    return fmt::format("`{}` must be initialized", m_text);
  }
  return m_text;
}

void BuilderError::write_debug(platform::debug::Writer& w) const {
  w.tuple(m_kind == Kind::UninitializedField ? "UninitializedField" : "ValidationError")
      .field(m_text)
      .finish();
}

} // namespace redmine_client::api
