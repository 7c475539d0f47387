/*
 * Reads JSON values out of a text held in memory, moving the shared cursor `m_pos` towards
 * `m_end`. A caller peeks to learn the kind of the next value from its first byte, then calls the
 * matching read, which expects to stand on that byte. A value can also be skipped, or held: its
 * syntax is checked now and its byte range is read later through a second reader over the same
 * text. Failures are thrown as `Error` with a byte offset alone; `locate` turns that offset into
 * line and column afterwards.
 */
#include "platform/json/text_reader.hpp"

#include "platform/ascii/ascii.hpp"
#include "platform/debug/debug.hpp"

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace platform::json {

namespace detail {

namespace {
// Marks the bytes a string may hold as they stand: 0x20 to 0x7F without the quote and the
// backslash. The others are those `read_string_slow` decides on singly: the closing quote,
// escapes, control characters, and bytes from 0x80 on, which need the UTF-8 check.
constexpr std::array<bool, 256> make_plain_table() {
  std::array<bool, 256> table{};
  for (std::size_t i = 0x20; i < 0x80; ++i) {
    table[i] = true;
  }
  table['"'] = false;
  table['\\'] = false;
  return table;
}
constexpr auto k_plain_table = make_plain_table();

// Classifies a value by its first byte alone, so `nul` still counts as Null here and `expect_word`
// rejects it later. Bytes that begin no value, such as `]` or `,`, keep `k_no_token`, which
// `peek_slow` turns into an error.
constexpr std::array<std::uint8_t, 256> make_token_table() {
  std::array<std::uint8_t, 256> table{};
  for (auto& t : table) {
    t = k_no_token;
  }
  table['"'] = static_cast<std::uint8_t>(Token::String);
  table['{'] = static_cast<std::uint8_t>(Token::Object);
  table['['] = static_cast<std::uint8_t>(Token::Array);
  table['t'] = static_cast<std::uint8_t>(Token::Boolean);
  table['f'] = static_cast<std::uint8_t>(Token::Boolean);
  table['n'] = static_cast<std::uint8_t>(Token::Null);
  table['-'] = static_cast<std::uint8_t>(Token::Number);
  for (char c = '0'; c <= '9'; ++c) {
    table[static_cast<unsigned char>(c)] = static_cast<std::uint8_t>(Token::Number);
  }
  return table;
}
constexpr auto k_token_table = make_token_table();
} // namespace

// Copying from a constexpr table makes this constant initialization, so the entries are in place
// before any dynamic initializer runs.
const std::array<bool, 256> k_plain_string_byte = k_plain_table;

// The start is rounded up and the end down to 2 MiB, so the advice stays inside the block. A block
// at 3 MiB of size 6 MiB gives 4 and 8, and 4 MiB are advised; one at 1 MiB of size 2 MiB gives 2
// and 2, and no call is made.
void prefer_huge_pages(const void* block, std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t k_huge = std::uintptr_t{2} << 20;
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast): madvise takes no const pointer
  auto* base = const_cast<char*>(static_cast<const char*>(block));
  auto begin = reinterpret_cast<std::uintptr_t>(base);
  std::uintptr_t first = (begin + k_huge - 1) & ~(k_huge - 1);
  std::uintptr_t last = (begin + size) & ~(k_huge - 1);
  if (last > first) {
    // Advice only: a refusal leaves ordinary pages.
    (void)madvise(base + (first - begin), last - first, MADV_HUGEPAGE);
  }
#else
  (void)block;
  (void)size;
#endif
}
const std::array<std::uint8_t, 256> k_token_of = k_token_table;

} // namespace detail

