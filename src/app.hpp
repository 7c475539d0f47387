#pragma once

#include "src/dispatch.hpp"

#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace ferrycat {

inline constexpr std::string_view k_version = "0.14.5";

// Which branch serves a subcommand; nothing when its source is not built.
using BranchLookup = std::function<std::optional<Branch>(const options::Tool& tool)>;

// Runs one invocation of ferrycat from its process arguments and returns the exit status: 0
// after a complete run (and help or version), 1 after an error or a refused Redmine write, 2
// after a usage error.
int run(std::span<const char* const> args);

// The same with the branches of `branches` in place of the built-in ones (a test seam).
int run(std::span<const char* const> args, const BranchLookup& branches);

} // namespace ferrycat
