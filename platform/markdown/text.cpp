/*
 * Repairs, classifies and decodes text for a Markdown parser, and matches link parts and HTML tags
 * in it. Text should go through sanitize first, because code_point_at and code_point_before trust
 * the lead bytes they read. The matchers take a view and a start index, keep no state between
 * calls and report failure as 0 or an empty optional. Destinations and titles are delimited in the
 * raw text and only then decoded by unescape, which resolves references through parse_entity, so
 * an escaped delimiter does not end a construct early.
 */
#include "platform/markdown/text.hpp"

#include "platform/ascii/ascii.hpp"
#include "platform/markdown/entities.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace platform::markdown::detail {

namespace {

// U+FFFD as UTF-8. It is three bytes long, so replacing one bad byte makes the text grow by two.
constexpr std::string_view k_replacement = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence at `pos`, or 0 when the bytes there are not one.
std::size_t utf8_sequence_length(std::string_view s, std::size_t pos) {
  // The caller must ensure pos < s.size(), since the lead byte is read unchecked.
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) {
    return 1;
  }
  std::size_t len = 0;
  // These bounds apply to the second byte only; later bytes take the full range 0x80 to 0xBF.
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    if (b0 == 0xE0) {
      // A smaller second byte would be an overlong form of a value below U+0800, such as E0 80 AF
      // for '/'.
      lo = 0xA0;
    } else if (b0 == 0xED) {
      hi = 0x9F; // no surrogates
    }
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    if (b0 == 0xF0) {
      // Below 0x90 the value would fit in three bytes.
      lo = 0x90;
    } else if (b0 == 0xF4) {
      // F4 90 would already be U+110000, past the last code point.
      hi = 0x8F;
    }
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid; the loop below relies on this test to
  // stay in bounds.
  if (pos + len > s.size()) {
    return 0;
  }
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if (b < (i == 1 ? lo : 0x80) || b > (i == 1 ? hi : 0xBF)) {
      return 0;
    }
  }
  return len;
}

// Attribute-level pieces of an HTML tag; each returns the index after what it matched.
std::size_t skip_html_space(std::string_view s, std::size_t pos) {
  while (pos < s.size() &&
         (s[pos] == ' ' || s[pos] == '\t' || s[pos] == '\n' || s[pos] == '\r' || s[pos] == '\f')) {
    ++pos;
  }
  return pos;
}

// Returns `pos` unchanged when no name starts there, which is how match_html_tag detects a missing
// name.
std::size_t match_tag_name(std::string_view s, std::size_t pos) {
  if (pos >= s.size() || !ascii::is_alpha(s[pos])) {
    return pos;
  }
  ++pos;
  while (pos < s.size() && (ascii::is_alnum(s[pos]) || s[pos] == '-')) {
    ++pos;
  }
  return pos;
}

} // namespace

namespace {

// The length of the run of ASCII bytes other than NUL from `pos` on, eight bytes at a time.
std::size_t plain_ascii_run(std::string_view text, std::size_t pos) {
  constexpr std::uint64_t k_ones = 0x0101010101010101ULL;
  constexpr std::uint64_t k_highs = 0x8080808080808080ULL;
  const std::size_t start = pos;
  while (pos + 8 <= text.size()) {
    std::uint64_t word = 0;
    // memcpy reads from any alignment. Byte order does not matter, as the test only asks whether
    // some byte matches.
    std::memcpy(&word, text.data() + pos, 8);
    // A high bit set, or a zero byte.
    if (((word | ((word - k_ones) & ~word)) & k_highs) != 0) {
      // Subtracting one turns a 0x00 byte into 0xFF, whose high bit survives the mask with ~word,
      // while 'A' (0x41) becomes 0x40 and passes. The word is only rejected here; the byte loop
      // finds the exact position.
      break;
    }
    pos += 8;
  }
  while (pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80 && text[pos] != '\0') {
    ++pos;
  }
  return pos - start;
}

} // namespace

