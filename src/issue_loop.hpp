#pragma once

#include "redmine_client/api/redmine.hpp"
#include "src/potential_issue.hpp"
#include "src/redmine/write_outcome.hpp"

#include <vector>

namespace ferrycat {

// Files each potential issue in order: leaves an up-to-date issue alone, adds a note to one
// whose latest information differs, creates a missing one when asked to. In a dry run the two
// writes are only logged. A refused write is logged and the loop goes on; the result is Failed
// when any write failed. Errors of the search and the load end the loop and are thrown.
redmine::WriteOutcome run_issue_loop(const redmine_client::api::Redmine& redmine,
                                     const std::vector<PotentialIssue>& potential_issues,
                                     bool dry_run);

} // namespace ferrycat
