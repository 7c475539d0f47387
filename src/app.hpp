#pragma once

#include <span>
#include <string_view>

namespace ferrycat {

inline constexpr std::string_view k_version = "0.14.5";

// Runs one invocation of ferrycat from its process arguments and returns the exit status.
int run(std::span<const char* const> args);

} // namespace ferrycat
