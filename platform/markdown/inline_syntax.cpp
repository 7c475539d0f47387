/*
 * Recognises link targets, autolinks and raw HTML that begin at a given position of a text.
 * Success yields the index just past the construct; failure yields an empty result, or npos for
 * raw HTML, and the caller may then treat the opening character as text. The link functions keep
 * no state. The HTML scanner remembers, for each kind of closer, from where a search has already
 * failed, which holds only for the one text it was made for.
 */
#include "platform/markdown/inline_syntax.hpp"

#include "platform/ascii/ascii.hpp"
#include "platform/markdown/text.hpp"

#include <algorithm>

namespace platform::markdown::detail {

namespace {

constexpr std::size_t k_npos = std::string_view::npos;

} // namespace

std::optional<Resource> parse_resource(std::string_view s, std::size_t pos) {
  if (pos >= s.size() || s[pos] != '(') {
    return std::nullopt;
  }
  auto skip_ws = [&](std::size_t p) {
    while (p < s.size() && (is_space_or_tab(s[p]) || is_line_end(s[p]))) {
      ++p;
    }
    return p;
  };
  std::size_t p = skip_ws(pos + 1);
  Resource t;
  if (p < s.size() && s[p] == ')') {
    t.end = p + 1;
    return t;
  }
  const auto destination = parse_destination(s, p);
  // Without a destination this stays at the current position, and what follows is still tried as a
  // title.
  std::size_t after_destination = p;
  if (destination) {
    t.url = destination->text;
    after_destination = destination->end;
  }
  p = skip_ws(after_destination);
  if (p < s.size() && s[p] == ')') {
    t.end = p + 1;
    return t;
  }
  if (p == after_destination && destination) {
    return std::nullopt; // a title needs white space before it
  }
  const auto title = parse_title(s, p);
  if (!title) {
    return std::nullopt;
  }
  t.title = title->text;
  p = skip_ws(title->end);
  if (p < s.size() && s[p] == ')') {
    t.end = p + 1;
    return t;
  }
  return std::nullopt;
}

std::optional<Autolink> match_autolink(std::string_view s, std::size_t pos) {
  const std::size_t start = pos + 1;
  std::size_t i = start;
  // <scheme:rest>
  if (i < s.size() && ascii::is_alpha(s[i])) {
    std::size_t j = i + 1;
    // A scheme has 2 to 32 characters: `<c:x>` fails the lower limit, and a longer name stops at
    // 32 without meeting its colon.
    while (j < s.size() && j - i < 32 &&
           (ascii::is_alpha(s[j]) || ascii::is_digit(s[j]) || s[j] == '+' || s[j] == '.' ||
            s[j] == '-')) {
      ++j;
    }
    if (j - i >= 2 && j < s.size() && s[j] == ':') {
      std::size_t k = j + 1;
      while (k < s.size()) {
        // Unsigned, because a byte from 0x80 up could be negative as a plain char and would then
        // count as a control character.
        const auto ch = static_cast<unsigned char>(s[k]);
        if (ch == '>' || ch == '<' || ch <= 0x20 || ch == 0x7F) {
          break;
        }
        ++k;
      }
      if (k < s.size() && s[k] == '>') {
        const std::string_view uri = s.substr(start, k - start);
        return Autolink{k + 1, std::string(uri), uri};
      }
    }
  }
  // <local@domain>
  auto is_local = [](char ch) {
    return ascii::is_alpha(ch) || ascii::is_digit(ch) ||
           std::string_view(".!#$%&'*+/=?^_`{|}~-").find(ch) != k_npos;
  };
  // The scheme attempt moved only `j` and `k`, so the address test begins again at the first
  // character.
  while (i < s.size() && is_local(s[i])) {
    ++i;
  }
  if (i == start || i >= s.size() || s[i] != '@') {
    return std::nullopt;
  }
  ++i;
  while (true) {
    const std::size_t label_start = i;
    // A label of 64 characters stops at 63, and the next character is then neither '.' nor '>', so
    // the address is refused.
    while (i < s.size() && i - label_start < 63 &&
           (ascii::is_alpha(s[i]) || ascii::is_digit(s[i]) || s[i] == '-')) {
      ++i;
    }
    // The empty label is tested first, which keeps the two index reads inside the text.
    if (i == label_start || s[label_start] == '-' || s[i - 1] == '-') {
      return std::nullopt;
    }
    if (i < s.size() && s[i] == '.') {
      ++i;
      continue;
    }
    break;
  }
  if (i >= s.size() || s[i] != '>') {
    return std::nullopt;
  }
  const std::string_view address = s.substr(start, i - start);
  return Autolink{i + 1, "mailto:" + std::string(address), address};
}

// The end of `close` at or after `from`.
std::size_t RawHtmlScanner::find_close(std::string_view close, std::size_t from,
                                       std::size_t& no_close_after) {
  // After a failure from index 10, a search from 25 fails at once, while one from 4 must still
  // look.
  if (no_close_after != k_npos && from >= no_close_after) {
    return k_npos;
  }
  const std::size_t found = m_s.find(close, from);
  if (found == k_npos) {
    no_close_after = std::min(no_close_after, from);
    return k_npos;
  }
  return found + close.size();
}

std::size_t RawHtmlScanner::match(std::size_t pos) {
  const std::size_t start = pos;
  std::size_t end = k_npos;
  if (m_s.compare(start, 4, "<!--") == 0) {
    // `<!-->` and `<!--->` are whole comments whose closer overlaps the opener, so the search from
    // `start + 4` would miss them.
    if (m_s.compare(start + 4, 1, ">") == 0) {
      end = start + 5;
    } else if (m_s.compare(start + 4, 2, "->") == 0) {
      end = start + 6;
    } else {
      end = find_close("-->", start + 4, m_no_comment_close);
    }
  } else if (m_s.compare(start, 2, "<?") == 0) {
    end = find_close("?>", start + 2, m_no_pi_close);
  } else if (m_s.compare(start, 9, "<![CDATA[") == 0) {
    end = find_close("]]>", start + 9, m_no_cdata_close);
  } else if (start + 2 < m_s.size() && m_s[start + 1] == '!' && ascii::is_alpha(m_s[start + 2])) {
    end = find_close(">", start + 2, m_no_declaration_close);
  } else {
    const std::size_t len = match_html_tag(m_s, start);
    // A length of 0 means no tag, and `end` stays npos.
    if (len > 0) {
      end = start + len;
    }
  }
  return end;
}

} // namespace platform::markdown::detail
