#pragma once

#include "redmine_client/api/redmine.hpp"
#include "src/redmine/write_outcome.hpp"
#include "src/source/potential_issue.hpp"

namespace ferrycat::redmine {

// Creates the issue of `potential_issue` in its project and tracker, with its subject and its text
// as the description (no status: the tracker's default applies) and logs the outcome. Optional
// ids are sent only when present, custom fields and watchers always (possibly empty), the
// private flag only when set. A refused or failed creation is logged at ERROR and reported as
// Failed, not thrown.
WriteOutcome create_issue(const redmine_client::api::Redmine& redmine,
                          const PotentialIssue& potential_issue);

} // namespace ferrycat::redmine
