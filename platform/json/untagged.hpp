#pragma once

#include "platform/debug/debug.hpp"
#include "platform/json/codec.hpp"
#include "platform/json/record.hpp"

#include <array>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

// Values that take one of several shapes with no tag: the value is held, each shape is tried
// in order, the first that reads wins, and the failures of earlier tries are dropped. The type
// derives from (or is) a std::variant of the shapes, and names itself and each shape:
//
//   struct Fix : std::variant<bool, FixDetails> {
//     using variant::variant;
//     static constexpr auto json_untagged() {
//       return platform::json::untagged("Fix", "Flag", "Details");
//     }
//   };
namespace platform::json {

template <std::size_t N> struct Untagged {
  std::string_view name;
  std::array<std::string_view, N> shapes;
};

// The type's name ("data did not match any variant of untagged enum {name}") and the debug
// names of its shapes, in the order of the variant's alternatives.
template <class... Names> constexpr auto untagged(std::string_view name, Names... shapes) {
  return Untagged<sizeof...(Names)>{name, {std::string_view(shapes)...}};
}

struct NotUntagged {};

namespace detail {
template <class T> constexpr auto default_untagged_of() {
  if constexpr (requires { T::json_untagged(); }) {
    return T::json_untagged();
  } else {
    return NotUntagged{};
  }
}
template <class... A> std::variant<A...> variant_base(const std::variant<A...>&);
} // namespace detail

// The table of untagged type `T`; specialise it, or give `T` a `static constexpr json_untagged()`.
template <class T> inline constexpr auto untagged_of = detail::default_untagged_of<T>();

template <class T>
concept IsUntagged = !std::is_same_v<std::remove_cvref_t<decltype(untagged_of<T>)>, NotUntagged>;

namespace detail {
template <class T> using VariantBase = decltype(variant_base(std::declval<const T&>()));

template <class T, class R, std::size_t I>
bool try_shape(R& r, const typename R::Held& held, T& out) {
  using Shape = std::variant_alternative_t<I, VariantBase<T>>;
  try {
    R sub = r.reread(held);
    Shape shape = Codec<Shape>::read(sub);
    static_cast<VariantBase<T>&>(out).template emplace<I>(std::move(shape));
    return true;
  } catch (const Error&) {
    return false;
  }
}

template <class T, class R, std::size_t... I>
bool try_shapes(R& r, const typename R::Held& held, T& out, std::index_sequence<I...>) {
  return (try_shape<T, R, I>(r, held, out) || ...);
}
} // namespace detail

template <IsUntagged T> struct Codec<T> {
  using Base = detail::VariantBase<T>;
  template <class R> static T read(R& r) {
    auto held = r.hold();
    T out{};
    if (!detail::try_shapes(r, held, out, std::make_index_sequence<std::variant_size_v<Base>>{})) {
      r.fail(
          fmt::format("data did not match any variant of untagged enum {}", untagged_of<T>.name));
    }
    return out;
  }
  static void write(Writer& w, const T& value) {
    std::visit(
        [&](const auto& shape) { Codec<std::remove_cvref_t<decltype(shape)>>::write(w, shape); },
        static_cast<const Base&>(value));
  }
};

} // namespace platform::json

namespace platform::debug {
// `Shape(value)` by the shape's debug name; a record shape of that same name shows once, as the
// record with its fields (`PerfDataValue { … }`).
template <json::IsUntagged T> struct Debug<T> {
  static void write(Writer& w, const T& value) {
    const auto& base = static_cast<const json::detail::VariantBase<T>&>(value);
    std::visit(
        [&](const auto& shape) {
          using Shape = std::remove_cvref_t<decltype(shape)>;
          const std::string_view name = json::untagged_of<T>.shapes[base.index()];
          if constexpr (json::IsRecord<Shape>) {
            if (json::record_of<Shape>.name == name) {
              debug::write(w, shape);
              return;
            }
          }
          w.tuple(name).field(shape).finish();
        },
        base);
  }
};
} // namespace platform::debug
