#pragma once

#include "platform/debug/debug.hpp"
#include "platform/json/codec.hpp"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

// Enumerations with their own table: wire text <-> value, and the value's declared name for
// the debug form. Declare the table next to the enumeration, found by argument lookup:
//
//   enum class Classifier { Application, Framework };
//   constexpr auto json_enum(Classifier) {
//     return platform::json::enumeration(
//         "Classifier", platform::json::variant(Classifier::Application, "Application",
//         "APPLICATION"), platform::json::variant(Classifier::Framework, "Framework",
//         "FRAMEWORK"));
//   }
namespace platform::json {

template <class E> struct Variant {
  E value;
  std::string_view name;
  std::string_view wire;
};

// One value of an enumeration: the value, its declared name (debug form) and its wire text.
template <class E>
constexpr Variant<E> variant(E value, std::string_view name, std::string_view wire) {
  return {value, name, wire};
}

template <class E, std::size_t N> struct Enumeration {
  std::string_view name;
  std::array<Variant<E>, N> variants;
  std::array<std::string_view, N> wires;

  constexpr const Variant<E>* find(E value) const {
    for (const auto& v : variants) {
      if (v.value == value) {
        return &v;
      }
    }
    return nullptr;
  }
  constexpr std::optional<E> from_wire(std::string_view wire) const {
    for (const auto& v : variants) {
      if (v.wire == wire) {
        return v.value;
      }
    }
    return std::nullopt;
  }
};

template <class E, class... More>
constexpr auto enumeration(std::string_view name, Variant<E> first, More... more) {
  constexpr std::size_t n = 1 + sizeof...(More);
  Enumeration<E, n> table{name, {first, more...}, {}};
  for (std::size_t i = 0; i < n; ++i) {
    table.wires[i] = table.variants[i].wire;
  }
  return table;
}

struct NotEnumeration {};

namespace detail {
template <class E> constexpr auto default_enum_of() {
  if constexpr (requires(E e) { json_enum(e); }) {
    return json_enum(E{});
  } else {
    return NotEnumeration{};
  }
}
// "unknown variant `{found}`, expected {list}" in the chosen wording.
std::string unknown_variant(std::string_view found, std::span<const std::string_view> wires,
                            VariantList wording);
} // namespace detail

// The table of enumeration `E`; specialise it, or declare `constexpr auto json_enum(E)`.
template <class E> inline constexpr auto enum_of = detail::default_enum_of<E>();

template <class E>
concept IsEnumeration =
    std::is_enum_v<E> && !std::is_same_v<std::remove_cvref_t<decltype(enum_of<E>)>, NotEnumeration>;

// The wire text of `value` ("APPLICATION"); empty for a value outside the table.
template <IsEnumeration E> constexpr std::string_view wire_text(E value) {
  const auto* v = enum_of<E>.find(value);
  return v ? v->wire : std::string_view();
}

// The declared name of `value` ("Application").
template <IsEnumeration E> constexpr std::string_view value_name(E value) {
  const auto* v = enum_of<E>.find(value);
  return v ? v->name : std::string_view();
}

// A string equal to a wire text, or an object whose only key is one with null as its value.
template <IsEnumeration E> struct Codec<E> {
  template <class R> static E read(R& r) {
    constexpr const auto& table = enum_of<E>;
    switch (r.peek()) {
    case Token::String: {
      std::string_view text = r.read_string();
      if (auto v = table.from_wire(text)) {
        return *v;
      }
      r.fail(detail::unknown_variant(text, table.wires, r.options().variant_list));
    }
    case Token::Object: {
      r.begin_object();
      auto key = r.first_key();
      if (!key) {
        r.fail("expected value");
      }
      auto v = table.from_wire(*key);
      if (!v) {
        r.fail_at_key(detail::unknown_variant(*key, table.wires, r.options().variant_list));
      }
      if (r.peek() != Token::Null) {
        r.fail_invalid_type("unit variant");
      }
      r.read_null();
      r.end_single_key_object();
      return *v;
    }
    default:
      if (r.options().enum_other_kind == EnumOtherKind::ExpectedValue) {
        r.fail_expected_value();
      }
      r.fail_invalid_type("variant identifier");
    }
  }
  static void write(Writer& w, E value) { w.string(wire_text(value)); }
};

} // namespace platform::json

namespace platform::debug {
// Enumeration values show by their declared names.
template <json::IsEnumeration E> struct Debug<E> {
  static void write(Writer& w, E value) { w.raw(json::value_name(value)); }
};
} // namespace platform::debug