namespace {

void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Length of the well-formed UTF-8 sequence at `p` (at most `avail` bytes), 0 if malformed:
// no overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t utf8_sequence_length(const unsigned char* p, std::size_t avail) {
  unsigned char b0 = p[0];
  // Tests the length before it reads, so a sequence cut off by the end of the text counts as
  // malformed. The later looks at `p[1]` rely on `cont(1)` having passed.
  auto cont = [&](std::size_t i) { return i < avail && (p[i] & 0xC0) == 0x80; };
  // 0xC0 and 0xC1 could only begin overlong forms of ASCII, hence the lower bound 0xC2.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    return cont(1) ? 2 : 0;
  }
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (!cont(1) || !cont(2)) {
      return 0;
    }
    // A second byte below 0xA0 would encode a value under U+0800, which fits two bytes.
    if (b0 == 0xE0 && p[1] < 0xA0) {
      return 0;
    }
    // ED A0 is where U+D800, the first surrogate, would begin.
    if (b0 == 0xED && p[1] >= 0xA0) {
      return 0;
    }
    return 3;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) {
      return 0;
    }
    if (b0 == 0xF0 && p[1] < 0x90) {
      return 0;
    }
    // F4 90 would be U+110000, the first value past the Unicode range.
    if (b0 == 0xF4 && p[1] >= 0x90) {
      return 0;
    }
    return 4;
  }
  return 0;
}

// A well-formed decimal without exponent whose digits make a whole number of at most 2^53, with
// at most 22 of them after the point: the quotient of two exact doubles, which one correctly
// rounded division gives as `from_chars` would. Anything else is left to `from_chars`.
bool short_decimal(const char* p, const char* end, double& out) {
  // 1e22 is the last power of ten that a double holds exactly; a longer table would break the
  // single-rounding argument.
  static constexpr std::array<double, 23> k_pow10 = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  bool negative = *p == '-';
  if (negative) {
    ++p;
  }
  std::uint64_t mantissa = 0;
  int digits = 0;
  int fraction = -1;
  for (; p < end; ++p) {
    char c = *p;
    if (c == '.') {
      fraction = 0;
      continue;
    }
    // The cap keeps `mantissa` from wrapping: the largest 19-digit number is still below 2^64.
    // Leading zeros count as digits too. An exponent letter also ends up here and sends the token
    // to `from_chars`.
    if (c < '0' || c > '9' || ++digits > 19) {
      return false;
    }
    mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
    if (fraction >= 0) {
      ++fraction;
    }
  }
  // A token without a point is refused as well. `12.50` passes with mantissa 1250 and fraction 2,
  // giving 1250 / 100 = 12.5.
  if (fraction < 0 || mantissa > (std::uint64_t{1} << 53) ||
      fraction >= static_cast<int>(k_pow10.size())) {
    return false;
  }
  double value = static_cast<double>(mantissa) / k_pow10[static_cast<std::size_t>(fraction)];
  // Negating the quotient, not the mantissa, keeps the sign of `-0.0`.
  out = negative ? -value : value;
  return true;
}

} // namespace

// Integers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
double Number::as_double() const {
  switch (kind) {
  case Kind::Unsigned:
    return static_cast<double>(u);
  case Kind::Signed:
    return static_cast<double>(i);
  case Kind::Float:
    break;
  }
  return f;
}

std::string Number::describe() const {
  switch (kind) {
  case Kind::Unsigned:
    return fmt::format("integer `{}`", u);
  case Kind::Signed:
    return fmt::format("integer `{}`", i);
  case Kind::Float:
    break;
  }
  return fmt::format("floating point `{}`", debug::format_double(f));
}

std::string describe_string(std::string_view text) {
  return "string " + debug::quote(text);
}

// Keeps pointers to the text and to the options and copies neither, so both must outlive the
// reader.
TextReader::TextReader(std::string_view text, const ReadOptions& options)
    : m_data(text.data()), m_full_size(text.size()), m_end(text.size()), m_options(&options),
      m_track_path(options.track_path) {}

// Shares the parent's whole text and narrows only the range to read, so offsets in errors still
// count from the start of the full text. The options are the parent's too, except that path
// tracking is off.
TextReader::TextReader(const TextReader& parent, const Held& held)
    : m_data(parent.m_data), m_full_size(parent.m_full_size), m_pos(held.begin), m_end(held.end),
      m_depth(held.depth), m_open_collections(parent.m_open_collections),
      m_options(parent.m_options), m_track_path(false) {}

Position TextReader::position_of(std::size_t offset) const {
  Position p{1, 0};
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < offset && i < m_full_size; ++i) {
    if (m_data[i] == '\n') {
      ++p.line;
      line_start = i + 1;
    }
  }
  p.column = std::min(offset, m_full_size) - line_start;
  return p;
}

void TextReader::fail_at(std::size_t offset, Error::Category category, std::string message) const {
  Error error(category, std::move(message));
  error.set_offset(offset);
  throw error;
}

