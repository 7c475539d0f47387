#pragma once

#include "platform/json/compact.hpp"
#include "platform/json/text_reader.hpp"
#include "platform/json/value_reader.hpp"
#include "platform/json/writer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform::json {

// Customisation point: `template <class R> static T read(R&)` for the two readers
// (`TextReader`, `ValueReader`) and `static void write(Writer&, const T&)`. Records,
// enumerations and untagged choices get theirs from their tables.
template <class T> struct Codec;

// Reads one `T` from the reader's current value.
template <class T, class R> T read(R& r) {
  return Codec<T>::read(r);
}

// Reads one `T` into `out`, which holds a default value: records are read in place instead of
// being moved into their list or optional.
template <class T, class R> void read_into(R& r, T& out) {
  if constexpr (requires { Codec<T>::read_into(r, out); }) {
    Codec<T>::read_into(r, out);
  } else {
    out = Codec<T>::read(r);
  }
}

// Writes one `T`.
template <class T> void write(Writer& w, const T& value) {
  Codec<T>::write(w, value);
}

// The expectation text of an integer type in error texts ("u64", "i32", ...).
template <class T> constexpr std::string_view integer_name() {
  constexpr bool s = std::is_signed_v<T>;
  switch (sizeof(T)) {
  case 1:
    return s ? "i8" : "u8";
  case 2:
    return s ? "i16" : "u16";
  case 4:
    return s ? "i32" : "u32";
  default:
    return s ? "i64" : "u64";
  }
}

// Converts a number already read to `T`, failing as the readers do for integers: fraction or
// exponent is the wrong type, a whole number outside `T` the wrong value.
template <class T, class R> T integer_from(R& r, const Number& n) {
  constexpr auto name = integer_name<T>();
  switch (n.kind) {
  case Number::Kind::Float:
    r.fail(fmt::format("invalid type: {}, expected {}", n.describe(), name));
  case Number::Kind::Unsigned:
    if (n.u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
      r.fail_invalid_value(n.describe(), name);
    }
    return static_cast<T>(n.u);
  case Number::Kind::Signed:
    if constexpr (std::is_unsigned_v<T>) {
      r.fail_invalid_value(n.describe(), name);
    } else {
      if (n.i < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
          n.i > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
        r.fail_invalid_value(n.describe(), name);
      }
      return static_cast<T>(n.i);
    }
  }
  return T{};
}

template <class T>
requires(std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char>) struct Codec<T> {
  template <class R> static T read(R& r) {
    if (r.peek() != Token::Number) {
      r.fail_invalid_type(integer_name<T>());
    }
    return integer_from<T>(r, r.read_number());
  }
  static void write(Writer& w, T value) {
    if constexpr (std::is_signed_v<T>) {
      w.number(static_cast<std::int64_t>(value));
    } else {
      w.number(static_cast<std::uint64_t>(value));
    }
  }
};

template <std::floating_point T> struct Codec<T> {
  template <class R> static T read(R& r) {
    if (r.peek() != Token::Number) {
      r.fail_invalid_type(sizeof(T) == 4 ? "f32" : "f64");
    }
    return static_cast<T>(r.read_number().as_double());
  }
  static void write(Writer& w, T value) { w.number(static_cast<double>(value)); }
};

template <> struct Codec<bool> {
  template <class R> static bool read(R& r) {
    if (r.peek() != Token::Boolean) {
      r.fail_invalid_type("a boolean");
    }
    return r.read_bool();
  }
  static void write(Writer& w, bool value) { w.boolean(value); }
};

template <> struct Codec<std::string> {
  template <class R> static std::string read(R& r) {
    if (r.peek() != Token::String) {
      r.fail_invalid_type("a string");
    }
    return std::string(r.read_string());
  }
  static void write(Writer& w, const std::string& value) { w.string(value); }
};

// What std::optional and Compact share: null gives no value; anything else is read as `T`.
template <class T, class Holder> struct NullableCodec {
  template <class R> static void read_into(R& r, Holder& out) {
    Token t = r.peek();
    if (t == Token::Null) {
      r.read_null();
      out.reset();
      return;
    }
    if constexpr (std::is_same_v<T, std::string>) {
      // Built in place from the text, in one allocation of its size.
      if (t != Token::String) {
        r.fail_invalid_type("a string");
      }
      out.emplace(r.read_string());
    } else {
      json::read_into(r, out.emplace());
    }
  }
  static void write(Writer& w, const Holder& value) {
    if (value) {
      Codec<T>::write(w, *value);
    } else {
      w.null();
    }
  }
};

