#pragma once

#include "platform/env/environment.hpp"
#include "platform/env/error.hpp"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// Reads a settings record from the environment, declared as a table of fields:
//   const auto k_schema = env::Schema<ZotConfig>::prefixed("ZOT_", {
//       env::field("api_url", &ZotConfig::api_url),            // std::string: required
//       env::field("username", &ZotConfig::username),          // std::optional: optional
//       env::field("url", &Options::url, parse_url),           // a caller's value parser
//   });
//   ZotConfig config = k_schema.read(env::Environment::from_process());
// Each variable's name is lower-cased (full Unicode) and compared exactly with the field names;
// values are taken verbatim. A value parser throws a platform::Error on failure, and its display
// becomes the reader's Custom message.
namespace platform::env {

// One row of a record's table. `name` is lower case and must outlive the schema (a literal).
template <class R> struct FieldRow {
  std::string_view name;
  bool required = true;
  // Parses `value` and stores it in the record; throws a platform::Error on failure.
  std::function<void(R&, std::string_view value)> assign;
};

namespace detail {

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};

template <class T> struct Unwrap { using type = T; };
template <class T> struct Unwrap<std::optional<T>> { using type = T; };

template <class T> T parse_default(std::string_view value) {
  if constexpr (std::is_same_v<T, std::string>) {
    return std::string(value);
  } else if constexpr (std::is_same_v<T, std::filesystem::path>) {
    return std::filesystem::path(std::string(value));
  } else {
    static_assert(std::is_same_v<T, std::string>, "give this field a value parser");
  }
}

struct FieldKey {
  std::string_view name;
  bool required = true;
};

// The walk shared by every record: calls `assign(index, value)` for each matching variable.
void read_fields(const Environment& environment, std::string_view prefix,
                 std::span<const FieldKey> keys,
                 const std::function<void(std::size_t, std::string_view)>& assign);

} // namespace detail

// A field stored in `member` (std::string, std::filesystem::path, or a type that `parser`
// returns). A member of std::optional type makes the field optional; any other is required.
template <class R, class M, class Parser>
FieldRow<R> field(std::string_view name, M R::*member, Parser parser) {
  return FieldRow<R>{
      name, !detail::IsOptional<M>::value, [member, parser](R& record, std::string_view value) {
        record.*member = parser(value);
      }};
}

template <class R, class M> FieldRow<R> field(std::string_view name, M R::*member) {
  using T = typename detail::Unwrap<M>::type;
  return field(
      name, member, [](std::string_view value) { return detail::parse_default<T>(value); });
}

// A required field kept in an optional member, for value types without a default constructor;
// after a successful read the member is always filled.
template <class R, class T, class Parser>
FieldRow<R> required(std::string_view name, std::optional<T> R::*member, Parser parser) {
  FieldRow<R> row = field(name, member, std::move(parser));
  row.required = true;
  return row;
}

// The fields of a record and how variable names are matched to them.
template <class R> class Schema {
public:
  // Every variable's whole name is considered.
  static Schema full_name(std::initializer_list<FieldRow<R>> fields) {
    return Schema(std::string(), fields);
  }
  // Only names that begin with exactly `prefix` (case-sensitive); the prefix is removed as often
  // as it repeats before the rest is lower-cased. An empty prefix is the full-name mode.
  static Schema prefixed(std::string prefix, std::initializer_list<FieldRow<R>> fields) {
    return Schema(std::move(prefix), fields);
  }

  // Walks `environment` in order. Throws Error: Custom at once for a failing value parser, a
  // second variable for a filled field ("duplicate field `{}`") or a value of a field that is
  // not UTF-8; after the walk MissingValue for the first unfilled required field in field order.
  R read(const Environment& environment) const {
    R record{};
    detail::read_fields(
        environment, m_prefix, m_keys, [&](std::size_t index, std::string_view value) {
          m_fields[index].assign(record, value);
        });
    return record;
  }

private:
  Schema(std::string prefix, std::initializer_list<FieldRow<R>> fields)
      : m_prefix(std::move(prefix)), m_fields(fields) {
    for (const auto& row : m_fields) {
      m_keys.push_back(detail::FieldKey{row.name, row.required});
    }
  }

  std::string m_prefix;
  std::vector<FieldRow<R>> m_fields;
  std::vector<detail::FieldKey> m_keys;
};

} // namespace platform::env
