#pragma once

#include <any>
#include <string_view>

// Value parsers shared by several option groups; each rejects with platform::cli::InvalidValue.
namespace ferrycat::options {

// A decimal integer from 0 to 18446744073709551615, stored as std::uint64_t.
std::any parse_u64(std::string_view text);

// Any path text, stored as std::filesystem::path.
std::any parse_path(std::string_view text);

// A path that is not empty, stored as std::filesystem::path.
std::any parse_non_empty_path(std::string_view text);

} // namespace ferrycat::options
