/*
 * Pairs each failure kind with a shared cause and renders both text forms from that pair: the
 * display text puts a prefix before the cause's own text, the debug form wraps the cause in the
 * kind's name.
 */
#include "composer_reports/error.hpp"

#include <fmt/format.h>

namespace composer_reports {

Error Error::json(platform::json::Error error) {
  return {Kind::JsonError, platform::share(std::move(error))};
}

Error Error::utf8(platform::utf8::Utf8Error fault) {
  // The bare fault is first wrapped in a `DecodeError`, which can be shared as a cause.
  return {Kind::Utf8Error, platform::share(platform::utf8::DecodeError(fault))};
}

Error Error::std_io(platform::ErrorPtr error) {
  return {Kind::StdIoError, std::move(error)};
}

std::string Error::display() const {
  switch (m_kind) {
  case Kind::JsonError:
    return fmt::format("Error parsing JSON: {}", m_cause->display());
  case Kind::Utf8Error:
    return fmt::format("Error interpreting program output as UTF-8: {}", m_cause->display());
  // Falls out to the final return, so every path returns a string.
  case Kind::StdIoError:
    break;
  }
  return fmt::format("I/O Error: {}", m_cause->display());
}

void Error::write_debug(platform::debug::Writer& w) const {
  std::string_view name = "StdIoError";
  if (m_kind == Kind::JsonError) {
    name = "JsonError";
  } else if (m_kind == Kind::Utf8Error) {
    name = "Utf8Error";
  }
  w.tuple(name).field(*m_cause).finish();
}

} // namespace composer_reports
