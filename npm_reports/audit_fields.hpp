#pragma once

#include "platform/json/json.hpp"
#include "platform/time/time.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Field readers of the format-1 audit report and the record through which an action points at
// the advisories it resolves.
namespace npm_reports::audit {

namespace json = platform::json;

// A module path: the names of "a>b>c", split at every ">" and never empty ("" is one empty name).
using ModulePath = std::vector<std::string>;

// Splits a module path text at every ">"; names are kept exactly, empty ones included.
ModulePath split_module_path(std::string_view text);
// The names joined by ">", without blanks: the text that `split_module_path` reads.
std::string join_module_path(const ModulePath& path);

// A JSON string parsed as an RFC 3339 date-time with its own offset; the date library's
// message becomes the reader's error.
platform::time::DateTime deserialize_rfc3339(json::TextReader& r);
platform::time::DateTime deserialize_rfc3339(json::ValueReader& r);
// null gives none; otherwise as `deserialize_rfc3339`.
std::optional<platform::time::DateTime> deserialize_optional_rfc3339(json::TextReader& r);
std::optional<platform::time::DateTime> deserialize_optional_rfc3339(json::ValueReader& r);
// One JSON string split by `split_module_path`.
ModulePath deserialize_module_path(json::TextReader& r);
ModulePath deserialize_module_path(json::ValueReader& r);
// A JSON array of strings, each split by `split_module_path`, in array order.
std::vector<ModulePath> deserialize_module_path_vec(json::TextReader& r);
std::vector<ModulePath> deserialize_module_path_vec(json::ValueReader& r);

// Row readers (`json::field(...).with<...>()`) over the functions above; they write the JSON
// form back as it was read.
struct Rfc3339 {
  template <class R> static void read(R& r, platform::time::DateTime& out) {
    out = deserialize_rfc3339(r);
  }
  static void write(json::Writer& w, const platform::time::DateTime& value);
};
struct OptionalRfc3339 {
  template <class R> static void read(R& r, std::optional<platform::time::DateTime>& out) {
    out = deserialize_optional_rfc3339(r);
  }
  static void write(json::Writer& w, const std::optional<platform::time::DateTime>& value);
};
struct ModulePathText {
  template <class R> static void read(R& r, ModulePath& out) { out = deserialize_module_path(r); }
  static void write(json::Writer& w, const ModulePath& value);
};
struct ModulePathTexts {
  template <class R> static void read(R& r, std::vector<ModulePath>& out) {
    out = deserialize_module_path_vec(r);
  }
  static void write(json::Writer& w, const std::vector<ModulePath>& value);
};

// One advisory finding that an action resolves.
struct Resolves {
  // The advisory, looked up in the report's advisories by its decimal text.
  std::uint64_t id = 0;
  ModulePath path;
  bool dev = false;
  bool optional = false;
  bool bundled = false;
  static constexpr auto json_record() {
    using T = Resolves;
    return json::record("Resolves",
                        json::field("id", &T::id),
                        json::field("path", &T::path).with<ModulePathText>(),
                        json::field("dev", &T::dev),
                        json::field("optional", &T::optional),
                        json::field("bundled", &T::bundled));
  }
};

// The "resolves" list of an action. Its records are read from an action held whole, so an
// over-long array form counts its elements ("invalid length 6, expected 5 elements in
// sequence") instead of stopping at the first surplus one.
struct ResolvesList {
  static void read(json::TextReader& r, std::vector<Resolves>& out);
  static void read(json::ValueReader& r, std::vector<Resolves>& out);
};

} // namespace npm_reports::audit
