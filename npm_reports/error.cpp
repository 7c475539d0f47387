/*
 * Each factory wraps its cause in one alternative of the error, and the `describe` overload for
 * that alternative puts a fixed prefix before the cause's own display text. Causes are held
 * through shared pointers.
 */
#include "npm_reports/error.hpp"

#include <fmt/format.h>

namespace npm_reports {

Error Error::json(platform::json::Error e) {
  return Error(error::JsonError{platform::share(std::move(e))});
}

Error Error::json_path(platform::json::Error e) {
  // The text form names the path only for errors of the path-tracking reader.
  e.mark_path_tracked();
  return Error(error::JsonPathError{platform::share(std::move(e))});
}

// The bare fault becomes a `DecodeError` first, so that it is shared and displayed like the other
// causes.
Error Error::utf8(platform::utf8::Utf8Error fault) {
  return Error(error::Utf8Error{platform::share(platform::utf8::DecodeError(fault))});
}

// The cause arrives as an `ErrorPtr`, so it is moved in without a second wrapping.
Error Error::std_io(platform::ErrorPtr e) {
  return Error(error::StdIoError{std::move(e)});
}

std::string Error::describe(const error::JsonError& c) {
  return fmt::format("Error parsing JSON: {}", c.value->display());
}

std::string Error::describe(const error::JsonPathError& c) {
  return fmt::format("Error parsing JSON (with path): {}", c.value->display());
}

std::string Error::describe(const error::Utf8Error& c) {
  return fmt::format("Error interpreting program output as UTF-8: {}", c.value->display());
}

std::string Error::describe(const error::StdIoError& c) {
  return fmt::format("I/O Error: {}", c.value->display());
}

} // namespace npm_reports
