/*
 * Decodes byte strings one UTF-8 sequence at a time through a single step, sequence_at, that
 * validate and to_lossy call in a loop. The first stops at the first fault and reports its place;
 * the second writes a replacement character and goes on. The step keeps no state, so its callers
 * advance by the returned length. whitespace_at stands apart and compares raw bytes without
 * validating them.
 */
#include "platform/utf8/utf8.hpp"

#include <fmt/format.h>

namespace platform::utf8 {
namespace {

// Length of the well-formed sequence at `i`, or 0 with `bad` set to the length of the maximal
// subpart that must be replaced (0 when the text ends inside a valid prefix).
std::size_t sequence_at(std::string_view s, std::size_t i, std::size_t& bad) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    return 1;
  }
  std::size_t need = 0;
  unsigned char lo = 0x80;
  unsigned char hi = 0xbf;
  // C0 and C1 are left out because they could only start overlong forms of ASCII.
  if (b0 >= 0xc2 && b0 <= 0xdf) {
    need = 1;
  } else if (b0 >= 0xe0 && b0 <= 0xef) {
    need = 2;
    // Only the second byte has a narrower range: after E0 a lower one would be overlong, after ED
    // a higher one a surrogate.
    lo = b0 == 0xe0 ? 0xa0 : 0x80;
    hi = b0 == 0xed ? 0x9f : 0xbf;
  } else if (b0 >= 0xf0 && b0 <= 0xf4) {
    need = 3;
    lo = b0 == 0xf0 ? 0x90 : 0x80;
    hi = b0 == 0xf4 ? 0x8f : 0xbf;
  } else {
    bad = 1;
    return 0;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    // Testing the end before reading keeps the index in range; E2 9C at the end leaves `bad` at 0.
    if (i + k >= s.size()) {
      bad = 0;
      return 0;
    }
    unsigned char b = byte(i + k);
    unsigned char min = k == 1 ? lo : 0x80;
    unsigned char max = k == 1 ? hi : 0xbf;
    if (b < min || b > max) {
      // The failing byte is not counted, so it can start the next sequence: E2 9C 'y' fails at k =
      // 2 and leaves 'y' to be read.
      bad = k;
      return 0;
    }
  }
  return need + 1;
}

} // namespace

std::string Utf8Error::display() const {
  if (error_len) {
    return fmt::format("invalid utf-8 sequence of {} bytes from index {}", *error_len, valid_up_to);
  }
  return fmt::format("incomplete utf-8 byte sequence from index {}", valid_up_to);
}

void DecodeError::write_debug(platform::debug::Writer& w) const {
  w.record("Utf8Error")
      .field("valid_up_to", m_fault.valid_up_to)
      .field("error_len", m_fault.error_len)
      .finish();
}

std::optional<Utf8Error> validate(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t bad = 0;
    std::size_t n = sequence_at(bytes, i, bad);
    if (n == 0) {
      Utf8Error e{i, std::nullopt};
      if (bad > 0) {
        e.error_len = bad;
      }
      return e;
    }
    i += n;
  }
  return std::nullopt;
}

std::string to_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t bad = 0;
    std::size_t n = sequence_at(bytes, i, bad);
    if (n > 0) {
      out.append(bytes.substr(i, n));
      i += n;
    } else {
      out.append("\xEF\xBF\xBD");
      // A cut-off tail gives `bad` 0, so the whole rest is consumed; adding 0 would loop forever.
      i += bad > 0 ? bad : bytes.size() - i;
    }
  }
  return out;
}

std::size_t whitespace_at(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0U;
  };
  const unsigned b0 = byte(pos);
  if (b0 == ' ' || (b0 >= 0x09 && b0 <= 0x0D)) {
    return 1;
  }
  const unsigned b1 = byte(pos + 1);
  if (b0 == 0xC2 && (b1 == 0x85 || b1 == 0xA0)) {
    return 2;
  }
  const unsigned b2 = byte(pos + 2);
  if (b0 == 0xE1 && b1 == 0x9A && b2 == 0x80) {
    return 3; // U+1680
  }
  if (b0 == 0xE2 && b1 == 0x80 &&
      ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF)) {
    return 3; // U+2000..U+200A, U+2028, U+2029, U+202F
  }
  if (b0 == 0xE2 && b1 == 0x81 && b2 == 0x9F) {
    return 3; // U+205F
  }
  if (b0 == 0xE3 && b1 == 0x80 && b2 == 0x80) {
    return 3; // U+3000
  }
  return 0;
}

} // namespace platform::utf8