// Reports one past the byte being looked at, so that the column from `position_of` counts that
// byte as well; at the end of the text the offset stays at `m_end`.
void TextReader::fail_peek(Error::Category category, std::string message) const {
  fail_at(std::min(m_pos + 1, m_end), category, std::move(message));
}

void TextReader::fail_eof(std::string message) const {
  fail_at(m_pos, Error::Category::Eof, std::move(message));
}

void TextReader::fail(std::string message) const {
  fail_at(m_pos, Error::Category::Data, std::move(message));
}

void TextReader::fail_at_key(std::string message) const {
  fail_at(m_key_end, Error::Category::Data, std::move(message));
}

void TextReader::fail_expected_value() const {
  fail_peek(Error::Category::Syntax, "expected value");
}

void TextReader::fail_invalid_value(std::string_view found, std::string_view expected) const {
  fail(fmt::format("invalid value: {}, expected {}", found, expected));
}

void TextReader::fail_surplus_elements(std::size_t) const {
  fail_peek(Error::Category::Data, "trailing characters");
}

// Scalars are read first, so the message can show the value and the offset lies behind it; a
// malformed one throws its own syntax error instead. Lists and maps are not read and are reported
// at their opening bracket.
void TextReader::fail_invalid_type(std::string_view expected) {
  std::string found;
  switch (peek()) {
  case Token::Null:
    read_null();
    found = "null";
    break;
  case Token::Boolean:
    found = read_bool() ? "boolean `true`" : "boolean `false`";
    break;
  case Token::Number:
    found = read_number().describe();
    break;
  case Token::String:
    found = describe_string(read_string());
    break;
  case Token::Array:
    fail_peek(Error::Category::Data, fmt::format("invalid type: sequence, expected {}", expected));
  case Token::Object:
    fail_peek(Error::Category::Data, fmt::format("invalid type: map, expected {}", expected));
  }
  fail(fmt::format("invalid type: {}, expected {}", found, expected));
}

// Replaces any offset the error already had with the current one.
void TextReader::relocate(Error& error) const {
  error.set_offset(m_pos);
}

void TextReader::locate(Error& error) const {
  if (error.offset()) {
    error.set_position(position_of(*error.offset()));
  }
}

// Consumes whitespace only and leaves `m_pos` on the first byte of the value, where the read
// methods expect it.
Token TextReader::peek_slow() {
  skip_whitespace();
  if (m_pos >= m_end) {
    fail_eof("EOF while parsing a value");
  }
  std::uint8_t t = detail::k_token_of[static_cast<unsigned char>(m_data[m_pos])];
  if (t == detail::k_no_token) {
    fail_expected_value();
  }
  return static_cast<Token>(t);
}

// Counts first and tests afterwards, so exactly `max_depth` levels are allowed: with a limit of 2,
// the third one fails.
void TextReader::enter_level() {
  if (++m_depth > m_options->max_depth) {
    fail_peek(Error::Category::Syntax, "recursion limit exceeded");
  }
}

// Does not look at what follows the word: `nullx` passes here, and the `x` is left for whatever
// reads on.
void TextReader::expect_word(std::string_view word) {
  for (char expected : word) {
    if (m_pos >= m_end) {
      fail_eof("EOF while parsing a value");
    }
    if (m_data[m_pos] != expected) {
      fail_peek(Error::Category::Syntax, "expected ident");
    }
    ++m_pos;
  }
}

void TextReader::read_null() {
  expect_word("null");
}

// Must stand on a byte of the text, as after `peek`; there is no check for the end before the
// first look.
bool TextReader::read_bool() {
  if (m_data[m_pos] == 't') {
    expect_word("true");
    return true;
  }
  expect_word("false");
  return false;
}

void TextReader::scan_integer_part() {
  // After the sign: "0", or digits that do not start with "0".
  if (m_pos >= m_end) {
    fail_eof("EOF while parsing a value");
  }
  // A leading zero has to stand alone: `0` and `0.5` pass, `01` fails at the `1`.
  if (m_data[m_pos] == '0') {
    ++m_pos;
    if (m_pos < m_end && ascii::is_digit(m_data[m_pos])) {
      fail_peek(Error::Category::Syntax, "invalid number");
    }
  } else if (ascii::is_digit(m_data[m_pos])) {
    while (m_pos < m_end && ascii::is_digit(m_data[m_pos])) {
      ++m_pos;
    }
  } else {
    fail_peek(Error::Category::Syntax, "invalid number");
  }
}

