#pragma once

#include "platform/json/json.hpp"

#include <string_view>
#include <vector>

namespace deptrack_client::models {

namespace json = platform::json;

// The reading rules of every Dependency-Track record: 127 open arrays and objects at most (the
// answer's outer array the first), skipped values not counted, "`a` or `b`" variant lists, and
// "expected value" for an enumeration given as neither string nor object.
inline constexpr json::ReadOptions k_read_options{
    .max_depth = 127,
    .count_skipped_depth = false,
    .track_path = false,
    .allow_trailing = false,
    .variant_list = json::VariantList::Natural,
    .enum_other_kind = json::EnumOtherKind::ExpectedValue,
};

// Reads the whole text as one `T` under those rules; throws `json::Error` with line and column.
template <class T> T from_text(std::string_view text) {
  return json::read_text<T>(text, k_read_options);
}

// Reads the whole text as one JSON array of `T` (an answer of the list calls).
template <class T> std::vector<T> list_from_text(std::string_view text) {
  return json::read_text<std::vector<T>>(text, k_read_options);
}

} // namespace deptrack_client::models
