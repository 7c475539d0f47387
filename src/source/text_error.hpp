#pragma once

#include "platform/error/error.hpp"

#include <string>
#include <utility>

namespace ferrycat {

// The run's plain-text error. Displays as the text; its debug form, which the error exit
// prints, is `TextError { err: "…" }`.
class TextError : public platform::Error {
public:
  explicit TextError(std::string err) : m_err(std::move(err)) {}
  const std::string& err() const { return m_err; }
  std::string display() const override { return m_err; }
  void write_debug(platform::debug::Writer& w) const override;

private:
  std::string m_err;
};

// Ends the run at once with `status`, without the "Error: " line: whoever throws it has already
// logged and written what went wrong. Deliberately no error type, so nothing else catches it.
struct DirectExit {
  int status = 1;
};

// Logs `text` at ERROR (target "ferrycat"), writes it and a line feed to standard error and
// throws DirectExit{1}: for a name that matches no member of the project, and the like.
[[noreturn]] void exit_with_error_line(const std::string& text);

} // namespace ferrycat
