#pragma once

#include "platform/debug/debug.hpp"
#include "platform/error/error.hpp"

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

// One way to declare an error's variants. Each variant is a `Case`: its name and what it
// carries. The error type derives from `VariantError<Self, Cases...>` and writes one static
// `describe(const Case&)` per case, its display text; the debug form and the cause follow from
// the cases:
//
//   using NotFound = platform::Case<"NotFound", std::string>;    // NotFound("x")
//   using Io = platform::Case<"Io", platform::ErrorPtr>;         // Io(<the cause's form>), cause
//   using Closed = platform::Case<"Closed">;                     // Closed
//   class Error : public platform::VariantError<Error, NotFound, Io, Closed> {
//   public:
//     using VariantError::VariantError;  // Error(NotFound{"x"})
//     static std::string describe(const NotFound& c) { return "not found: " + c.value; }
//     static std::string describe(const Io& c) { return "I/O: " + c.value->display(); }
//     static std::string describe(const Closed&) { return "closed"; }
//   };
namespace platform {

// A variant's name as a template argument, written as a string literal.
template <std::size_t N> struct CaseName {
  // NOLINTNEXTLINE(google-explicit-constructor, hicpp-explicit-conversions): a literal
  constexpr CaseName(const char (&text)[N]) { std::copy_n(text, N, chars); }
  constexpr std::string_view view() const { return {chars, N - 1}; }
  // NOLINTNEXTLINE(modernize-avoid-c-arrays): the literal's own type
  char chars[N] = {};
};

// One variant of an error that carries a `T`. Its debug form is the name with the value's
// debug form in parentheses. A value that is an error, a shared error or that has a
// `cause()` is the error's cause.
template <CaseName Name, class T = void> struct Case {
  static constexpr std::string_view k_name = Name.view();
  T value;
};

// A variant that carries nothing; its debug form is the name alone.
template <CaseName Name> struct Case<Name, void> {
  static constexpr std::string_view k_name = Name.view();
};

namespace detail {

template <class T> const Error* cause_of(const T& value) {
  if constexpr (std::same_as<T, ErrorPtr>) {
    return value.get();
  } else if constexpr (std::derived_from<T, Error>) {
    return &value;
  } else if constexpr (requires {
                         { value.cause() } -> std::convertible_to<const Error*>;
                       }) {
    return value.cause();
  } else {
    return nullptr;
  }
}

} // namespace detail

// The base of an error whose payload is one of `Cases`; `Self` supplies the display texts.
template <class Self, class... Cases> class VariantError : public Error {
public:
  using Payload = std::variant<Cases...>;

  template <class C>
  requires(std::same_as<C, Cases> || ...) explicit VariantError(C value)
      : m_payload(std::move(value)) {}

  // The position of the case in `Cases`.
  std::size_t index() const { return m_payload.index(); }
  template <class C> bool is() const { return std::holds_alternative<C>(m_payload); }
  // The case's content, or null when the error is another case.
  template <class C> const C* get_if() const { return std::get_if<C>(&m_payload); }
  const Payload& payload() const { return m_payload; }
  // The case's name, such as "HttpErrorResponse".
  std::string_view name() const {
    return std::visit([](const auto& c) { return c.k_name; }, m_payload);
  }

  std::string display() const override {
    return std::visit([](const auto& c) { return Self::describe(c); }, m_payload);
  }

  void write_debug(debug::Writer& w) const override {
    std::visit(
        [&w](const auto& c) {
          if constexpr (requires { c.value; }) {
            w.tuple(c.k_name).field(c.value).finish();
          } else {
            w.raw(c.k_name);
          }
        },
        m_payload);
  }

  const Error* cause() const override {
    return std::visit(
        [](const auto& c) -> const Error* {
          if constexpr (requires { c.value; }) {
            return detail::cause_of(c.value);
          } else {
            return nullptr;
          }
        },
        m_payload);
  }

private:
  Payload m_payload;
};

} // namespace platform
