#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::env {

// One environment variable as the process holds it: bytes, not necessarily UTF-8.
struct Variable {
  std::string name;
  std::string value;

  bool operator==(const Variable&) const = default;
};

// An environment as a value: ordered variables, so readers can be handed a fake one.
class Environment {
public:
  Environment() = default;
  explicit Environment(std::vector<Variable> variables) : m_variables(std::move(variables)) {}
  Environment(std::initializer_list<Variable> variables) : m_variables(variables) {}

  // A snapshot of the process environment in `environ` order; entries without "=" are left out.
  static Environment from_process();

  const std::vector<Variable>& variables() const { return m_variables; }
  // The value of the first variable named exactly `name`.
  std::optional<std::string_view> get(std::string_view name) const;

private:
  std::vector<Variable> m_variables;
};

} // namespace platform::env
