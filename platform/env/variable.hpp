#pragma once

#include "platform/env/environment.hpp"
#include "platform/error/error.hpp"

#include <string>
#include <string_view>

namespace platform::env {

// A variable read by its name that is not set, or whose value is not UTF-8. Never carries the
// value: it may hold a password (a URL with user information).
class VarError : public platform::Error {
public:
  enum class Kind { NotPresent, NotUnicode };

  explicit VarError(Kind kind) : m_kind(kind) {}
  Kind kind() const { return m_kind; }

  // "environment variable not found", "environment variable was not valid unicode".
  std::string display() const override;
  // `NotPresent`, `NotUnicode`.
  void write_debug(debug::Writer& w) const override;

private:
  Kind m_kind;
};

// The value of the first variable named exactly `name`; throws VarError when there is none or
// it is not valid UTF-8.
std::string require_utf8(const Environment& environment, std::string_view name);

} // namespace platform::env
