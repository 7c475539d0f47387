#pragma once

#include "platform/json/codec.hpp"
#include "platform/json/enumeration.hpp"
#include "platform/json/error.hpp"
#include "platform/json/options.hpp"
#include "platform/json/record.hpp"
#include "platform/json/untagged.hpp"
#include "platform/json/writer.hpp"

#include <string>
#include <string_view>

// Entry points: read a typed value from JSON text (the text form) or from a generic value
// (the JSON-value form), and write one as JSON text.
namespace platform::json {

// Reads one `T` from the whole text; throws `Error` with line and column.
template <class T> T read_text(std::string_view text, const ReadOptions& options = {}) {
  TextReader r(text, options);
  try {
    T value = Codec<T>::read(r);
    r.finish();
    return value;
  } catch (Error& e) {
    r.locate(e);
    if (options.track_path) {
      e.mark_path_tracked();
    }
    throw;
  }
}

// Reads one `T` from a generic value; errors carry no position.
template <class T> T read_value(const nlohmann::json& value, const ReadOptions& options = {}) {
  ValueReader r(value, options);
  try {
    return Codec<T>::read(r);
  } catch (Error& e) {
    if (options.track_path) {
      e.mark_path_tracked();
    }
    throw;
  }
}

// Compact JSON text: records in declaration order, absent optional fields left out.
template <class T> std::string write_text(const T& value) {
  Writer w(false);
  Codec<T>::write(w, value);
  return w.take();
}

// Pretty JSON text: one member per line, two blanks per level.
template <class T> std::string write_pretty(const T& value) {
  Writer w(true);
  Codec<T>::write(w, value);
  return w.take();
}

} // namespace platform::json
