#pragma once

#include "icinga2_client/types/common/config_object.hpp"

#include <optional>

// The custom variables of an Icinga2 object that steer its issue.
namespace ferrycat::icinga2 {

using CustomVars = std::optional<icinga2_client::types::common::JsonMap>;

// "createRedmineIssuesAsPrivateIssues" when it is a JSON boolean; nothing otherwise.
std::optional<bool> private_issue_custom_var(const CustomVars& vars);

// The private flag of the object's new issue: the custom variable when it is a JSON boolean,
// else `cli_parameter` (`--create-private-issue`).
bool create_private_issue(const CustomVars& vars, bool cli_parameter);

} // namespace ferrycat::icinga2