// Starts over from `start`, wherever the cursor stood. A point or an exponent makes the number a
// float, even when its value is whole, as in `1.0`.
Number TextReader::read_number_slow(std::size_t start) {
  m_pos = start;
  bool negative = false;
  if (m_data[m_pos] == '-') {
    negative = true;
    ++m_pos;
  }
  std::size_t digits_start = m_pos;
  scan_integer_part();
  std::size_t digits_end = m_pos;
  if (m_pos < m_end && (m_data[m_pos] == '.' || m_data[m_pos] == 'e' || m_data[m_pos] == 'E')) {
    return read_float(start);
  }
  // A whole number: it stays an integer when it fits 64 bits.
  std::uint64_t value = 0;
  bool overflow = false;
  for (std::size_t i = digits_start; i < digits_end; ++i) {
    auto digit = static_cast<std::uint64_t>(m_data[i] - '0');
    // Tests whether the next step would pass UINT64_MAX without computing it. After
    // 1844674407370955161 a digit 5 is accepted, as (max - 5) / 10 is that same number; for a
    // digit 6 the bound is one lower and the value overflows.
    if (value > (UINT64_MAX - digit) / 10) {
      overflow = true;
      break;
    }
    value = value * 10 + digit;
  }
  constexpr std::uint64_t k_min_magnitude = std::uint64_t{1} << 63;
  // An integer too large for 64 bits is not an error: it is read again from its start as a float,
  // so 18446744073709551616 becomes a double.
  if (overflow || (negative && value > k_min_magnitude)) {
    m_pos = start;
    return read_float(start);
  }
  Number n;
  if (!negative) {
    n.kind = Number::Kind::Unsigned;
    n.u = value;
  } else {
    n.kind = Number::Kind::Signed;
    // 2^63 has no positive counterpart in a signed 64-bit integer, so negating it after the cast
    // would overflow; the smallest value is therefore given directly.
    n.i = value == k_min_magnitude ? INT64_MIN : -static_cast<std::int64_t>(value);
  }
  return n;
}

// Passes over the integer part without judging it, since `scan_integer_part` has already accepted
// it in the callers here. At least one digit must follow the point and the exponent: `1.` at the
// end of the text is an EOF error, `1.x` an invalid number.
void TextReader::scan_float(std::size_t start) {
  m_pos = start;
  if (m_data[m_pos] == '-') {
    ++m_pos;
  }
  while (m_pos < m_end && ascii::is_digit(m_data[m_pos])) {
    ++m_pos;
  }
  auto need_digits = [&] {
    if (m_pos >= m_end) {
      fail_eof("EOF while parsing a value");
    }
    if (!ascii::is_digit(m_data[m_pos])) {
      fail_peek(Error::Category::Syntax, "invalid number");
    }
    while (m_pos < m_end && ascii::is_digit(m_data[m_pos])) {
      ++m_pos;
    }
  };
  if (m_pos < m_end && m_data[m_pos] == '.') {
    ++m_pos;
    need_digits();
  }
  if (m_pos < m_end && (m_data[m_pos] == 'e' || m_data[m_pos] == 'E')) {
    ++m_pos;
    if (m_pos < m_end && (m_data[m_pos] == '+' || m_data[m_pos] == '-')) {
      ++m_pos;
    }
    need_digits();
  }
}

Number TextReader::read_float(std::size_t start) {
  scan_float(start);
  Number n;
  n.kind = Number::Kind::Float;
  if (short_decimal(m_data + start, m_data + m_pos, n.f)) {
    return n;
  }
  auto result = std::from_chars(m_data + start, m_data + m_pos, n.f);
  if (result.ec == std::errc::result_out_of_range) {
    // from_chars also refuses underflow; only values beyond the largest double are errors.
    std::string token(m_data + start, m_pos - start);
    // `strtod` needs a terminated string, hence the copy. It tells the two cases apart: 1e400
    // becomes infinity and fails, 1e-400 comes out as 0.
    n.f = std::strtod(token.c_str(), nullptr);
    if (std::isinf(n.f)) {
      fail(std::string("number out of range"));
    }
  } else if (result.ec != std::errc() || result.ptr != m_data + m_pos) {
    fail(std::string("invalid number"));
  }
  return n;
}

