/*
 * Escapes arbitrary bytes by splitting them into valid UTF-8 stretches and faulty ones: each round
 * of escape validates what is left, passes the valid part to append_escaped_valid, writes the
 * faulty bytes as hex and goes on behind them.
 */
#include "platform/cli/text.hpp"

#include "platform/utf8/utf8.hpp"

#include <fmt/format.h>

namespace platform::cli::text {

namespace {

// Valid UTF-8 keeps every byte below 0x80 a character of its own, so bytes can be looked at
// one by one.
void append_escaped_valid(std::string& out, std::string_view valid) {
  for (const char c : valid) {
    // Where char is signed, bytes from 0x80 up would compare as negative and be taken for control
    // characters.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      out += c;
      continue;
    }
    switch (c) {
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\t':
      out += "\\t";
      break;
    default:
      out += fmt::format("\\u{{{:x}}}", byte);
      break;
    }
  }
}

} // namespace

std::string escape(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const std::optional<utf8::Utf8Error> fault = utf8::validate(bytes);
    const std::size_t valid = fault ? fault->valid_up_to : bytes.size();
    append_escaped_valid(out, bytes.substr(0, valid));
    bytes.remove_prefix(valid);
    if (!fault) {
      break;
    }
    // Without an error_len the whole rest counts as faulty, which ends the loop.
    const std::size_t invalid = fault->error_len.value_or(bytes.size());
    for (const char c : bytes.substr(0, invalid)) {
      out += fmt::format("\\x{:02X}", static_cast<unsigned char>(c));
    }
    bytes.remove_prefix(invalid);
  }
  return out;
}

} // namespace platform::cli::text