// The result points into either `text` or `storage`, so both must outlive it and `storage` must
// stay unchanged while it is used.
std::string_view sanitize(std::string_view text, std::string& storage) {
  std::size_t pos = 0;
  // Valid text, the common case, is used as it stands.
  while (pos < text.size()) {
    pos += plain_ascii_run(text, pos);
    // A NUL is one valid UTF-8 byte, so it has to be caught here and not by utf8_sequence_length.
    if (pos == text.size() || text[pos] == '\0') {
      break;
    }
    const std::size_t len = utf8_sequence_length(text, pos);
    if (len == 0) {
      break;
    }
    pos += len;
  }
  if (pos == text.size()) {
    return text;
  }
  storage.clear();
  // Each replacement adds two bytes net, so the extra 16 cover eight of them before the string has
  // to grow.
  storage.reserve(text.size() + 16);
  // The prefix was validated by the first loop and is copied whole.
  storage.append(text.substr(0, pos));
  while (pos < text.size()) {
    const std::size_t run = plain_ascii_run(text, pos);
    if (run > 0) {
      storage.append(text.substr(pos, run));
      pos += run;
      continue;
    }
    if (text[pos] == '\0') {
      storage.append(k_replacement);
      ++pos;
      continue;
    }
    const std::size_t len = utf8_sequence_length(text, pos);
    if (len == 0) {
      // Only one byte is skipped, so a broken sequence may give several replacements: in E2 82 42
      // both E2 and 82 become U+FFFD and 'B' survives.
      storage.append(k_replacement);
      ++pos;
      continue;
    }
    storage.append(text.substr(pos, len));
    pos += len;
  }
  return storage;
}

char32_t code_point_at(std::string_view s, std::size_t pos) {
  if (pos >= s.size()) {
    return U'\n';
  }
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) {
    return b0;
  }
  // The lead byte alone decides the length, which is correct only for valid UTF-8.
  std::size_t len = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : 2;
  // Keeps the payload bits of the lead byte. For E2 82 AC that is 2, then 0x82, then 0x20AC, the
  // euro sign.
  char32_t cp = b0 & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
  for (std::size_t i = 1; i < len && pos + i < s.size(); ++i) {
    cp = (cp << 6) | (static_cast<unsigned char>(s[pos + i]) & 0x3F);
  }
  return cp;
}

char32_t code_point_before(std::string_view s, std::size_t pos) {
  if (pos == 0) {
    return U'\n';
  }
  std::size_t start = pos - 1;
  // Steps back over continuation bytes (10xxxxxx), at most three times, as a sequence has at most
  // four bytes.
  while (start > 0 && pos - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) {
    --start;
  }
  return code_point_at(s, start);
}

