#include "dotnet_reports/error.hpp"

#include <fmt/format.h>

namespace dotnet_reports {

namespace {

std::string_view kind_name(Error::Kind kind) {
  switch (kind) {
  case Error::Kind::JsonError:
    return "JsonError";
  case Error::Kind::JsonPathError:
    return "JsonPathError";
  case Error::Kind::Utf8Error:
    return "Utf8Error";
  case Error::Kind::StdIoError:
    return "StdIoError";
  case Error::Kind::PathConversionError:
    break;
  }
  return "PathConversionError";
}

} // namespace

Error Error::json(platform::json::Error error) {
  return {Kind::JsonError, platform::share(std::move(error))};
}

Error Error::json_path(platform::json::Error error) {
  return {Kind::JsonPathError, platform::share(std::move(error))};
}

Error Error::utf8(platform::utf8::Utf8Error fault) {
  return {Kind::Utf8Error, platform::share(platform::utf8::DecodeError(fault))};
}

Error Error::std_io(platform::ErrorPtr error) {
  return {Kind::StdIoError, std::move(error)};
}

Error Error::path_conversion() {
  return {Kind::PathConversionError, nullptr};
}

std::string Error::display() const {
  switch (m_kind) {
  case Kind::JsonError:
    return fmt::format("Error parsing JSON: {}", m_cause->display());
  case Kind::JsonPathError:
    return fmt::format("Error parsing JSON (with path): {}", m_cause->display());
  case Kind::Utf8Error:
    return fmt::format("Error interpreting program output as UTF-8: {}", m_cause->display());
  case Kind::StdIoError:
    return fmt::format("I/O Error: {}", m_cause->display());
  case Kind::PathConversionError:
    break;
  }
  return "Path conversion error";
}

void Error::write_debug(platform::debug::Writer& w) const {
  if (!m_cause) {
    w.raw(kind_name(m_kind));
    return;
  }
  w.tuple(kind_name(m_kind)).field(*m_cause).finish();
}

} // namespace dotnet_reports
