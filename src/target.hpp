#pragma once

#include "redmine_client/api/custom_fields.hpp"
#include "redmine_client/api/redmine.hpp"
#include "src/options/redmine_options.hpp"
#include "src/source/resolved_target.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ferrycat {

// Account, project, tracker, priority, category, custom fields, assignee and watchers, in this
// order. The lookups of account to category throw TextError with their fixed texts whatever
// failed; an assignee or watcher that matches no member is logged, written to standard error
// and throws DirectExit; other errors are thrown unchanged.
ResolvedTarget resolve_target(const redmine_client::api::Redmine& redmine,
                              const options::RedmineOptions& options);

// One CustomField per entry, in name order; the first name that does not resolve throws
// TextError "Could not resolve custom field id for name {} in project {} ({})".
std::vector<redmine_client::api::custom_fields::CustomField>
resolve_redmine_custom_fields(const redmine_client::api::Redmine& redmine,
                              const std::map<std::string, std::string>& custom_fields,
                              std::uint64_t project_id, const std::string& project_name);

// One id per watcher name (user or group), in order; a name that matches no member is logged at
// ERROR, written to standard error and throws DirectExit. Client errors are thrown unchanged.
std::vector<std::uint64_t> resolve_redmine_watcher_ids(const redmine_client::api::Redmine& redmine,
                                                       const std::vector<std::string>& watchers,
                                                       std::uint64_t project_id,
                                                       const std::string& project_name);

} // namespace ferrycat