bool is_unicode_whitespace(char32_t c) {
  if (c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\f') {
    return true;
  }
  // Beyond ASCII only space separators count: U+00A0 does, the line separator U+2028 does not.
  return c > 0x7F && u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

bool is_unicode_punct(char32_t c) {
  // The narrowing cast is lossless only in this range.
  if (c < 0x80) {
    return ascii::is_punct(static_cast<char>(c));
  }
  switch (u_charType(static_cast<UChar32>(c))) {
  case U_DASH_PUNCTUATION:
  case U_START_PUNCTUATION:
  case U_END_PUNCTUATION:
  case U_CONNECTOR_PUNCTUATION:
  case U_OTHER_PUNCTUATION:
  case U_INITIAL_PUNCTUATION:
  case U_FINAL_PUNCTUATION:
  case U_MATH_SYMBOL:
  case U_CURRENCY_SYMBOL:
  case U_MODIFIER_SYMBOL:
  case U_OTHER_SYMBOL:
    return true;
  default:
    return false;
  }
}

// Does not check `c`: surrogates and values above 0x10FFFF must be ruled out by the caller, as
// parse_entity does. U+00E9 becomes C3 A9.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::size_t parse_entity(std::string_view s, std::size_t pos, std::string& out) {
  std::size_t i = pos + 1;
  if (i < s.size() && s[i] == '#') {
    ++i;
    const bool hex = i < s.size() && (s[i] == 'x' || s[i] == 'X');
    if (hex) {
      ++i;
    }
    const std::size_t digits_start = i;
    // The caps keep `value` far below 32-bit overflow (at most 9999999 or 0xFFFFFF). A longer
    // number fails the ';' test below, so it is no reference at all.
    const std::size_t max_digits = hex ? 6 : 7;
    std::uint32_t value = 0;
    while (i < s.size() && i - digits_start < max_digits &&
           (hex ? ascii::is_hex_digit(s[i]) : ascii::is_digit(s[i]))) {
      value = value * (hex ? 16U : 10U) + static_cast<std::uint32_t>(ascii::hex_value(s[i]));
      ++i;
    }
    if (i == digits_start || i >= s.size() || s[i] != ';') {
      return 0;
    }
    // A well-formed reference to an impossible code point is still consumed: "&#0;" appends U+FFFD
    // and returns 4.
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      out.append(k_replacement);
    } else {
      append_utf8(out, value);
    }
    return i + 1 - pos;
  }
  const std::size_t name_start = i;
  // The cap bounds the scan when an ampersand is followed by a long word.
  while (i < s.size() && i - name_start < 32 && ascii::is_alnum(s[i])) {
    ++i;
  }
  if (i == name_start || i >= s.size() || s[i] != ';') {
    return 0;
  }
  const auto text = lookup_entity(s.substr(name_start, i - name_start));
  // Nothing has been appended on any path that returns 0, so unescape can emit the '&' literally
  // and go on.
  if (!text) {
    return 0;
  }
  out.append(*text);
  return i + 1 - pos;
}

// Works in one pass, so decoded output is not decoded again: "&amp;lt;" gives "&lt;".
std::string unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) {
    const char c = s[pos];
    if (c == '\\' && pos + 1 < s.size() && ascii::is_punct(s[pos + 1])) {
      out.push_back(s[pos + 1]);
      pos += 2;
    } else if (c == '&') {
      const std::size_t len = parse_entity(s, pos, out);
      if (len == 0) {
        out.push_back('&');
        ++pos;
      } else {
        pos += len;
      }
    } else {
      // Up to the next backslash or ampersand, whole.
      std::size_t end = pos + 1;
      // The byte at `pos` is taken without a test. It may be a backslash that escapes nothing,
      // which stays literal, and the loop advances in any case.
      while (end < s.size() && s[end] != '\\' && s[end] != '&') {
        ++end;
      }
      out.append(s.substr(pos, end - pos));
      pos = end;
    }
  }
  return out;
}

std::string normalize_identifier(std::string_view label) {
  std::string collapsed;
  collapsed.reserve(label.size());
  bool in_space = false;
  for (const char c : label) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      in_space = true;
      continue;
    }
    // A space is written only once the next visible character arrives, which drops leading and
    // trailing white space: "  Foo \n bar " collapses to "Foo bar".
    if (in_space && !collapsed.empty()) {
      collapsed.push_back(' ');
    }
    in_space = false;
    collapsed.push_back(c);
  }
  const bool ascii = std::all_of(collapsed.begin(), collapsed.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x80;
  });
  // ASCII labels need no Unicode conversion, and plain lower-casing gives the same result as the
  // fold below.
  if (ascii) {
    for (char& c : collapsed) {
      if (c >= 'A' && c <= 'Z') {
        c = static_cast<char>(c - 'A' + 'a');
      }
    }
    return collapsed;
  }
  // Lower, then upper, then lower again: the fold that references and definitions are matched by.
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(collapsed);
  // The detour through upper case merges letters that lower-casing keeps apart: "ß" becomes "SS"
  // and then "ss", so it matches a label written "SS". The root locale keeps the result
  // independent of the user's language.
  u.toLower(icu::Locale::getRoot());
  u.toUpper(icu::Locale::getRoot());
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

