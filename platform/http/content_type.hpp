#pragma once

#include "platform/debug/debug.hpp"

#include <string>
#include <string_view>

namespace platform::http {

// The class of an answer's media type, as the API clients tell JSON, plain text and
// the rest apart.
struct ContentType {
  enum class Kind { Json, Text, Unsupported };
  Kind kind = Kind::Unsupported;
  // The media type as received; set only for `Unsupported`.
  std::string media_type;

  // Case-sensitive, on the whole value with parameters: "application…" containing "json" is
  // `Json`, "text/plain…" is `Text`, anything else `Unsupported` with a copy of the text.
  static ContentType from(std::string_view media_type);

  // `Json`, `Text` or `Unsupported("text/html")`.
  void write_debug(platform::debug::Writer& w) const;
  friend bool operator==(const ContentType&, const ContentType&) = default;
};

} // namespace platform::http
