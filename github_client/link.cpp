/*
 * Parses a Link header value in one pass from left to right, without backtracking.
 * parse_link_header finds the start of each link and parse_link reads its target and parameters
 * from the same Cursor, so each step carries on where the last one stopped. The first breach of
 * the grammar gives up the whole value, including links already read.
 */
#include "github_client/link.hpp"

#include "platform/ascii/ascii.hpp"
#include "platform/http/message.hpp"

namespace github_client {

namespace {

// Holds only a view, so the text must outlive the cursor. peek does no bounds check; callers test
// at_end first.
class Cursor {
public:
  explicit Cursor(std::string_view text) : m_text(text) {}

  bool at_end() const { return m_pos >= m_text.size(); }
  char peek() const { return m_text[m_pos]; }
  void advance() { ++m_pos; }

  void skip_ows() {
    while (!at_end() && (peek() == ' ' || peek() == '\t')) {
      advance();
    }
  }
  bool take(char c) {
    if (!at_end() && peek() == c) {
      advance();
      return true;
    }
    return false;
  }
  std::string token() {
    std::string out;
    while (!at_end() && platform::http::is_token_char(peek())) {
      out += peek();
      advance();
    }
    return out;
  }
  // After the opening quote: the unescaped content up to the closing quote.
  std::optional<std::string> quoted_rest() {
    std::string out;
    while (!at_end()) {
      char c = peek();
      advance();
      if (c == '"') {
        return out;
      }
      // A backslash makes the next character plain text, so \" does not close the string. The
      // control check below still applies to that character.
      if (c == '\\') {
        if (at_end()) {
          return std::nullopt;
        }
        c = peek();
        advance();
      }
      // The cast matters where char is signed: bytes from 0x80 up would be negative and count as
      // controls.
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
        return std::nullopt;
      }
      out += c;
    }
    return std::nullopt;
  }
  // After "<": the reference up to ">"; blanks and controls are not part of a reference.
  std::optional<std::string> target_rest() {
    std::string out;
    while (!at_end()) {
      const char c = peek();
      advance();
      if (c == '>') {
        return out;
      }
      if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) {
        return std::nullopt;
      }
      out += c;
    }
    return std::nullopt;
  }

private:
  std::string_view m_text;
  std::size_t m_pos = 0;
};

// Expects "<" to be taken already. Stops in front of the comma, which parse_link_header then
// skips.
std::optional<Link> parse_link(Cursor& c) {
  Link link;
  auto target = c.target_rest();
  if (!target) {
    return std::nullopt;
  }
  link.target = std::move(*target);
  while (true) {
    c.skip_ows();
    if (c.at_end() || c.peek() == ',') {
      return link;
    }
    if (!c.take(';')) {
      return std::nullopt;
    }
    c.skip_ows();
    std::string name = c.token();
    if (name.empty()) {
      return std::nullopt;
    }
    for (char& ch : name) {
      ch = platform::ascii::to_lower(ch);
    }
    c.skip_ows();
    std::string value;
    if (c.take('=')) {
      c.skip_ows();
      if (c.take('"')) {
        auto quoted = c.quoted_rest();
        if (!quoted) {
          return std::nullopt;
        }
        value = std::move(*quoted);
      } else {
        value = c.token();
        // `rel=` is refused here, while `rel=""` takes the quoted branch and keeps an empty value.
        if (value.empty()) {
          return std::nullopt;
        }
      }
    }
    link.params.emplace_back(std::move(name), std::move(value));
  }
}

} // namespace

bool Link::has_relation(std::string_view relation) const {
  for (const auto& [name, value] : params) {
    if (name != "rel") {
      continue;
    }
    // Only the first "rel" counts; relation types are separated by blanks.
    std::size_t start = 0;
    while (start < value.size()) {
      const std::size_t blank = value.find_first_of(" \t", start);
      // For "prev NEXT" the first turn compares characters 0 to 4, the second 5 to 9. The last
      // piece ends at size(), so the next start lies past it and the loop stops.
      const std::size_t end = blank == std::string::npos ? value.size() : blank;
      if (platform::ascii::equals_ignore_case(std::string_view(value).substr(start, end - start),
                                              relation)) {
        return true;
      }
      start = end + 1;
    }
    return false;
  }
  return false;
}

std::optional<std::vector<Link>> parse_link_header(std::string_view value) {
  std::vector<Link> links;
  Cursor c(value);
  while (true) {
    c.skip_ows();
    if (c.at_end()) {
      return links;
    }
    // Skipping stray commas lets " , ," yield an empty list instead of a refusal.
    if (c.take(',')) {
      continue;
    }
    if (!c.take('<')) {
      return std::nullopt;
    }
    auto link = parse_link(c);
    if (!link) {
      return std::nullopt;
    }
    links.push_back(std::move(*link));
  }
}

} // namespace github_client