std::optional<Parsed> parse_destination(std::string_view s, std::size_t pos) {
  if (pos < s.size() && s[pos] == '<') {
    std::size_t i = pos + 1;
    while (i < s.size()) {
      const char c = s[i];
      if (c == '>') {
        return Parsed{i + 1, unescape(s.substr(pos + 1, i - pos - 1))};
      }
      // A failed pointy form is not retried as a bare one.
      if (c == '<' || is_line_end(c)) {
        return std::nullopt;
      }
      if (c == '\\' && i + 1 < s.size() && ascii::is_punct(s[i + 1])) {
        i += 2;
      } else {
        ++i;
      }
    }
    return std::nullopt;
  }
  std::size_t i = pos;
  int depth = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The unsigned type matters: as a signed char, bytes of non-ASCII letters would be negative
    // and end the destination.
    if (c <= 0x20 || c == 0x7F) {
      break;
    }
    if (c == '\\' && i + 1 < s.size() && ascii::is_punct(s[i + 1])) {
      i += 2;
      continue;
    }
    if (c == '(') {
      ++depth;
      // Up to 32 parentheses may be open at once; deeper nesting rejects the whole destination.
      if (depth > 32) {
        return std::nullopt;
      }
    } else if (c == ')') {
      // An unmatched ')' belongs to the enclosing link. Starting after the first parenthesis of
      // "(/a(b)c)", the destination is "/a(b)c".
      if (depth == 0) {
        break;
      }
      --depth;
    }
    ++i;
  }
  if (i == pos || depth != 0) {
    return std::nullopt;
  }
  return Parsed{i, unescape(s.substr(pos, i - pos))};
}

std::optional<Parsed> parse_title(std::string_view s, std::size_t pos) {
  if (pos >= s.size()) {
    return std::nullopt;
  }
  char close = 0;
  switch (s[pos]) {
  case '"':
    close = '"';
    break;
  case '\'':
    close = '\'';
    break;
  case '(':
    close = ')';
    break;
  default:
    return std::nullopt;
  }
  std::size_t i = pos + 1;
  // Line ends do not stop the scan, so a title may span lines.
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\\' && i + 1 < s.size() && ascii::is_punct(s[i + 1])) {
      i += 2;
      continue;
    }
    if (c == close) {
      return Parsed{i + 1, unescape(s.substr(pos + 1, i - pos - 1))};
    }
    // Parenthesised titles do not nest; an inner '(' must be escaped.
    if (close == ')' && c == '(') {
      return std::nullopt;
    }
    ++i;
  }
  return std::nullopt;
}

std::optional<std::size_t> parse_label(std::string_view s, std::size_t pos) {
  std::size_t i = pos + 1;
  bool has_content = false;
  // `i - pos - 1` is the content length so far, so a ']' directly after 999 bytes is still
  // accepted.
  while (i < s.size() && i - pos - 1 <= 999) {
    const char c = s[i];
    if (c == ']') {
      if (!has_content) {
        return std::nullopt;
      }
      return i + 1;
    }
    if (c == '[') {
      return std::nullopt;
    }
    if (c == '\\' && i + 1 < s.size() && ascii::is_punct(s[i + 1])) {
      // An escaped bracket is content and does not close the label, so "[\]]" is valid.
      has_content = true;
      i += 2;
      continue;
    }
    if (!(c == ' ' || c == '\t' || is_line_end(c))) {
      has_content = true;
    }
    ++i;
  }
  return std::nullopt;
}

std::size_t skip_space_one_line_end(std::string_view s, std::size_t pos) {
  while (pos < s.size() && is_space_or_tab(s[pos])) {
    ++pos;
  }
  if (pos < s.size() && is_line_end(s[pos])) {
    // CR LF counts as a single line end. A second line end is left in place, where the caller can
    // see the blank line.
    if (s[pos] == '\r' && pos + 1 < s.size() && s[pos + 1] == '\n') {
      ++pos;
    }
    ++pos;
    while (pos < s.size() && is_space_or_tab(s[pos])) {
      ++pos;
    }
  }
  return pos;
}

