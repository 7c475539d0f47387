#pragma once

#include "platform/debug/debug.hpp"

#include <compare>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace platform::json {

// An optional value kept out of line: one pointer wide, so a record of many members that are
// mostly absent stays small. It has std::optional's interface (and converts to and compares
// with it), so that members can switch between the two without touching the code that reads
// them. Copies are deep.
template <class T> class Compact {
public:
  using value_type = T;

  constexpr Compact() noexcept = default;
  constexpr Compact(std::nullopt_t) noexcept {} // NOLINT(google-explicit-constructor)
  Compact(const Compact& other) : m_value(other ? std::make_unique<T>(*other) : nullptr) {}
  Compact(Compact&&) noexcept = default;
  Compact(const std::optional<T>& other) // NOLINT(google-explicit-constructor)
      : m_value(other ? std::make_unique<T>(*other) : nullptr) {}
  Compact(std::optional<T>&& other) // NOLINT(google-explicit-constructor)
      : m_value(other ? std::make_unique<T>(std::move(*other)) : nullptr) {}
  template <class U = T>
  requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, Compact> &&
           !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t> &&
           !std::is_same_v<std::remove_cvref_t<U>, std::optional<T>>)
      // The constraint keeps Compact, std::optional and nullopt arguments away from this overload.
      // NOLINTNEXTLINE(bugprone-forwarding-reference-overload,google-explicit-constructor)
      Compact(U&& value)
      : m_value(std::make_unique<T>(std::forward<U>(value))) {}
  ~Compact() = default;

  Compact& operator=(const Compact& other) {
    if (this != &other) {
      *this = Compact(other);
    }
    return *this;
  }
  Compact& operator=(Compact&&) noexcept = default;
  Compact& operator=(std::nullopt_t) noexcept {
    m_value.reset();
    return *this;
  }
  template <class U = T>
  requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, Compact> &&
           !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t>) Compact&
  operator=(U&& value) {
    if constexpr (std::is_same_v<std::remove_cvref_t<U>, std::optional<T>>) {
      *this = Compact(std::forward<U>(value));
    } else if (m_value) {
      *m_value = std::forward<U>(value);
    } else {
      m_value = std::make_unique<T>(std::forward<U>(value));
    }
    return *this;
  }

  bool has_value() const noexcept { return m_value != nullptr; }
  explicit operator bool() const noexcept { return has_value(); }

  T& operator*() & noexcept { return *m_value; }
  const T& operator*() const& noexcept { return *m_value; }
  T&& operator*() && noexcept { return std::move(*m_value); }
  T* operator->() noexcept { return m_value.get(); }
  const T* operator->() const noexcept { return m_value.get(); }

  T& value() & { return m_value ? *m_value : throw std::bad_optional_access(); }
  const T& value() const& { return m_value ? *m_value : throw std::bad_optional_access(); }
  T&& value() && { return std::move(m_value ? *m_value : throw std::bad_optional_access()); }
  template <class U> T value_or(U&& fallback) const& {
    return m_value ? *m_value : static_cast<T>(std::forward<U>(fallback));
  }

  template <class... Args> T& emplace(Args&&... args) {
    m_value = std::make_unique<T>(std::forward<Args>(args)...);
    return *m_value;
  }
  void reset() noexcept { m_value.reset(); }
  void swap(Compact& other) noexcept { m_value.swap(other.m_value); }

  // A std::optional copy, for code that takes one.
  operator std::optional<T>() const { // NOLINT(google-explicit-constructor)
    return m_value ? std::optional<T>(*m_value) : std::nullopt;
  }

private:
  std::unique_ptr<T> m_value;
};

template <class T> bool operator==(const Compact<T>& a, std::nullopt_t) noexcept {
  return !a;
}
template <class T, class U> bool operator==(const Compact<T>& a, const Compact<U>& b) {
  if (a.has_value() != b.has_value()) {
    return false;
  }
  return !a || *a == *b;
}
template <class T, class U> bool operator==(const Compact<T>& a, const std::optional<U>& b) {
  if (a.has_value() != b.has_value()) {
    return false;
  }
  return !a || *a == *b;
}
namespace detail {
template <class U> struct IsOptionalLike : std::false_type {};
template <class U> struct IsOptionalLike<std::optional<U>> : std::true_type {};
template <class U> struct IsOptionalLike<Compact<U>> : std::true_type {};
} // namespace detail

template <class T, class U>
requires(!std::is_same_v<U, std::nullopt_t> && !detail::IsOptionalLike<U>::value &&
         requires(const T& t, const U& u) { t == u; }) bool
operator==(const Compact<T>& a, const U& b) {
  return a && *a == b;
}

} // namespace platform::json

namespace platform::debug {
// Shows as an optional does: `Some(value)` or `None`.
template <class T> struct Debug<json::Compact<T>> {
  static void write(Writer& w, const json::Compact<T>& v) {
    if (v) {
      w.tuple("Some").field(*v).finish();
    } else {
      w.raw("None");
    }
  }
};
} // namespace platform::debug
