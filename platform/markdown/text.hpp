#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Character classes, references and the link syntax shared by the block and inline parsers.
namespace platform::markdown::detail {

inline bool is_space_or_tab(char c) {
  return c == ' ' || c == '\t';
}
inline bool is_line_end(char c) {
  return c == '\n' || c == '\r';
}

// The input with NUL bytes and invalid UTF-8 sequences replaced by U+FFFD: `text` itself when
// it has none, else a copy in `storage`.
std::string_view sanitize(std::string_view text, std::string& storage);

// The code point starting at `pos` (valid UTF-8 assumed); end of text reads as a line end.
char32_t code_point_at(std::string_view s, std::size_t pos);
// The code point ending just before `pos`; start of text reads as a line end.
char32_t code_point_before(std::string_view s, std::size_t pos);
bool is_unicode_whitespace(char32_t c);
// Unicode punctuation (general categories P and S).
bool is_unicode_punct(char32_t c);
void append_utf8(std::string& out, char32_t c);

// At s[pos] == '&': appends the decoded character reference and returns its length, or returns 0
// when no valid reference starts there.
std::size_t parse_entity(std::string_view s, std::size_t pos, std::string& out);
// `s` with backslash escapes and character references resolved.
std::string unescape(std::string_view s);
// The identifier of a link label: white space collapsed and trimmed, then case-folded.
std::string normalize_identifier(std::string_view label);

struct Parsed {
  std::size_t end = 0; // index just after the construct
  std::string text;    // its decoded content
};

// A link destination at `pos` (pointy or bare, may be empty only when pointy).
std::optional<Parsed> parse_destination(std::string_view s, std::size_t pos);
// A link title at `pos` ("…", '…' or (…)).
std::optional<Parsed> parse_title(std::string_view s, std::size_t pos);
// A link label at s[pos] == '[': returns the index after its ']'. At most 999 characters, no
// unescaped brackets, at least one non-blank character.
std::optional<std::size_t> parse_label(std::string_view s, std::size_t pos);
// Skips spaces and tabs with at most one line end among them.
std::size_t skip_space_one_line_end(std::string_view s, std::size_t pos);

// An HTML open or closing tag at s[pos] == '<': its length, or 0.
std::size_t match_html_tag(std::string_view s, std::size_t pos);
// The tag names that start an HTML block of the sixth kind (lower-case compare).
bool is_block_tag_name(std::string_view name);

} // namespace platform::markdown::detail
