#pragma once

#include "platform/error/error.hpp"
#include "platform/error/variant_error.hpp"
#include "platform/json/error.hpp"
#include "platform/utf8/utf8.hpp"

#include <cstdint>
#include <string>

namespace dotnet_reports {

namespace error {

// The wrapped error is the cause; the debug form is the variant name with the wrapped
// error's debug form in parentheses.
using JsonError = platform::Case<"JsonError", platform::ErrorPtr>;
using JsonPathError = platform::Case<"JsonPathError", platform::ErrorPtr>;
using Utf8Error = platform::Case<"Utf8Error", platform::ErrorPtr>;
using StdIoError = platform::Case<"StdIoError", platform::ErrorPtr>;
using PathConversionError = platform::Case<"PathConversionError">;

} // namespace error

// Why the dotnet outdated report could not be had.
class Error
    : public platform::VariantError<Error, error::JsonError, error::JsonPathError, error::Utf8Error,
                                    error::StdIoError, error::PathConversionError> {
public:
  // In the order of the cases.
  enum class Kind : std::uint8_t {
    JsonError,
    JsonPathError,
    Utf8Error,
    StdIoError,
    PathConversionError,
  };

  using VariantError::VariantError;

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

  Kind kind() const { return static_cast<Kind>(index()); }

  static std::string describe(const error::JsonError& c);
  static std::string describe(const error::JsonPathError& c);
  static std::string describe(const error::Utf8Error& c);
  static std::string describe(const error::StdIoError& c);
  static std::string describe(const error::PathConversionError&);
};

} // namespace dotnet_reports
