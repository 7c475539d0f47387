#include "platform/url/percent.hpp"

#include "platform/ascii/ascii.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform::url::percent {

namespace {} // namespace

namespace {

constexpr bool compute_in_set(unsigned char c, Set set) {
  if (c < 0x20 || c > 0x7e) {
    return true;
  }
  switch (set) {
  case Set::C0Control:
    return false;
  case Set::Fragment:
    return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
  case Set::Query:
    return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
  case Set::SpecialQuery:
    return compute_in_set(c, Set::Query) || c == '\'';
  case Set::Path:
    return compute_in_set(c, Set::Query) || c == '?' || c == '^' || c == '`' || c == '{' ||
           c == '}';
  case Set::Userinfo:
    return compute_in_set(c, Set::Path) || c == '/' || c == ':' || c == ';' || c == '=' ||
           c == '@' || (c >= '[' && c <= '^') || c == '|';
  case Set::PathSegment:
    // A special URL's parser reads "\\" as "/": it separates segments as much as "/" does.
    return compute_in_set(c, Set::Path) || c == '/' || c == '\\' || c == '%';
  }
  return true;
}

constexpr std::size_t k_sets = 7;

// One bit per set for each byte: the parser asks for every input byte.
constexpr std::array<std::uint8_t, 256> k_table = [] {
  std::array<std::uint8_t, 256> table{};
  for (unsigned c = 0; c < 256; ++c) {
    for (std::size_t s = 0; s < k_sets; ++s) {
      if (compute_in_set(static_cast<unsigned char>(c), static_cast<Set>(s))) {
        table[c] = static_cast<std::uint8_t>(table[c] | (1U << s));
      }
    }
  }
  return table;
}();

} // namespace

bool in_set(unsigned char c, Set set) {
  return ((k_table[c] >> static_cast<unsigned>(set)) & 1U) != 0;
}

void append_encoded(std::string& out, unsigned char c, Set set) {
  if (in_set(c, set)) {
    out.push_back('%');
    out.push_back(ascii::k_hex_upper[c >> 4]);
    out.push_back(ascii::k_hex_upper[c & 0x0f]);
  } else {
    out.push_back(static_cast<char>(c));
  }
}

void append_encoded(std::string& out, std::string_view text, Set set) {
  for (char c : text) {
    append_encoded(out, static_cast<unsigned char>(c), set);
  }
}

std::string decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = ascii::hex_value(text[i + 1]);
      int lo = ascii::hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

} // namespace platform::url::percent
