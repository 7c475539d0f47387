#include "src/icinga2/custom_vars.hpp"

namespace ferrycat::icinga2 {

std::optional<bool> private_issue_custom_var(const CustomVars& vars) {
  if (!vars) {
    return std::nullopt;
  }
  const auto found = vars->find("createRedmineIssuesAsPrivateIssues");
  if (found == vars->end() || !found->second.is_boolean()) {
    return std::nullopt;
  }
  return found->second.get<bool>();
}

bool create_private_issue(const CustomVars& vars, bool cli_parameter) {
  return private_issue_custom_var(vars).value_or(cli_parameter);
}

} // namespace ferrycat::icinga2