template <class T> struct Codec<std::optional<T>> : NullableCodec<T, std::optional<T>> {
  template <class R> static std::optional<T> read(R& r) {
    if (r.peek() == Token::Null) {
      r.read_null();
      return std::nullopt;
    }
    return Codec<T>::read(r);
  }
};

// As std::optional, held out of line.
template <class T> struct Codec<Compact<T>> : NullableCodec<T, Compact<T>> {
  template <class R> static Compact<T> read(R& r) {
    Compact<T> out;
    NullableCodec<T, Compact<T>>::read_into(r, out);
    return out;
  }
};

// A value in its own allocation (records that contain themselves); null is not accepted.
template <class T> struct Codec<std::unique_ptr<T>> {
  template <class R> static std::unique_ptr<T> read(R& r) {
    auto out = std::make_unique<T>();
    json::read_into(r, *out);
    return out;
  }
  static void write(Writer& w, const std::unique_ptr<T>& value) {
    if (value) {
      Codec<T>::write(w, *value);
    } else {
      w.null();
    }
  }
};

namespace detail {
// Counts the typed lists and maps open around what a text reader reads, while one is read.
template <class R> class CollectionScope {
public:
  explicit CollectionScope(R& r) : m_r(r) {
    if constexpr (std::is_same_v<R, TextReader>) {
      m_r.enter_collection();
    }
  }
  ~CollectionScope() {
    if constexpr (std::is_same_v<R, TextReader>) {
      m_r.leave_collection();
    }
  }
  CollectionScope(const CollectionScope&) = delete;
  CollectionScope& operator=(const CollectionScope&) = delete;

private:
  R& m_r;
};
} // namespace detail

// Reads the elements of an array one by one; `each(i)` reads element i from `r`. The index
// joins the error path in path-tracking mode.
template <class R, class Each> void read_elements(R& r, std::string_view expected, Each&& each) {
  if (r.peek() != Token::Array) {
    r.fail_invalid_type(expected);
  }
  r.begin_array();
  std::size_t i = 0;
  for (bool more = r.first_element(); more; more = r.next_element(), ++i) {
    try {
      each(i);
    } catch (Error& e) {
      if (r.tracks_path()) {
        e.add_outer_index(i);
      }
      throw;
    }
  }
}

template <class T, class A> struct Codec<std::vector<T, A>> {
  template <class R> static std::vector<T, A> read(R& r) {
    std::vector<T, A> out;
    read_into(r, out);
    return out;
  }
  template <class R> static void read_into(R& r, std::vector<T, A>& out) {
    if constexpr (std::is_same_v<R, TextReader>) {
      // The one long list of an answer is reserved once from the size of its first element,
      // instead of growing by doubling. Only a list with no list or map around it does so: what
      // the text has left is about the size of such a list, while a list inside another would
      // reserve about all that follows it, once per element of the outer one. An estimate that
      // proves far too large (a short list before other members) is given back at the end.
      const bool outermost = r.open_collections() == 0;
      detail::CollectionScope scope(r);
      std::size_t first_begin = 0;
      read_elements(r, "a sequence", [&](std::size_t i) {
        if (outermost && i == 0) {
          first_begin = r.offset();
        } else if (outermost && i == 1 && out.size() == 1) {
          std::size_t span = std::max<std::size_t>(r.offset() - first_begin, 1);
          std::size_t left = r.remaining();
          std::size_t estimate = 2 + left / span + left / span / 16;
          estimate = std::min(estimate, 1 + left / sizeof(T));
          if (estimate > out.capacity()) {
            out.reserve(estimate);
            detail::prefer_huge_pages(out.data(), out.capacity() * sizeof(T));
          }
        }
        json::read_into(r, out.emplace_back());
      });
      if (outermost && out.capacity() / 2 > out.size()) {
        out.shrink_to_fit();
      }
    } else {
      read_elements(r, "a sequence", [&](std::size_t) { json::read_into(r, out.emplace_back()); });
    }
  }
  static void write(Writer& w, const std::vector<T, A>& value) {
    w.begin_array();
    for (const auto& item : value) {
      Codec<T>::write(w, item);
    }
    w.end_array();
  }
};

