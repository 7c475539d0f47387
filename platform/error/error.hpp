#pragma once

#include "platform/debug/debug.hpp"

#include <exception>
#include <memory>
#include <string>

namespace platform {

// The base of every error type of the system. An error that ends an operation is thrown and
// travels up; each subsystem derives its own type with the variants and texts it defines.
class Error : public std::exception {
public:
  // The user-facing text (the "display form").
  virtual std::string display() const = 0;
  // Writes the developer-facing form, such as `HttpErrorResponse(404)`.
  virtual void write_debug(debug::Writer& w) const = 0;
  // The wrapped lower-level error, if this error wraps one.
  virtual const Error* cause() const { return nullptr; }

  std::string debug() const { return debug::to_string(*this); }
  std::string pretty_debug() const { return debug::to_pretty_string(*this); }
  const char* what() const noexcept override;

private:
  mutable std::string m_what;
};

// A wrapped error kept by value semantics: errors are copied when thrown, so causes are shared.
using ErrorPtr = std::shared_ptr<const Error>;

// Copies any error into a shared cause pointer.
template <class E> ErrorPtr share(E error) {
  return std::make_shared<const E>(std::move(error));
}

} // namespace platform
