#pragma once

#include "redmine_client/api/custom_fields.hpp"
#include "redmine_client/api/redmine.hpp"
#include "src/redmine/write_outcome.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ferrycat::redmine {

// Creates an issue (no status: the tracker's default applies) and logs the outcome. Optional
// ids are sent only when present, custom fields and watchers always (possibly empty), the
// private flag only when set. A refused or failed creation is logged at ERROR and reported as
// Failed, not thrown.
WriteOutcome
create_issue(const redmine_client::api::Redmine& redmine, std::uint64_t project_id,
             std::uint64_t tracker_id, std::optional<std::uint64_t> priority_id,
             std::optional<std::uint64_t> category_id,
             std::vector<redmine_client::api::custom_fields::CustomField> custom_fields,
             std::optional<std::uint64_t> assignee_id, std::vector<std::uint64_t> watcher_ids,
             const std::string& subject, const std::string& description, bool create_private_issue);

} // namespace ferrycat::redmine
