#pragma once

#include "platform/json/error.hpp"
#include "platform/json/options.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::json {

// The kind of the next value, told by its first byte.
enum class Token { Null, Boolean, Number, String, Array, Object };

// A JSON number as written: whole numbers that fit 64 bits stay integers, anything else
// (fraction, exponent, too large) is floating point.
struct Number {
  enum class Kind { Unsigned, Signed, Float };
  Kind kind = Kind::Unsigned;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double f = 0;

  double as_double() const;
  // "integer `5`", "integer `-1`" or "floating point `1.5`": the found value in error texts.
  std::string describe() const;
};

// The found value in error texts: `string "x"`.
std::string describe_string(std::string_view text);

// Pull reader over one contiguous JSON text. Every reading call consumes one token and throws
// `Error` at the first fault, with the line and column where reading stood. Keys and strings
// come back as views into the text, or into one scratch buffer when they hold escapes; a view
// is valid until the next call. Skipping never recurses.
class TextReader {
public:
  // A value held by position so that it can be read again (flattened and untagged readings).
  struct Held {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t depth = 0;
  };

  TextReader(std::string_view text, const ReadOptions& options);

  const ReadOptions& options() const { return *m_options; }
  bool tracks_path() const { return m_track_path; }

  // Skips whitespace and tells the next value's kind; fails at the end of input or at a byte
  // that cannot begin a value.
  Token peek();
  void read_null();
  bool read_bool();
  Number read_number();
  std::string_view read_string();

  // Arrays: `begin_array` consumes "[", then `first_element` / `next_element` tell whether an
  // element follows (the closing "]" is consumed when they return false).
  void begin_array();
  bool first_element();
  bool next_element();
  // Objects: `begin_object` consumes "{", then `first_key` / `next_key` return the next key with
  // its ":" consumed, or nothing at the closing "}".
  void begin_object();
  std::optional<std::string_view> first_key();
  std::optional<std::string_view> next_key();
  // After the one key of an enumeration's object form and its value: the closing "}".
  void end_single_key_object();
  // A shortcut for `first_key` / `next_key` when the next key can be guessed: if the text goes
  // on with exactly `member` (`"key":` for the first key, `,"key":` after a member, with a key
  // that holds no escape), consumes it as they would and returns true; otherwise reads nothing.
  bool take_member(std::string_view member);

  // Consumes one well-formed value of any kind without keeping it.
  void skip_value();
  // Consumes one value like `skip_value` (counting its depth) and remembers where it stands.
  Held hold();
  // A reader over a held value, with the same options; it does not track the path.
  TextReader reread(const Held& held) const;
  // At the end of the top value: only whitespace may follow, unless trailing text is allowed.
  void finish();

  // Data error at the current position.
  [[noreturn]] void fail(std::string message) const;
  // Data error at the end of the key just read ("duplicate field").
  [[noreturn]] void fail_at_key(std::string message) const;
  // "invalid type: {found}, expected {expected}" describing (and consuming) the next value.
  [[noreturn]] void fail_invalid_type(std::string_view expected);
  // "invalid value: {found}, expected {expected}" for a value already consumed.
  [[noreturn]] void fail_invalid_value(std::string_view found, std::string_view expected) const;
  // A record or tuple array with more than `expected` elements, standing at the surplus one.
  [[noreturn]] void fail_surplus_elements(std::size_t expected) const;
  // "expected value" at the next byte.
  [[noreturn]] void fail_expected_value() const;
  // Moves an error raised while reading held values to where this reader stands.
  void relocate(Error& error) const;
  // Gives an error leaving the reader the line and column of the offset it recorded.
  void locate(Error& error) const;
  Position position() const { return position_of(m_pos); }
  // Bytes read so far and bytes left, counted in the whole text: for sizing what is read.
  std::size_t offset() const { return m_pos; }
  std::size_t remaining() const { return m_end - m_pos; }
  // Typed lists and maps open around the current value, counted by their codecs: only a list
  // with none around it sizes itself from what the text has left.
  std::size_t open_collections() const { return m_open_collections; }
  void enter_collection() { ++m_open_collections; }
  void leave_collection() { --m_open_collections; }

private:
  TextReader(const TextReader& parent, const Held& held);

