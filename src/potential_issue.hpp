#pragma once

#include "redmine_client/api/issue_records.hpp"
#include "redmine_client/api/redmine.hpp"
#include "src/source/potential_issue.hpp"

#include <optional>

namespace ferrycat {

// The issue that already stands for `potential_issue`, loaded with its journals: of the
// project's open issues by the account with this subject (in any tracker first when the tracker
// is Inbox, preferring a sole Inbox issue), the newest created, the later listed on a tie.
// Errors of the search and the load are thrown unchanged.
std::optional<redmine_client::api::issues::Issue>
find_existing_issue_for_potential_issue(const redmine_client::api::Redmine& redmine,
                                        const PotentialIssue& potential_issue);

} // namespace ferrycat