// `start` is the byte after the opening quote. The result points into the text when there is no
// escape, otherwise into `m_scratch`, where it lasts only until the next string with an escape is
// read; a caller that keeps it longer must copy it.
std::string_view TextReader::read_string_slow(std::size_t start) {
  // The plain run [start, m_pos) needs no copy; escapes move the string into the scratch buffer.
  bool copied = false;
  auto flush_plain = [&](std::size_t from, std::size_t to) {
    if (copied) {
      m_scratch.append(m_data + from, to - from);
    }
  };
  // `run` marks the first byte not yet in the scratch buffer. In `ab\ncd`, the backslash moves
  // `ab` over, the newline is added, `run` goes to `c`, and the closing quote appends `cd`.
  std::size_t run = start;
  for (;;) {
    m_pos = detail::plain_run_end(m_data, m_pos, m_end);
    if (m_pos >= m_end) {
      fail_eof("EOF while parsing a string");
    }
    auto c = static_cast<unsigned char>(m_data[m_pos]);
    if (c == '"') {
      if (!copied) {
        return {m_data + start, m_pos++ - start};
      }
      flush_plain(run, m_pos);
      ++m_pos;
      return m_scratch;
    }
    if (c < 0x20) {
      fail_peek(Error::Category::Syntax,
                "control character (\\u0000-\\u001F) found while parsing a string");
    }
    if (c >= 0x80) {
      std::size_t len = utf8_sequence_length(reinterpret_cast<const unsigned char*>(m_data + m_pos),
                                             m_end - m_pos);
      if (len == 0) {
        fail_peek(Error::Category::Syntax, "invalid UTF-8 in string");
      }
      // The checked sequence stays part of the plain run, so text outside ASCII alone causes no
      // copy.
      m_pos += len;
      continue;
    }
    // A backslash.
    if (!copied) {
      copied = true;
      m_scratch.assign(m_data + start, m_pos - start);
    } else {
      flush_plain(run, m_pos);
    }
    ++m_pos;
    if (m_pos >= m_end) {
      fail_eof("EOF while parsing a string");
    }
    char e = m_data[m_pos++];
    switch (e) {
    case '"':
      m_scratch.push_back('"');
      break;
    case '\\':
      m_scratch.push_back('\\');
      break;
    case '/':
      m_scratch.push_back('/');
      break;
    case 'b':
      m_scratch.push_back('\b');
      break;
    case 'f':
      m_scratch.push_back('\f');
      break;
    case 'n':
      m_scratch.push_back('\n');
      break;
    case 'r':
      m_scratch.push_back('\r');
      break;
    case 't':
      m_scratch.push_back('\t');
      break;
    case 'u': {
      auto read_hex4 = [&]() -> std::uint32_t {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
          if (m_pos >= m_end) {
            fail_eof("unexpected end of hex escape");
          }
          int h = ascii::hex_value(m_data[m_pos]);
          if (h < 0) {
            fail_peek(Error::Category::Syntax, "invalid escape");
          }
          v = v * 16 + static_cast<std::uint32_t>(h);
          ++m_pos;
        }
        return v;
      };
      std::uint32_t cp = read_hex4();
      // A low surrogate cannot come first. With this and the pair check below, `append_utf8`
      // receives no surrogate and the scratch buffer stays valid UTF-8.
      if (cp >= 0xDC00 && cp <= 0xDFFF) {
        fail(std::string("invalid unicode code point"));
      }
      if (cp >= 0xD800 && cp <= 0xDBFF) {
        if (m_pos >= m_end) {
          fail_eof("unexpected end of hex escape");
        }
        if (m_data[m_pos] != '\\') {
          fail(std::string("lone leading surrogate in hex escape"));
        }
        if (m_pos + 1 >= m_end) {
          fail_eof("unexpected end of hex escape");
        }
        if (m_data[m_pos + 1] != 'u') {
          fail(std::string("lone leading surrogate in hex escape"));
        }
        m_pos += 2;
        std::uint32_t low = read_hex4();
        if (low < 0xDC00 || low > 0xDFFF) {
          fail(std::string("lone leading surrogate in hex escape"));
        }
        // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        // The highest pair gives 0x10FFFF.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
      }
      append_utf8(m_scratch, cp);
      break;
    }
    default:
      // The escape letter is already consumed, so `m_pos` is one past it, the same place
      // `fail_peek` would report.
      fail_at(m_pos, Error::Category::Syntax, "invalid escape");
    }
    run = m_pos;
  }
}

