/*
 * Copies the process's variables into owned name and value strings, then finds names by a linear,
 * case-sensitive scan.
 */
#include "platform/env/environment.hpp"

#include <cstring>

extern char** environ; // NOLINT: the POSIX process environment

namespace platform::env {

Environment Environment::from_process() {
  std::vector<Variable> variables;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    // Only the first "=" splits an entry, so "A=b=c" gives the name "A" and the value "b=c".
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
      continue;
    }
    variables.push_back(
        Variable{std::string(text.substr(0, equals)), std::string(text.substr(equals + 1))});
  }
  return Environment(std::move(variables));
}

std::optional<std::string_view> Environment::get(std::string_view name) const {
  for (const auto& variable : m_variables) {
    if (variable.name == name) {
      // The view points into this object's own string, so it must not outlive the Environment.
      return variable.value;
    }
  }
  return std::nullopt;
}

} // namespace platform::env