  void skip_whitespace() {
    while (m_pos < m_end) {
      char c = m_data[m_pos];
      if (c != ' ' && c != '\n' && c != '\r' && c != '\t') {
        return;
      }
      ++m_pos;
    }
  }
  void enter_level();
  Token peek_slow();
  std::string_view read_key();
  std::string_view read_string_slow(std::size_t start);
  Number read_number_slow(std::size_t start);
  Number read_float(std::size_t start);
  // Moves past the digits before a number's fraction, failing as reading a number does.
  void scan_integer_part();
  // Moves past the digits, fraction and exponent of a number that begins at `start`.
  void scan_float(std::size_t start);
  void skip_number();
  template <bool Track> void skip();
  // Skips while tracking the path inside the value: an error gets the steps within it.
  void skip_tracked();
  void expect_colon();
  void expect_word(std::string_view word);

  Position position_of(std::size_t offset) const;
  [[noreturn]] void fail_at(std::size_t offset, Error::Category category,
                            std::string message) const;
  // At the byte about to be read (it counts as read).
  [[noreturn]] void fail_peek(Error::Category category, std::string message) const;
  [[noreturn]] void fail_eof(std::string message) const;

  const char* m_data;
  // Positions count from the start of the whole text, also in a reader over a held value.
  std::size_t m_full_size;
  std::size_t m_pos = 0;
  std::size_t m_end;
  std::size_t m_depth = 0;
  std::size_t m_key_end = 0;
  std::size_t m_open_collections = 0;
  const ReadOptions* m_options;
  bool m_track_path;
  std::string m_scratch;
  std::string m_skip_stack;
  std::vector<std::size_t> m_hold_steps;
  bool m_hold_in_value = false;
};

namespace detail {
// Whether `n` bytes at `a` and `b` are equal: short runs in a few overlapping words, no call.
inline bool same_bytes(const char* a, const char* b, std::size_t n) {
  std::uint64_t x = 0;
  std::uint64_t y = 0;
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8) {
      std::memcpy(&x, a + i, 8);
      std::memcpy(&y, b + i, 8);
      if (x != y) {
        return false;
      }
    }
    std::memcpy(&x, a + n - 8, 8);
    std::memcpy(&y, b + n - 8, 8);
    return x == y;
  }
  if (n >= 4) {
    std::uint32_t p = 0;
    std::uint32_t q = 0;
    std::uint32_t r = 0;
    std::uint32_t t = 0;
    std::memcpy(&p, a, 4);
    std::memcpy(&q, b, 4);
    std::memcpy(&r, a + n - 4, 4);
    std::memcpy(&t, b + n - 4, 4);
    return p == q && r == t;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) {
      return false;
    }
  }
  return true;
}

// Asks the kernel to back the whole pages of a large block that is about to be filled with
// huge pages where it can: a list of tens of megabytes then costs a few page faults instead of
// thousands. Smaller blocks, and systems without the facility, are left as they are.
void prefer_huge_pages(const void* block, std::size_t size);

// Bytes that stand for themselves inside a string: printable ASCII but `"` and `\`.
extern const std::array<bool, 256> k_plain_string_byte;

// The token that a value's first byte begins, as a `Token`, or `k_no_token` (whitespace and
// bytes that begin no value).
inline constexpr std::uint8_t k_no_token = 0xFF;
extern const std::array<std::uint8_t, 256> k_token_of;

// The end of the run of plain string bytes that starts at `pos`: sixteen bytes at a time where
// the machine can, so that long strings and skipped values cost little per byte.
inline std::size_t plain_run_end(const char* data, std::size_t pos, std::size_t end) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i space = _mm_set1_epi8(0x20);
  while (end - pos >= 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
    // Signed compare: below 0x20 catches control bytes and every byte from 0x80 up.
    __m128i special =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                     _mm_cmplt_epi8(v, space));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(special));
    if (mask != 0) {
      return pos + static_cast<std::size_t>(__builtin_ctz(mask));
    }
    pos += 16;
  }
#endif
  while (pos < end && k_plain_string_byte[static_cast<unsigned char>(data[pos])]) {
    ++pos;
  }
  return pos;
}
} // namespace detail

inline bool TextReader::take_member(std::string_view member) {
  std::size_t n = member.size();
  if (m_end - m_pos < n || !detail::same_bytes(m_data + m_pos, member.data(), n)) {
    return false;
  }
  m_pos += n;
  m_key_end = m_pos - 1;
  return true;
}

inline Token TextReader::peek() {
  // Compact text has no whitespace between tokens: one table look-up tells the kind.
  if (m_pos < m_end) {
    std::uint8_t t = detail::k_token_of[static_cast<unsigned char>(m_data[m_pos])];
    if (t != detail::k_no_token) {
      return static_cast<Token>(t);
    }
  }
  return peek_slow();
}

