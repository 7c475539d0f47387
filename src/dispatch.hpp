#pragma once

#include "src/options/redmine_options.hpp"
#include "src/source/context.hpp"
#include "src/source/potential_issue.hpp"
#include "src/tool.hpp"

#include <vector>

// The one place where the chosen subcommand's check and run are called.
namespace ferrycat {

// Runs the subcommand's check (none for most) before any network access; a subcommand without
// a run throws TextError "the {name} source is not built yet".
void check_subcommand(const Tool& tool, const options::RedmineOptions& redmine);

// Appends the potential issues of the subcommand's source to the run's list and returns what
// the run keeps until the issue loop has ended. Throws what the source throws; the list is then
// discarded. Only for a subcommand that passed `check_subcommand`.
RunGuard run_subcommand(const Tool& tool, const SourceContext& source,
                        std::vector<PotentialIssue>& potential_issues);

} // namespace ferrycat
