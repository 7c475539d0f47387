#pragma once

#include "platform/error/error.hpp"

#include <optional>
#include <string>
#include <string_view>

// Decoding of received text bodies into UTF-8 by the charset their media type names.
namespace platform::charset {

// A charset label that no converter knows (or that is empty or carries converter options).
class UnknownCharset : public platform::Error {
public:
  explicit UnknownCharset(std::string label) : m_label(std::move(label)) {}

  const std::string& label() const { return m_label; }
  // "unknown charset `latin-99`".
  std::string display() const override;
  // `UnknownCharset("latin-99")`.
  void write_debug(debug::Writer& w) const override;

private:
  std::string m_label;
};

// What a body decode does with a charset label it does not know.
enum class OnUnknown {
  Fail,   // throw `UnknownCharset`
  AsUtf8, // decode as UTF-8
};

// The charset parameter of a Content-Type value, unquoted and trimmed; absent when the value is
// absent, is not a media type, or names no charset.
std::optional<std::string> charset_of(std::optional<std::string_view> content_type);

// `bytes` in the charset `label` (any alias the converters know, in any letter case) as UTF-8.
// Malformed or unmappable input becomes U+FFFD; a byte-order mark is not interpreted and stays
// in the text as U+FEFF. Throws `UnknownCharset` for a label that no converter knows.
std::string to_utf8(std::string_view bytes, std::string_view label);

// A body decoded by the charset its Content-Type names, UTF-8 when it names none; an unknown
// label throws or falls back to UTF-8 as `on_unknown` says.
std::string decode_body(std::string_view body, std::optional<std::string_view> content_type,
                        OnUnknown on_unknown);

} // namespace platform::charset