// Expects the closing brace right after the one entry, so a comma fails too. Lowering `m_depth`
// undoes the increment made when the object was entered.
void TextReader::end_single_key_object() {
  skip_whitespace();
  if (m_pos >= m_end) {
    fail_eof("EOF while parsing an object");
  }
  if (m_data[m_pos] != '}') {
    fail_expected_value();
  }
  ++m_pos;
  --m_depth;
}

void TextReader::skip_value() {
  skip<false>();
}

void TextReader::skip_number() {
  // Standing on "-" or a digit. The syntax alone is checked, with the errors of reading a
  // number: a skipped number is never converted, so no size of it fails.
  std::size_t start = m_pos;
  if (m_data[m_pos] == '-') {
    ++m_pos;
  }
  scan_integer_part();
  if (m_pos < m_end && (m_data[m_pos] == '.' || m_data[m_pos] == 'e' || m_data[m_pos] == 'E')) {
    // `scan_float` goes back to `start` and passes the checked digits again before the fraction
    // and exponent.
    scan_float(start);
  }
}

template <bool Track> void TextReader::skip() {
  // An explicit stack of open brackets instead of recursion: a skipped value may be nested
  // as deep as the text is long. While tracking, `m_hold_steps` holds beside each bracket the
  // index of its current element or where its current key begins, and `m_hold_in_value` tells
  // whether the innermost one is within that element's or key's value.
  std::string& stack = m_skip_stack;
  stack.clear();
  if constexpr (Track) {
    m_hold_steps.clear();
    m_hold_in_value = true;
  }
  const bool count = m_options->count_skipped_depth;
  // The check comes before the push, so a refused bracket is not on the stack. With `m_depth` 1
  // and a limit of 3, two brackets fit and the third gives 1 + 2 + 1 = 4 and fails. The closer is
  // stored so that it can be compared with the text directly.
  auto open = [&](char closer) {
    if (count && m_depth + stack.size() + 1 > m_options->max_depth) {
      fail_peek(Error::Category::Syntax, "recursion limit exceeded");
    }
    stack.push_back(closer);
    if constexpr (Track) {
      m_hold_steps.push_back(0);
      m_hold_in_value = false;
    }
    ++m_pos;
  };
  auto close = [&] {
    ++m_pos;
    stack.pop_back();
    if constexpr (Track) {
      m_hold_steps.pop_back();
    }
  };
  auto key = [&] {
    if constexpr (Track) {
      // Noted before the key is read, so that `skip_tracked` can read it again from its opening
      // quote.
      m_hold_steps.back() = m_pos;
    }
    read_string();
    expect_colon();
  };
  // Each turn reads one value or opens one container. For `[1,[2]]`, the first bracket is pushed,
  // `1` and the comma lead back here, the second bracket is pushed, and after `2` the inner loop
  // closes both.
  for (;;) {
    // A value is expected here.
    if constexpr (Track) {
      m_hold_in_value = true;
    }
    switch (peek()) {
    case Token::Null:
      read_null();
      break;
    case Token::Boolean:
      read_bool();
      break;
    case Token::Number:
      skip_number();
      break;
    case Token::String:
      read_string();
      break;
    case Token::Array:
      open(']');
      skip_whitespace();
      if (m_pos >= m_end) {
        fail_eof("EOF while parsing a list");
      }
      if (m_data[m_pos] == ']') {
        close();
        break;
      }
      // Goes on to the first element; the `break` for an empty list instead treats the list as a
      // finished value.
      continue;
    case Token::Object:
      open('}');
      skip_whitespace();
      if (m_pos >= m_end) {
        fail_eof("EOF while parsing an object");
      }
      if (m_data[m_pos] == '}') {
        close();
        break;
      }
      if (m_data[m_pos] != '"') {
        fail_peek(Error::Category::Syntax, "key must be a string");
      }
      key();
      continue;
    }
    // After a value: continue or close the enclosing containers.
    if constexpr (Track) {
      m_hold_in_value = false;
    }
    // Closing a container finishes a value of the one around it, so this repeats until a comma
    // calls for another value or no bracket is left. It returns right behind the value, with
    // following whitespace unread.
    for (;;) {
      if (stack.empty()) {
        return;
      }
      skip_whitespace();
      char closer = stack.back();
      if (m_pos >= m_end) {
        fail_eof(closer == ']' ? "EOF while parsing a list" : "EOF while parsing an object");
      }
      char c = m_data[m_pos];
      if (c == closer) {
        close();
        continue;
      }
      if (c != ',') {
        fail_peek(Error::Category::Syntax,
                  closer == ']' ? "expected `,` or `]`" : "expected `,` or `}`");
      }
      ++m_pos;
      skip_whitespace();
      if constexpr (Track) {
        if (closer == ']') {
          // Counted before the checks below, so that `[1,` cut off at the end is reported at index
          // 1.
          ++m_hold_steps.back();
        }
      }
      if (m_pos >= m_end) {
        if constexpr (Track) {
          // After a comma in a list the next element is being read; in an object, its key.
          m_hold_in_value = closer == ']';
        }
        fail_eof("EOF while parsing a value");
      }
      if (m_data[m_pos] == closer) {
        fail_peek(Error::Category::Syntax, "trailing comma");
      }
      if (closer == '}') {
        if (m_data[m_pos] != '"') {
          fail_peek(Error::Category::Syntax, "key must be a string");
        }
        key();
      }
      break;
    }
  }
}

