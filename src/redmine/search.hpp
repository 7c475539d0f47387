#pragma once

#include "redmine_client/api/issue_records.hpp"
#include "redmine_client/api/redmine.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferrycat::redmine {

// The open statuses an existing issue may be in, in lookup order.
inline constexpr std::array<std::string_view, 3> k_searched_statuses = {
    "Neu", "Angebotsphase", "Umsetzungsphase"};

// The issues of the project (and tracker, when given) in one of the searched statuses, created
// by the account, with exactly this subject, from all pages in the server's order. The server's
// subject filter reads operators and alternatives into some subjects, so such subjects are asked
// for as a substring and every answer is checked again byte for byte. Throws LookupError for a
// missing status and client errors unchanged.
std::vector<redmine_client::api::issues::Issue>
get_redmine_issues(const redmine_client::api::Redmine& redmine, std::uint64_t project_id,
                   std::optional<std::uint64_t> tracker_id, const std::string& subject);

} // namespace ferrycat::redmine
