#pragma once

#include "tests/support/fake_server/fake_server.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// How Redmine reads the query of an issue list, for the fake Redmine.
namespace ferry_test::redmine_query {

// A decimal number that is the whole text; absent otherwise.
std::optional<std::uint64_t> number(std::string_view text);

// application/x-www-form-urlencoded, as Rails reads a query value.
std::string form_decode(std::string_view text);

// The first value of each query parameter, decoded.
std::map<std::string, std::string> query_of(const RecordedRequest& request);

// Redmine's short filter syntax on a text field: a leading operator ("~", "!~", "^", "$", "!",
// or "*" and "!*" alone), then values split at "|"; no operator is an exact match of any value.
// The substring operators compare ASCII letters without case.
bool subject_matches(std::string_view filter, const std::string& subject);

// "open" (also when absent), "closed", "*", ids joined by "|", or "!" and ids.
bool status_matches(const std::optional<std::string>& filter, std::uint64_t status_id, bool closed);

// Ids joined by "|"; "me" stands for `me`.
bool ids_match(const std::string& filter, std::uint64_t id, std::uint64_t me);

} // namespace ferry_test::redmine_query
