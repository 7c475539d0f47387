/*
 * Turns duration text into a number of nanoseconds in one left-to-right pass. The parser moves a
 * cursor through the sign, digits, fraction and unit of one part after another, looks the unit up
 * in its table, scales the number by the unit's length and adds the result to a 128-bit total. The
 * first problem ends the pass with a SyntaxError, so a partial sum is never returned. Parsing
 * keeps its state in local variables and leaves the unit table unchanged.
 */
#include "src/human_duration/duration_parser.hpp"

#include "platform/ascii/ascii.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace ferrycat::human_duration {

namespace {

constexpr WideNanos k_wide_max = ~WideNanos{0};
// Fraction digits beyond this count are finer than a nanosecond of the longest unit.
constexpr std::size_t k_max_fraction_digits = 19;

// ASCII space, TAB, LF, FF and CR; VT is deliberately not a blank.
bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}
// Characters that end a unit identifier: whatever may start the next part or separate parts.
bool ends_identifier(char c) {
  return is_blank(c) || platform::ascii::is_digit(c) || c == '.' || c == '+' || c == '-';
}

// Forward-only cursor that borrows the text: the views it hands out point into the caller's buffer
// and are valid only as long as that buffer is. peek and advance do no bounds check, so at_end
// must be false before either is called.
class Reader {
public:
  explicit Reader(std::string_view text) : m_text(text) {}

  std::size_t pos() const { return m_pos; }
  bool at_end() const { return m_pos >= m_text.size(); }
  char peek() const { return m_text[m_pos]; }
  void skip_blanks() {
    while (!at_end() && is_blank(peek())) {
      ++m_pos;
    }
  }
  std::string_view take_while(bool (*pred)(char)) {
    const std::size_t start = m_pos;
    while (!at_end() && pred(peek())) {
      ++m_pos;
    }
    return m_text.substr(start, m_pos - start);
  }
  std::string_view take_identifier() {
    const std::size_t start = m_pos;
    while (!at_end() && !ends_identifier(peek())) {
      ++m_pos;
    }
    return m_text.substr(start, m_pos - start);
  }
  void advance() { ++m_pos; }

private:
  std::string_view m_text;
  std::size_t m_pos = 0;
};

// The characters shown when a part does not start with a number.
bool is_word(char c) {
  return !is_blank(c) && !platform::ascii::is_digit(c);
}

// `digits` as a number, or none when it does not fit.
bool to_wide(std::string_view digits, WideNanos& out) {
  WideNanos value = 0;
  for (char c : digits) {
    const auto digit = static_cast<unsigned>(c - '0');
    // Tests before multiplying, because unsigned arithmetic would wrap silently. The condition is
    // the overflow test value * 10 + digit > max, rearranged so that it cannot overflow itself.
    if (value > (k_wide_max - digit) / 10) {
      return false;
    }
    value = value * 10 + digit;
  }
  out = value;
  return true;
}

bool checked_add(WideNanos a, WideNanos b, WideNanos& out) {
  if (a > k_wide_max - b) {
    return false;
  }
  out = a + b;
  return true;
}

} // namespace

std::string SyntaxError::display() const {
  return fmt::format("{} at position {}", m_message, m_position);
}

void SyntaxError::write_debug(platform::debug::Writer& w) const {
  w.record("SyntaxError").field("message", m_message).field("position", m_position).finish();
}

DurationParser::DurationParser(std::vector<TimeUnit> units, std::uint64_t default_unit_nanoseconds)
    : m_units(std::move(units)), m_default_unit(default_unit_nanoseconds) {}

// Scans the table in order, so if two units shared an identifier the earlier one would win. The
// pointer refers into m_units and stays valid as long as the parser does; null means the
// identifier is unknown.
const TimeUnit* DurationParser::find_unit(std::string_view identifier) const {
  for (const auto& unit : m_units) {
    if (std::find(unit.identifiers.begin(), unit.identifiers.end(), identifier) !=
        unit.identifiers.end()) {
      return &unit;
    }
  }
  return nullptr;
}