std::size_t match_html_tag(std::string_view s, std::size_t pos) {
  std::size_t i = pos + 1;
  if (i < s.size() && s[i] == '/') {
    const std::size_t name_end = match_tag_name(s, i + 1);
    if (name_end == i + 1) {
      return 0;
    }
    i = skip_html_space(s, name_end);
    // A closing tag takes no attributes, just optional white space before '>'.
    return i < s.size() && s[i] == '>' ? i + 1 - pos : 0;
  }
  const std::size_t name_end = match_tag_name(s, i);
  if (name_end == i) {
    return 0;
  }
  i = name_end;
  // Each round consumes one attribute. `i` stays at the end of the last piece, so the next round
  // can tell whether white space followed it.
  while (true) {
    const std::size_t after_space = skip_html_space(s, i);
    if (after_space >= s.size()) {
      return 0;
    }
    if (s[after_space] == '>') {
      return after_space + 1 - pos;
    }
    if (s[after_space] == '/') {
      // A slash is accepted only as part of "/>".
      return after_space + 1 < s.size() && s[after_space + 1] == '>' ? after_space + 2 - pos : 0;
    }
    // An attribute needs white space before it.
    if (after_space == i) {
      return 0;
    }
    std::size_t j = after_space;
    const char first = s[j];
    if (!(ascii::is_alpha(first) || first == '_' || first == ':')) {
      return 0;
    }
    ++j;
    while (j < s.size() &&
           (ascii::is_alnum(s[j]) || s[j] == '_' || s[j] == '.' || s[j] == ':' || s[j] == '-')) {
      ++j;
    }
    // When no '=' follows, `i` stays right after the name, so in "<a b c>" the space skipped while
    // looking for '=' still separates the next attribute.
    i = j;
    const std::size_t before_eq = skip_html_space(s, j);
    if (before_eq < s.size() && s[before_eq] == '=') {
      std::size_t v = skip_html_space(s, before_eq + 1);
      if (v >= s.size()) {
        return 0;
      }
      if (s[v] == '"' || s[v] == '\'') {
        // A quoted value ends at the next quote of the same kind; there are no escapes, and '>' or
        // line ends may occur inside.
        const std::size_t close = s.find(s[v], v + 1);
        if (close == std::string_view::npos) {
          return 0;
        }
        i = close + 1;
      } else {
        const std::size_t start = v;
        while (v < s.size()) {
          const char c = s[v];
          if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '"' ||
              c == '\'' || c == '=' || c == '<' || c == '>' || c == '`') {
            break;
          }
          ++v;
        }
        // An unquoted value cannot be empty, so "<a b=>" is no tag.
        if (v == start) {
          return 0;
        }
        i = v;
      }
    }
  }
}

bool is_block_tag_name(std::string_view name) {
  // The size must match the list: a larger one would add empty entries, and an empty name would
  // then be found.
  static constexpr std::array<std::string_view, 62> k_names{
      "address", "article",  "aside",   "base",     "basefont", "blockquote", "body",
      "caption", "center",   "col",     "colgroup", "dd",       "details",    "dialog",
      "dir",     "div",      "dl",      "dt",       "fieldset", "figcaption", "figure",
      "footer",  "form",     "frame",   "frameset", "h1",       "h2",         "h3",
      "h4",      "h5",       "h6",      "head",     "header",   "hr",         "html",
      "iframe",  "legend",   "li",      "link",     "main",     "menu",       "menuitem",
      "nav",     "noframes", "ol",      "optgroup", "option",   "p",          "param",
      "search",  "section",  "summary", "table",    "tbody",    "td",         "tfoot",
      "th",      "thead",    "title",   "tr",       "track",    "ul"};
  // The longest names, "blockquote" and "figcaption", have 10 letters. Adding a longer name means
  // raising this bound.
  if (name.size() > 10) {
    return false;
  }
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return std::find(k_names.begin(), k_names.end(), lower) != k_names.end();
}

} // namespace platform::markdown::detail
