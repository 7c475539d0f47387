#pragma once

#include "platform/error/error.hpp"
#include "platform/error/variant_error.hpp"
#include "platform/json/error.hpp"
#include "platform/utf8/utf8.hpp"

#include <cstdint>
#include <string>

namespace composer_reports {

namespace error {

// The wrapped error is the cause; the debug form is the variant name with the wrapped
// error's debug form in parentheses.
using JsonError = platform::Case<"JsonError", platform::ErrorPtr>;
using Utf8Error = platform::Case<"Utf8Error", platform::ErrorPtr>;
using StdIoError = platform::Case<"StdIoError", platform::ErrorPtr>;

} // namespace error

// Why the composer report could not be had.
class Error
    : public platform::VariantError<Error, error::JsonError, error::Utf8Error, error::StdIoError> {
public:
  // In the order of the cases.
  enum class Kind : std::uint8_t {
    JsonError,
    Utf8Error,
    StdIoError,
  };

  using VariantError::VariantError;

  // "Error parsing JSON: {}".
  static Error json(platform::json::Error error);
  // "Error interpreting program output as UTF-8: {}".
  static Error utf8(platform::utf8::Utf8Error fault);
  // "I/O Error: {}" around an operating-system failure (a process or file error).
  static Error std_io(platform::ErrorPtr error);

  Kind kind() const { return static_cast<Kind>(index()); }

  static std::string describe(const error::JsonError& c);
  static std::string describe(const error::Utf8Error& c);
  static std::string describe(const error::StdIoError& c);
};

} // namespace composer_reports