WideNanos DurationParser::parse(std::string_view text) const {
  Reader in(text);
  in.skip_blanks();
  if (in.at_end()) {
    throw SyntaxError("empty duration", in.pos());
  }
  WideNanos total = 0;
  // Each pass consumes at least one digit or throws, so the loop ends. Parts need no blank between
  // them: in "1h30m" the identifier stops at the 3, and the next pass starts there.
  while (!in.at_end()) {
    const std::size_t start = in.pos();
    if (in.peek() == '-') {
      throw SyntaxError("negative durations are not allowed", start);
    }
    if (in.peek() == '+') {
      in.advance();
      if (in.at_end() || !platform::ascii::is_digit(in.peek())) {
        throw SyntaxError("expected a number right after the sign", in.pos());
      }
    }
    if (!platform::ascii::is_digit(in.peek())) {
      // The offset comes from start because take_while moves the cursor past the word it quotes.
      throw SyntaxError(fmt::format("expected a number, found `{}`", in.take_while(is_word)),
                        start);
    }
    const std::size_t number_start = in.pos();
    const std::string_view whole = in.take_while(platform::ascii::is_digit);
    std::string_view fraction;
    if (!in.at_end() && in.peek() == '.') {
      in.advance();
      fraction = in.take_while(platform::ascii::is_digit);
      if (fraction.empty()) {
        throw SyntaxError("expected digits after the decimal point", in.pos());
      }
    }
    // Checked before blanks are skipped and only when digits follow, so "1e3" is reported as an
    // exponent, while "1e" goes on to the unit look-up with the identifier "e".
    if (!in.at_end() && (in.peek() == 'e' || in.peek() == 'E')) {
      const std::string_view rest = text.substr(in.pos() + 1);
      const bool exponent =
          !rest.empty() && (platform::ascii::is_digit(rest.front()) ||
                            ((rest.front() == '+' || rest.front() == '-') && rest.size() > 1 &&
                             platform::ascii::is_digit(rest[1])));
      if (exponent) {
        throw SyntaxError("exponents are not allowed", in.pos());
      }
    }
    in.skip_blanks();
    const std::size_t unit_start = in.pos();
    // The default applies when the text ends here or when the next character starts another part,
    // as after the 1 in "1 2".
    std::uint64_t unit_length = m_default_unit;
    if (!in.at_end() && !ends_identifier(in.peek())) {
      const std::string_view identifier = in.take_identifier();
      const TimeUnit* unit = find_unit(identifier);
      if (unit == nullptr) {
        throw SyntaxError(fmt::format("unknown time unit `{}`", identifier), unit_start);
      }
      unit_length = unit->nanoseconds;
    }
    WideNanos whole_value = 0;
    // The limit depends on the unit, so this check has to follow the look-up; an unknown unit is
    // therefore reported before a number that is too large. The division needs a non-zero unit
    // length.
    if (!to_wide(whole, whole_value) ||
        (whole_value != 0 && whole_value > k_wide_max / unit_length)) {
      throw SyntaxError("number is too large", number_start);
    }
    WideNanos part = whole_value * unit_length;
    // Multiplying before dividing keeps the precision, and the division drops what is below a
    // nanosecond. For "1.5h" the numerator is 5 and the scale 10, so 5 * 3,600,000,000,000 / 10
    // adds 1,800,000,000,000 ns, half an hour.
    if (!fraction.empty()) {
      const std::string_view digits = fraction.substr(0, k_max_fraction_digits);
      WideNanos numerator = 0;
      WideNanos scale = 1;
      // The result can be ignored: at most 19 digits remain, and a number that short fits in 128
      // bits.
      to_wide(digits, numerator);
      for (std::size_t i = 0; i < digits.size(); ++i) {
        scale *= 10;
      }
      // numerator < 10^19 and unit_length < 2^64, so the product fits in 128 bits.
      if (!checked_add(part, numerator * unit_length / scale, part)) {
        throw SyntaxError("number is too large", number_start);
      }
    }
    if (!checked_add(total, part, total)) {
      throw SyntaxError("duration is too large", number_start);
    }
    in.skip_blanks();
  }
  return total;
}

} // namespace ferrycat::human_duration
