#pragma once

#include <string_view>

namespace zot_client::search {

// The GraphQL document of the two operations in use, sent as "query" with every search;
// "operationName" picks the one to run.
extern const std::string_view k_query_document;

} // namespace zot_client::search
