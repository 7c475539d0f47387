/*
 * Converts UUID text to 16 bytes and back. Uuid::parse chooses a form by length, strips braces or
 * the URN prefix, and passes on how many characters it removed, so fault positions refer to the
 * text as given. Hyphenated text first goes through a quick pass that only accepts or declines;
 * after a decline, a slower scan finds which fault to throw as a UuidError.
 */
#include "platform/uuid/uuid.hpp"

#include <fmt/format.h>

#include <optional>

namespace platform::uuid {

namespace {

constexpr std::string_view k_urn_prefix = "urn:uuid:";
constexpr std::array<std::size_t, 5> k_group_lengths = {8, 4, 4, 4, 12};

// Digit values by byte, -1 for bytes that are no hex digit: UUIDs stand in every record.
constexpr std::array<std::int8_t, 256> k_digit_value = [] {
  std::array<std::int8_t, 256> table{};
  for (auto& v : table) {
    v = -1;
  }
  for (std::size_t i = 0; i < 10; ++i) {
    table['0' + i] = static_cast<std::int8_t>(i);
  }
  for (std::size_t i = 0; i < 6; ++i) {
    table['a' + i] = static_cast<std::int8_t>(10 + i);
    table['A' + i] = static_cast<std::int8_t>(10 + i);
  }
  return table;
}();

int hex_value(char c) {
  // Where char is signed, a byte above 0x7F would be a negative index without the cast.
  return k_digit_value[static_cast<unsigned char>(c)];
}

// The character as the fault text shows it; bytes beyond ASCII as an escape.
std::string shown(char c) {
  auto byte = static_cast<unsigned char>(c);
  if (byte < 0x20 || byte >= 0x7f) {
    return fmt::format("\\x{:02x}", byte);
  }
  return std::string(1, c);
}

// `offset` counts the characters of the original text before `digits` (for fault positions).
Uuid parse_simple(std::string_view digits, std::size_t offset) {
  std::array<std::uint8_t, 16> bytes{};
  for (std::size_t i = 0; i < 32; ++i) {
    int v = hex_value(digits[i]);
    if (v < 0) {
      // Positions count from 1: a bad character at index 2 with offset 0 is reported at 3, and
      // inside braces (offset 1) at 4.
      throw UuidError(
          fmt::format("invalid character: found `{}` at {}", shown(digits[i]), offset + i + 1));
    }
    // Two digits fill one byte, high one first: "a3" gives 10, then 10 * 16 + 3 = 163.
    bytes[i / 2] = static_cast<std::uint8_t>(bytes[i / 2] * 16 + v);
  }
  return Uuid(bytes);
}

// The well-formed 8-4-4-4-12 form without any copy; absent when anything is off.
std::optional<Uuid> parse_hyphenated_fast(std::string_view text) {
  // The size test must stay first, since the fixed indexes here and in the loop rely on 36
  // characters.
  if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' ||
      text[23] != '-') {
    return std::nullopt;
  }
  // Where each byte's two digits start; the loop has no branch but its end.
  constexpr std::array<std::uint8_t, 16> k_at = {
      0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
  std::array<std::uint8_t, 16> bytes{};
  int bad = 0;
  for (std::size_t b = 0; b < 16; ++b) {
    int high = hex_value(text[k_at[b]]);
    int low = hex_value(text[k_at[b] + 1U]);
    // An invalid digit is -1, which has all bits set, so one is enough to keep `bad` negative
    // through every later OR. The byte built from it is meaningless, but the result is dropped
    // after the loop.
    bad |= high | low;
    bytes[b] = static_cast<std::uint8_t>((high << 4) | low);
  }
  if (bad < 0) {
    return std::nullopt;
  }
  return Uuid(bytes);
}

Uuid parse_hyphenated(std::string_view text, std::size_t offset) {
  if (auto fast = parse_hyphenated_fast(text)) {
    return *fast;
  }
  // Find the fault to report it.
  std::string digits;
  // Starts at 1 because a text with n hyphens has n + 1 groups, some possibly empty.
  std::size_t groups = 1;
  std::array<std::size_t, 5> lengths{};
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '-') {
      ++groups;
      continue;
    }
    // A bad character throws during the scan, so it takes precedence over a wrong group count or
    // length.
    if (hex_value(c) < 0) {
      throw UuidError(fmt::format("invalid character: found `{}` at {}", shown(c), offset + i + 1));
    }
    // Digits past the fifth group have no slot in `lengths`; the group count check below rejects
    // such texts.
    if (groups <= lengths.size()) {
      ++lengths[groups - 1];
    }
    digits.push_back(c);
  }
  if (groups != 5) {
    throw UuidError(fmt::format("invalid group count: expected 5, found {}", groups));
  }
  for (std::size_t g = 0; g < 5; ++g) {
    if (lengths[g] != k_group_lengths[g]) {
      // Groups are numbered from 0 here: "12345678-123-..." with five groups reports group 1,
      // expected 4, found 3.
      throw UuidError(fmt::format("invalid group length in group {}: expected {}, found {}",
                                  g,
                                  k_group_lengths[g],
                                  lengths[g]));
    }
  }
  return parse_simple(digits, offset);
}

} // namespace

void UuidError::write_debug(platform::debug::Writer& w) const {
  w.tuple("UuidError").field(m_reason).finish();
}

Uuid Uuid::parse(std::string_view text) {
  switch (text.size()) {
  case 32:
    // A text of this length is read as plain digits even if it has hyphens, so a hyphen is
    // reported as an invalid character.
    return parse_simple(text, 0);
  case 36:
    return parse_hyphenated(text, 0);
  case 38:
    if (text.front() == '{' && text.back() == '}') {
      return parse_hyphenated(text.substr(1, 36), 1);
    }
    break;
  case 45:
    if (text.starts_with(k_urn_prefix)) {
      return parse_hyphenated(text.substr(k_urn_prefix.size()), k_urn_prefix.size());
    }
    break;
  default:
    break;
  }
  // Texts of 38 or 45 characters without the matching wrapper also arrive here.
  if (text.find('-') != std::string_view::npos) {
    // A hyphenated text of the wrong length: tell which group is off.
    std::string_view body = text;
    std::size_t offset = 0;
    if (body.starts_with(k_urn_prefix)) {
      body.remove_prefix(k_urn_prefix.size());
      offset = k_urn_prefix.size();
    } else if (body.size() >= 2 && body.front() == '{' && body.back() == '}') {
      body = body.substr(1, body.size() - 2);
      offset = 1;
    }
    return parse_hyphenated(body, offset);
  }
  throw UuidError(
      fmt::format("invalid length: expected length 32 for simple format, found {}", text.size()));
}

std::string Uuid::to_string() const {
  std::string out;
  out.reserve(36);
  constexpr std::string_view k_hex = "0123456789abcdef";
  for (std::size_t i = 0; i < 16; ++i) {
    // Hyphens go before bytes 4, 6, 8 and 10, which makes 32 digits plus 4 hyphens, the 36
    // characters reserved.
    if (i == 4 || i == 6 || i == 8 || i == 10) {
      out.push_back('-');
    }
    out.push_back(k_hex[m_bytes[i] >> 4]);
    out.push_back(k_hex[m_bytes[i] & 0x0f]);
  }
  return out;
}

void Uuid::write_debug(platform::debug::Writer& w) const {
  w.raw(to_string());
}

} // namespace platform::uuid
