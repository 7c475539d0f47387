#pragma once

#include <string>
#include <string_view>

// ASCII character classes and hex digits. Bytes beyond ASCII belong to no class, whatever
// the locale says, so text from outside is classified the same everywhere.
namespace platform::ascii {

inline constexpr std::string_view k_hex_lower = "0123456789abcdef";
inline constexpr std::string_view k_hex_upper = "0123456789ABCDEF";

constexpr bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
constexpr bool is_lower(char c) {
  return c >= 'a' && c <= 'z';
}
constexpr bool is_upper(char c) {
  return c >= 'A' && c <= 'Z';
}
constexpr bool is_alpha(char c) {
  return is_lower(c) || is_upper(c);
}
constexpr bool is_alnum(char c) {
  return is_alpha(c) || is_digit(c);
}
// The 32 printable characters that are neither letters, digits nor blank.
constexpr bool is_punct(char c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
         (c >= '{' && c <= '~');
}

// The value of a hex digit of either case, or -1 for any other character.
constexpr int hex_value(char c) {
  if (is_digit(c)) {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}
constexpr bool is_hex_digit(char c) {
  return hex_value(c) >= 0;
}

constexpr char to_lower(char c) {
  return is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char to_upper(char c) {
  return is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}
// `text` with its ASCII capitals made small; other bytes unchanged.
std::string to_lower(std::string_view text);
// Equal but for the case of ASCII letters.
bool equals_ignore_case(std::string_view a, std::string_view b);

} // namespace platform::ascii
