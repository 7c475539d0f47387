#pragma once

#include "platform/error/error.hpp"
#include "platform/json/error.hpp"
#include "platform/utf8/utf8.hpp"

#include <cstdint>
#include <string>

namespace dotnet_reports {

// Why the dotnet outdated report could not be had. The wrapped error is the cause; the debug
// form is the variant name with the wrapped error's debug form in parentheses.
class Error : public platform::Error {
public:
  enum class Kind : std::uint8_t {
    JsonError,
    JsonPathError,
    Utf8Error,
    StdIoError,
    PathConversionError,
  };

  // "Error parsing JSON: {}".
  static Error json(platform::json::Error error);
  // "Error parsing JSON (with path): {}", around an error of the path-tracking reader.
  static Error json_path(platform::json::Error error);
  // "Error interpreting program output as UTF-8: {}".
  static Error utf8(platform::utf8::Utf8Error fault);
  // "I/O Error: {}" around an operating-system failure (a process or file error).
  static Error std_io(platform::ErrorPtr error);
  // "Path conversion error": a path that is no UTF-8 text. Wraps nothing.
  static Error path_conversion();

  Kind kind() const { return m_kind; }
  std::string display() const override;
  void write_debug(platform::debug::Writer& w) const override;
  const platform::Error* cause() const override { return m_cause.get(); }

private:
  Error(Kind kind, platform::ErrorPtr cause) : m_kind(kind), m_cause(std::move(cause)) {}
  Kind m_kind;
  platform::ErrorPtr m_cause;
};

} // namespace dotnet_reports
