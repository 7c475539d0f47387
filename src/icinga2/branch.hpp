#pragma once

#include "src/options/icinga2_options.hpp"
#include "src/source/context.hpp"
#include "src/source/potential_issue.hpp"

#include <vector>

// The `icinga2 host` and `icinga2 service` source: one query, then one potential issue per
// object found, with the object's custom variables overriding the command line's target.
namespace ferrycat::icinga2 {

// Appends one potential issue per object that Icinga2 returns, in its order, skipping the
// objects whose custom variables switch issues off or name another Redmine instance. Throws
// the client's, the settings' and the look-ups' errors; an unknown assignee or watcher throws
// DirectExit after its ERROR line and standard-error text.
void collect_icinga2_issues(const SourceContext& source, const options::Icinga2Options& icinga2,
                            std::vector<PotentialIssue>& potential_issues);

} // namespace ferrycat::icinga2
