#pragma once

#include "platform/debug/debug.hpp"
#include "platform/json/codec.hpp"
#include "platform/json/record.hpp"

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <string_view>

// The generic JSON value (nlohmann::json): objects sorted by key in byte order, a repeated key
// keeps its last value. It is filled by our own reader, so depth and UTF-8 rules are those of
// the text form, and written by our own writer.
namespace platform::json {

// Parses a whole text into a generic value (the first step of the JSON-value form).
nlohmann::json parse(std::string_view text, const ReadOptions& options = {});

// Compact JSON text of a generic value (keys in ascending byte order).
std::string to_text(const nlohmann::json& value);
// Pretty JSON text: two blanks per level, ": " after keys.
std::string to_pretty_text(const nlohmann::json& value);

namespace detail {
nlohmann::json read_any(TextReader& r);
nlohmann::json read_any(ValueReader& r);
void write_any(Writer& w, const nlohmann::json& value);
} // namespace detail

// Any JSON value, kept as it was read.
template <> struct Codec<nlohmann::json> {
  static nlohmann::json read(TextReader& r) { return detail::read_any(r); }
  static nlohmann::json read(ValueReader& r) { return detail::read_any(r); }
  static void write(Writer& w, const nlohmann::json& value) { detail::write_any(w, value); }
};

// A rest member kept as one generic object.
template <> struct RestOps<nlohmann::json> {
  template <class R> static void insert(nlohmann::json& rest, std::string key, R& r) {
    if (!rest.is_object()) {
      rest = nlohmann::json::object();
    }
    rest[std::move(key)] = Codec<nlohmann::json>::read(r);
  }
  static void write_members(Writer& w, const nlohmann::json& rest) {
    if (!rest.is_object()) {
      return;
    }
    for (const auto& [key, value] : rest.items()) {
      w.key(key);
      detail::write_any(w, value);
    }
  }
};

// A rest member kept as a sorted map of generic values.
template <class C, class A> struct RestOps<std::map<std::string, nlohmann::json, C, A>> {
  template <class R>
  static void insert(std::map<std::string, nlohmann::json, C, A>& rest, std::string key, R& r) {
    rest.insert_or_assign(std::move(key), Codec<nlohmann::json>::read(r));
  }
  static void write_members(Writer& w, const std::map<std::string, nlohmann::json, C, A>& rest) {
    for (const auto& [key, value] : rest) {
      w.key(key);
      detail::write_any(w, value);
    }
  }
};

} // namespace platform::json

namespace platform::debug {
// A generic value shows as its compact JSON text.
template <> struct Debug<nlohmann::json> {
  static void write(Writer& w, const nlohmann::json& value);
};
} // namespace platform::debug