inline std::string_view TextReader::read_string() {
  // Standing on the opening quote.
  std::size_t start = ++m_pos;
  m_pos = detail::plain_run_end(m_data, m_pos, m_end);
  if (m_pos < m_end && m_data[m_pos] == '"') {
    return {m_data + start, m_pos++ - start};
  }
  return read_string_slow(start);
}

inline Number TextReader::read_number() {
  std::size_t start = m_pos;
  bool negative = false;
  if (m_data[m_pos] == '-') {
    negative = true;
    ++m_pos;
  }
  if (m_pos >= m_end || m_data[m_pos] < '0' || m_data[m_pos] > '9') {
    return read_number_slow(start);
  }
  std::uint64_t value = 0;
  if (m_data[m_pos] == '0') {
    // A lone zero; a digit after it is the slow path's error.
    ++m_pos;
  } else {
    // At most 19 digits: they fit 64 bits; a 20th is the slow path's.
    const std::size_t stop = m_end - m_pos > 19 ? m_pos + 19 : m_end;
    while (m_pos < stop) {
      auto digit = static_cast<unsigned char>(m_data[m_pos] - '0');
      if (digit > 9) {
        break;
      }
      value = value * 10 + digit;
      ++m_pos;
    }
  }
  if (m_pos < m_end) {
    char c = m_data[m_pos];
    if ((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E') {
      return read_number_slow(start);
    }
  }
  Number n;
  if (!negative) {
    n.kind = Number::Kind::Unsigned;
    n.u = value;
  } else {
    constexpr std::uint64_t k_min_magnitude = std::uint64_t{1} << 63;
    if (value > k_min_magnitude) {
      return read_number_slow(start);
    }
    n.kind = Number::Kind::Signed;
    n.i = value == k_min_magnitude ? INT64_MIN : -static_cast<std::int64_t>(value);
  }
  return n;
}

inline void TextReader::begin_array() {
  enter_level();
  ++m_pos;
}

inline void TextReader::begin_object() {
  enter_level();
  ++m_pos;
}

inline bool TextReader::first_element() {
  skip_whitespace();
  if (m_pos < m_end && m_data[m_pos] == ']') {
    ++m_pos;
    --m_depth;
    return false;
  }
  if (m_pos >= m_end) {
    fail_eof("EOF while parsing a list");
  }
  return true;
}

inline bool TextReader::next_element() {
  skip_whitespace();
  if (m_pos < m_end) {
    char c = m_data[m_pos];
    if (c == ',') {
      ++m_pos;
      skip_whitespace();
      if (m_pos < m_end && m_data[m_pos] == ']') {
        fail_peek(Error::Category::Syntax, "trailing comma");
      }
      return true;
    }
    if (c == ']') {
      ++m_pos;
      --m_depth;
      return false;
    }
    fail_peek(Error::Category::Syntax, "expected `,` or `]`");
  }
  fail_eof("EOF while parsing a list");
}

inline void TextReader::expect_colon() {
  skip_whitespace();
  if (m_pos >= m_end) {
    fail_eof("EOF while parsing an object");
  }
  if (m_data[m_pos] != ':') {
    fail_peek(Error::Category::Syntax, "expected `:`");
  }
  ++m_pos;
}

inline std::string_view TextReader::read_key() {
  std::string_view key = read_string();
  m_key_end = m_pos;
  expect_colon();
  return key;
}

inline std::optional<std::string_view> TextReader::first_key() {
  skip_whitespace();
  if (m_pos >= m_end) {
    fail_eof("EOF while parsing an object");
  }
  char c = m_data[m_pos];
  if (c == '}') {
    ++m_pos;
    --m_depth;
    return std::nullopt;
  }
  if (c != '"') {
    fail_peek(Error::Category::Syntax, "key must be a string");
  }
  return read_key();
}

inline std::optional<std::string_view> TextReader::next_key() {
  skip_whitespace();
  if (m_pos >= m_end) {
    fail_eof("EOF while parsing an object");
  }
  char c = m_data[m_pos];
  if (c == '}') {
    ++m_pos;
    --m_depth;
    return std::nullopt;
  }
  if (c != ',') {
    fail_peek(Error::Category::Syntax, "expected `,` or `}`");
  }
  ++m_pos;
  skip_whitespace();
  if (m_pos >= m_end) {
    fail_eof("EOF while parsing a value");
  }
  c = m_data[m_pos];
  if (c == '}') {
    fail_peek(Error::Category::Syntax, "trailing comma");
  }
  if (c != '"') {
    fail_peek(Error::Category::Syntax, "key must be a string");
  }
  return read_key();
}

} // namespace platform::json
