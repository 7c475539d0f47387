#pragma once

#include "src/source/context.hpp"
#include "src/source/potential_issue.hpp"
#include "src/tool.hpp"

#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace ferrycat {

inline constexpr std::string_view k_version = "0.14.5";

// What produces the run's potential issues: `run_subcommand`, or a test's stand-in.
using Dispatch = std::function<RunGuard(const Tool& tool, const SourceContext& source,
                                        std::vector<PotentialIssue>& potential_issues)>;

// Runs one invocation of ferrycat from its process arguments and returns the exit status: 0
// after a complete run (and help or version), 1 after an error or a refused Redmine write, 2
// after a usage error. Builds the run's world once: `.env` of the working directory or its
// nearest ancestor completes the process environment (which the package tools inherit), the
// context takes a snapshot of it, the log output is installed from FERRYCAT_LOG.
int run(std::span<const char* const> args);

// The same in the caller's world, without `.env` and without installing the log output (a
// test seam), the potential issues produced by `dispatch`.
int run(std::span<const char* const> args, const RunContext& context, const Dispatch& dispatch);

} // namespace ferrycat
