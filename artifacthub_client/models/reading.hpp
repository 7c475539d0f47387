#pragma once

#include "platform/json/json.hpp"
#include "platform/json/value.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace artifacthub_client::models {

namespace json = platform::json;

// The reading rules of every Artifact Hub record: the strict defaults, with "`a` or `b`" lists
// of enumeration names; a value under a key that no record lists is skipped whatever its depth.
inline constexpr json::ReadOptions k_read_options{
    .count_skipped_depth = false,
    .variant_list = json::VariantList::Natural,
};

// Reads the whole text as one `T` under those rules; throws `json::Error` with line and column.
template <class T> T from_text(std::string_view text) {
  return json::read_text<T>(text, k_read_options);
}

// A boolean with three states: the key absent (outer empty), given as null (inner empty), or
// given with its value. Used with an optional row that may also end the array form.
using TriState = std::optional<std::optional<bool>>;

// Reads a `TriState` row: null is kept as given, anything else must be a boolean.
struct GivenOrNull {
  template <class R> static void read(R& r, TriState& out) {
    if (r.peek() == json::Token::Null) {
      r.read_null();
      out.emplace(std::nullopt);
      return;
    }
    out.emplace(json::read<bool>(r));
  }
};

namespace detail {

// "0, 1, …, 27": the accepted values of an integer enumeration.
std::string accepted_values(std::int64_t first, std::int64_t last);

// Enumerations written as JSON integers from `First` to `Last`; other whole numbers fail with
// "invalid value: 28, expected one of: 0, 1, …", anything but a whole number with the reader's
// type error.
template <class E, std::int64_t First, std::int64_t Last> struct IntegerEnumCodec {
  template <class R> static E read(R& r) {
    if (r.peek() != json::Token::Number) {
      r.fail_invalid_type(json::integer_name<std::int64_t>());
    }
    const auto value = json::integer_from<std::int64_t>(r, r.read_number());
    if (value < First || value > Last) {
      r.fail(fmt::format(
          "invalid value: {}, expected one of: {}", value, accepted_values(First, Last)));
    }
    return static_cast<E>(value);
  }
  static void write(json::Writer& w, E value) { w.number(static_cast<std::int64_t>(value)); }
};

// Enumerations whose list of numbers the service extends without notice: every whole number is
// read, named or not; anything but a whole number fails with the reader's type error.
template <class E> struct OpenIntegerEnumCodec {
  template <class R> static E read(R& r) {
    if (r.peek() != json::Token::Number) {
      r.fail_invalid_type(json::integer_name<std::int64_t>());
    }
    return static_cast<E>(json::integer_from<std::int64_t>(r, r.read_number()));
  }
  static void write(json::Writer& w, E value) { w.number(static_cast<std::int64_t>(value)); }
};

} // namespace detail

} // namespace artifacthub_client::models
