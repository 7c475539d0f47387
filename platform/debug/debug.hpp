#pragma once

#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// Debug forms: the developer-facing rendering of values that log lines and the error exit print.
// Single-line: `Tracker { id: 1, name: "Bug" }`. Multi-line ("pretty"): one field per line,
// nested values indented by four blanks, each entry followed by a comma.
namespace platform::debug {

// The fixed text that stands for a secret in every debug form and logged body.
inline constexpr std::string_view k_mask = "***";

// `text` between double quotes; `"` `\` LF CR TAB as backslash escapes, other control
// characters (C1 included: U+0085 as `\u{85}`) as `\u{hex}`, everything else (other non-ASCII
// included) unchanged.
std::string quote(std::string_view text);
// A byte string for logs, `b"…"`: `"` `\` LF CR TAB as backslash escapes, printable ASCII as
// it stands, every other byte as `\xNN`.
std::string quote_bytes(std::string_view bytes);

class Writer;

// Customisation point: specialise `Debug<T>` with `static void write(Writer&, const T&)`, or
// give the type a member `void write_debug(Writer&) const`.
template <class T> struct Debug;

template <class T>
concept HasWriteDebug = requires(const T& value, Writer& w) {
  value.write_debug(w);
};

template <class T> void write(Writer& w, const T& value);

// Builds one debug form. Structures opened on it write their entries through `write`, so a
// nested value in pretty mode is indented as a whole.
class Writer {
public:
  explicit Writer(bool pretty = false) : m_pretty(pretty) {}

  bool pretty() const { return m_pretty; }
  // Appends text as it stands (a number, a variant name, a mask).
  void raw(std::string_view text) { m_out.append(text); }
  std::string take() { return std::move(m_out); }

  class Record;
  class Tuple;
  class List;
  class Map;

  // `Name { a: 1, b: 2 }`; a record without fields prints as `Name`.
  Record record(std::string_view name);
  // `Name(a, b)`: tuple-like variants such as `Some(…)` or `HttpErrorResponse(404)`.
  Tuple tuple(std::string_view name);
  // `[a, b]`
  List list();
  // `{k: v, …}`
  Map map();

private:
  friend class Record;
  friend class Tuple;
  friend class List;
  friend class Map;

  // Opens entry number `index` of a structure: separator, line break and indentation.
  void begin_entry(std::size_t index);
  // Closes a structure that had `count` entries, before its closing bracket.
  void end_entries(std::size_t count);

  std::string m_out;
  bool m_pretty;
  int m_depth = 0;
};

class Writer::Record {
public:
  template <class T> Record& field(std::string_view name, const T& value) {
    open_field(name);
    write(m_w, value);
    return *this;
  }
  // A field whose value is a secret: its name and the mask, never the value.
  Record& masked_field(std::string_view name);
  void finish();

private:
  friend class Writer;
  explicit Record(Writer& w) : m_w(w) {}
  void open_field(std::string_view name);
  Writer& m_w;
  std::size_t m_count = 0;
};

class Writer::Tuple {
public:
  template <class T> Tuple& field(const T& value) {
    open_field();
    write(m_w, value);
    return *this;
  }
  void finish();

private:
  friend class Writer;
  explicit Tuple(Writer& w) : m_w(w) {}
  void open_field();
  Writer& m_w;
  std::size_t m_count = 0;
};

class Writer::List {
public:
  template <class T> List& entry(const T& value) {
    open_entry();
    write(m_w, value);
    return *this;
  }
  void finish();

private:
  friend class Writer;
  explicit List(Writer& w) : m_w(w) {}
  void open_entry();
  Writer& m_w;
  std::size_t m_count = 0;
};

class Writer::Map {
public:
  template <class K, class V> Map& entry(const K& key, const V& value) {
    open_entry();
    write(m_w, key);
    m_w.raw(": ");
    write(m_w, value);
    return *this;
  }
  void finish();

private:
  friend class Writer;
  explicit Map(Writer& w) : m_w(w) {}
  void open_entry();
  Writer& m_w;
  std::size_t m_count = 0;
};

// Shortest text that reads back to the same double, with ".0" on whole numbers (`1.0`, `1.5`,
// `1e20`, `NaN`, `inf`).
std::string format_double(double value);

template <class T> void write(Writer& w, const T& value) {
  if constexpr (HasWriteDebug<T>) {
    value.write_debug(w);
  } else {
    Debug<T>::write(w, value);
  }
}

// The single-line debug form of `value`.
template <class T> std::string to_string(const T& value) {
  Writer w(false);
  write(w, value);
  return w.take();
}

// The multi-line debug form of `value`.
template <class T> std::string to_pretty_string(const T& value) {
  Writer w(true);
  write(w, value);
  return w.take();
}

// A text that prints without quotes, for variant names and pre-rendered forms.
struct Verbatim {
  std::string_view text;
};

// A secret value: prints as the mask whatever it holds.
struct Masked {};

template <> struct Debug<Verbatim> {
  static void write(Writer& w, const Verbatim& v) { w.raw(v.text); }
};
template <> struct Debug<Masked> {
  static void write(Writer& w, const Masked&) { w.raw(k_mask); }
};
template <> struct Debug<bool> {
  static void write(Writer& w, bool v) { w.raw(v ? "true" : "false"); }
};
template <std::integral T>
requires(!std::same_as<T, bool> && !std::same_as<T, char>) struct Debug<T> {
  static void write(Writer& w, T v) { w.raw(std::to_string(v)); }
};
template <std::floating_point T> struct Debug<T> {
  static void write(Writer& w, T v) { w.raw(format_double(static_cast<double>(v))); }
};
template <> struct Debug<std::string> {
  static void write(Writer& w, const std::string& v) { w.raw(quote(v)); }
};
template <> struct Debug<std::string_view> {
  static void write(Writer& w, std::string_view v) { w.raw(quote(v)); }
};
template <std::size_t N> struct Debug<char[N]> {
  static void write(Writer& w, const char (&v)[N]) { w.raw(quote(std::string_view(v, N - 1))); }
};
template <class T> struct Debug<std::optional<T>> {
  static void write(Writer& w, const std::optional<T>& v) {
    if (v) {
      w.tuple("Some").field(*v).finish();
    } else {
      w.raw("None");
    }
  }
};
template <class T, class A> struct Debug<std::vector<T, A>> {
  static void write(Writer& w, const std::vector<T, A>& v) {
    auto list = w.list();
    for (const auto& item : v) {
      list.entry(item);
    }
    list.finish();
  }
};
template <class K, class V, class C, class A> struct Debug<std::map<K, V, C, A>> {
  static void write(Writer& w, const std::map<K, V, C, A>& v) {
    auto map = w.map();
    for (const auto& [key, value] : v) {
      map.entry(key, value);
    }
    map.finish();
  }
};
template <class A, class B> struct Debug<std::pair<A, B>> {
  static void write(Writer& w, const std::pair<A, B>& v) {
    w.tuple("").field(v.first).field(v.second).finish();
  }
};
template <class T> struct Debug<std::shared_ptr<T>> {
  static void write(Writer& w, const std::shared_ptr<T>& v) { platform::debug::write(w, *v); }
};
template <class T> struct Debug<std::unique_ptr<T>> {
  static void write(Writer& w, const std::unique_ptr<T>& v) { platform::debug::write(w, *v); }
};

} // namespace platform::debug
