#include "platform/url/parser.hpp"
#include "platform/utf8/utf8.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace platform::url {

bool is_special_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
         scheme == "ftp" || scheme == "file";
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") {
    return 80;
  }
  if (scheme == "https" || scheme == "wss") {
    return 443;
  }
  if (scheme == "ftp") {
    return 21;
  }
  return std::nullopt;
}

std::string preprocess(std::string_view text, bool trim) {
  if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
    throw ParseError(ParseError::Kind::Overflow);
  }
  if (trim) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) {
      text.remove_prefix(1);
    }
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) {
      text.remove_suffix(1);
    }
  }
  // Input bytes are decoded first (each invalid sequence becomes U+FFFD), then ASCII tab and
  // newline characters are dropped anywhere.
  std::string out = utf8::to_lossy(text);
  std::erase_if(out, [](char c) { return c == '\t' || c == '\n' || c == '\r'; });
  return out;
}

} // namespace platform::url