// Relies on the stack and the steps being members, so they still describe the failing place after
// the throw. For `{"a":[1,x]}` the error gets index 1 first and then key `a`.
void TextReader::skip_tracked() {
  try {
    skip<true>();
  } catch (Error& e) {
    // The steps inside the held value, innermost first, as readers add them while unwinding.
    for (std::size_t k = m_skip_stack.size(); k-- > 0;) {
      // The innermost container adds no step when the fault lies between its elements or in a key,
      // as with a missing comma.
      if (k + 1 == m_skip_stack.size() && !m_hold_in_value) {
        continue;
      }
      if (m_skip_stack[k] == ']') {
        e.add_outer_index(m_hold_steps[k]);
      } else {
        // The key was read once already: reading it again cannot fail.
        TextReader key(*this, Held{m_hold_steps[k], m_end, m_depth});
        e.add_outer_key(key.read_string());
      }
    }
    throw;
  }
}

// Checks the syntax and returns the exact byte range, without the whitespace around it. Numbers
// are not converted, so one that is out of range fails only when the held value is read.
TextReader::Held TextReader::hold() {
  skip_whitespace();
  Held held;
  held.begin = m_pos;
  held.depth = m_depth;
  // Held values are kept, not skipped: their depth always counts, and where the options ask,
  // a syntax error inside one carries its path within the value.
  bool saved = m_options->count_skipped_depth;
  auto skip_held = [&] {
    if (m_track_path && m_options->track_path_in_held) {
      skip_tracked();
    } else {
      skip<false>();
    }
  };
  if (!saved) {
    // The options are shared and constant, so the changed flag goes into a local copy. `m_options`
    // must be put back on both ways out, or it would point to a dead object.
    ReadOptions counting = *m_options;
    counting.count_skipped_depth = true;
    const ReadOptions* original = m_options;
    m_options = &counting;
    try {
      skip_held();
    } catch (...) {
      m_options = original;
      throw;
    }
    m_options = original;
  } else {
    skip_held();
  }
  held.end = m_pos;
  return held;
}

// Leaves this reader's cursor alone, so a held value can be read more than once. The new reader
// ends where the held value ends and counts depth from where it was found.
TextReader TextReader::reread(const Held& held) const {
  return TextReader(*this, held);
}

// Call after the last value. Only whitespace may remain, unless trailing text is allowed, in which
// case nothing more is looked at.
void TextReader::finish() {
  if (m_options->allow_trailing) {
    return;
  }
  skip_whitespace();
  if (m_pos < m_end) {
    fail_peek(Error::Category::Syntax, "trailing characters");
  }
}

} // namespace platform::json