// Map keys: text as it stands, integers from their decimal text.
template <class K> struct MapKey;
template <> struct MapKey<std::string> {
  template <class R> static std::string read(R&, std::string_view key) { return std::string(key); }
  static std::string text(const std::string& key) { return key; }
};
template <std::integral K> struct MapKey<K> {
  template <class R> static K read(R& r, std::string_view key) {
    K value{};
    auto res = std::from_chars(key.data(), key.data() + key.size(), value);
    if (key.empty() || res.ec != std::errc() || res.ptr != key.data() + key.size() ||
        key.front() == '+') {
      r.fail_at_key(
          fmt::format("invalid value: {}, expected {}", describe_string(key), integer_name<K>()));
    }
    return value;
  }
  static std::string text(K key) { return std::to_string(key); }
};

// An object whose keys become map keys; a repeated key keeps the value read last.
template <class K, class V, class C, class A> struct Codec<std::map<K, V, C, A>> {
  template <class R> static std::map<K, V, C, A> read(R& r) {
    if (r.peek() != Token::Object) {
      r.fail_invalid_type("a map");
    }
    std::map<K, V, C, A> out;
    detail::CollectionScope scope(r);
    r.begin_object();
    for (auto key = r.first_key(); key; key = r.next_key()) {
      K k = MapKey<K>::read(r, *key);
      try {
        out.insert_or_assign(std::move(k), Codec<V>::read(r));
      } catch (Error& e) {
        if (r.tracks_path()) {
          e.add_outer_key(MapKey<K>::text(k));
        }
        throw;
      }
    }
    return out;
  }
  static void write(Writer& w, const std::map<K, V, C, A>& value) {
    w.begin_object();
    for (const auto& [k, v] : value) {
      w.key(MapKey<K>::text(k));
      Codec<V>::write(w, v);
    }
    w.end_object();
  }
};

namespace detail {
template <class R, class Tuple, std::size_t... I>
void read_tuple(R& r, Tuple& out, std::index_sequence<I...>) {
  constexpr std::size_t n = sizeof...(I);
  std::string expected = fmt::format("a tuple of size {}", n);
  if (r.peek() != Token::Array) {
    r.fail_invalid_type(expected);
  }
  r.begin_array();
  bool more = r.first_element();
  std::size_t count = 0;
  auto one = [&](auto& slot) {
    if (!more) {
      r.fail(fmt::format("invalid length {}, expected {}", count, expected));
    }
    try {
      slot = Codec<std::remove_cvref_t<decltype(slot)>>::read(r);
    } catch (Error& e) {
      if (r.tracks_path()) {
        e.add_outer_index(count);
      }
      throw;
    }
    ++count;
    more = r.next_element();
  };
  (one(std::get<I>(out)), ...);
  if (more) {
    r.fail_surplus_elements(n);
  }
}
template <class Tuple, std::size_t... I>
void write_tuple(Writer& w, const Tuple& value, std::index_sequence<I...>) {
  w.begin_array();
  (Codec<std::remove_cvref_t<decltype(std::get<I>(value))>>::write(w, std::get<I>(value)), ...);
  w.end_array();
}
} // namespace detail

// An array of exactly two elements.
template <class A, class B> struct Codec<std::pair<A, B>> {
  template <class R> static std::pair<A, B> read(R& r) {
    std::pair<A, B> out;
    detail::read_tuple(r, out, std::make_index_sequence<2>{});
    return out;
  }
  static void write(Writer& w, const std::pair<A, B>& value) {
    detail::write_tuple(w, value, std::make_index_sequence<2>{});
  }
};

// An array of exactly as many elements as the tuple has.
template <class... T> struct Codec<std::tuple<T...>> {
  template <class R> static std::tuple<T...> read(R& r) {
    std::tuple<T...> out;
    detail::read_tuple(r, out, std::index_sequence_for<T...>{});
    return out;
  }
  static void write(Writer& w, const std::tuple<T...>& value) {
    detail::write_tuple(w, value, std::index_sequence_for<T...>{});
  }
};

} // namespace platform::json
