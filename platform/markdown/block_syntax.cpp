/*
 * Recognises CommonMark block constructs at a given position: HTML blocks, thematic breaks, setext
 * underlines and link reference definitions. The functions keep no state and consume nothing; they
 * report a kind, a level, a yes or no, or an end index, and the caller acts on it. The number from
 * `html_block_start` has to be kept while the block is open, because `html_block_ends` needs it to
 * pick the closing text.
 */
#include "platform/markdown/block_syntax.hpp"

#include "platform/ascii/ascii.hpp"
#include "platform/markdown/text.hpp"

namespace platform::markdown::detail {

namespace {

char lower_ascii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

// `prefix` must be given in lower case, since only the text is folded. `pos` may equal the size of
// `s` but not exceed it, or the subtraction wraps and the length check passes.
bool starts_with_ci(std::string_view s, std::size_t pos, std::string_view prefix) {
  if (s.size() - pos < prefix.size()) {
    return false;
  }
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (lower_ascii(s[pos + i]) != prefix[i]) {
      return false;
    }
  }
  return true;
}

bool contains_ci(std::string_view s, std::string_view needle) {
  // Written as a sum because `s.size() - needle.size()` would wrap for a needle longer than the
  // text.
  for (std::size_t i = 0; i + needle.size() <= s.size(); ++i) {
    if (starts_with_ci(s, i, needle)) {
      return true;
    }
  }
  return false;
}

bool rest_is_blank(std::string_view s, std::size_t pos) {
  for (std::size_t i = pos; i < s.size(); ++i) {
    if (!is_space_or_tab(s[i])) {
      return false;
    }
  }
  return true;
}

std::string_view trim(std::string_view s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && is_space_or_tab(s[b])) {
    ++b;
  }
  while (e > b && is_space_or_tab(s[e - 1])) {
    --e;
  }
  return s.substr(b, e - b);
}

// Returns the CommonMark start condition, 1 to 7, or 0 for none. `s[pos]` must be the opening
// angle bracket, which the checks for 4 and 6 skip without testing. `may_be_seventh` exists
// because kind 7 alone cannot interrupt a paragraph.
int html_block_start(std::string_view s, std::size_t pos, bool may_be_seventh) {
  for (std::string_view tag : {"<script", "<pre", "<style", "<textarea"}) {
    if (starts_with_ci(s, pos, tag)) {
      const std::size_t after = pos + tag.size();
      // The name must end here: `<pre>` and a bare `<pre` at the end of the line count, `<prefix>`
      // does not.
      if (after == s.size() || is_space_or_tab(s[after]) || s[after] == '>') {
        return 1;
      }
    }
  }
  if (s.compare(pos, 4, "<!--") == 0) {
    return 2;
  }
  if (s.compare(pos, 2, "<?") == 0) {
    return 3;
  }
  if (s.compare(pos, 9, "<![CDATA[") == 0) {
    return 5;
  }
  // The required letter keeps comments and CDATA out, while `<!DOCTYPE` qualifies.
  if (pos + 2 < s.size() && s[pos + 1] == '!' && ascii::is_alpha(s[pos + 2])) {
    return 4;
  }
  std::size_t i = pos + 1;
  if (i < s.size() && s[i] == '/') {
    ++i;
  }
  const std::size_t name_start = i;
  while (i < s.size() && (ascii::is_alpha(s[i]) || ascii::is_digit(s[i]))) {
    ++i;
  }
  if (i > name_start && is_block_tag_name(s.substr(name_start, i - name_start))) {
    if (i == s.size() || is_space_or_tab(s[i]) || s[i] == '>' || s.compare(i, 2, "/>") == 0) {
      return 6;
    }
  }
  if (may_be_seventh) {
    const std::size_t len = match_html_tag(s, pos);
    if (len > 0 && rest_is_blank(s, pos + len)) {
      const bool closing = s[pos + 1] == '/';
      std::size_t n = pos + (closing ? 2 : 1);
      std::size_t n_end = n;
      // The hyphen is part of the name, so `<pre-view>` is not mistaken for pre.
      while (n_end < s.size() &&
             (ascii::is_alpha(s[n_end]) || ascii::is_digit(s[n_end]) || s[n_end] == '-')) {
        ++n_end;
      }
      std::string name;
      for (std::size_t k = n; k < n_end; ++k) {
        name.push_back(lower_ascii(s[k]));
      }
      // `<pre>` has already returned 1, but `</pre>` and `<pre/>` get this far and are refused.
      if (name != "script" && name != "style" && name != "pre" && name != "textarea") {
        return 7;
      }
    }
  }
  return 0;
}

bool html_block_ends(int kind, std::string_view line) {
  switch (kind) {
  case 1:
    return contains_ci(line, "</script>") || contains_ci(line, "</pre>") ||
           contains_ci(line, "</style>") || contains_ci(line, "</textarea>");
  case 2:
    return line.find("-->") != std::string_view::npos;
  case 3:
    return line.find("?>") != std::string_view::npos;
  case 4:
    return line.find('>') != std::string_view::npos;
  case 5:
    return line.find("]]>") != std::string_view::npos;
  // Kinds 6 and 7 have no closing text; a blank line ends them, which the caller has to detect.
  default:
    return false;
  }
}

bool is_thematic_break(std::string_view s, std::size_t pos) {
  if (pos >= s.size()) {
    return false;
  }
  const char c = s[pos];
  if (c != '*' && c != '-' && c != '_') {
    return false;
  }
  std::size_t count = 0;
  for (std::size_t i = pos; i < s.size(); ++i) {
    if (s[i] == c) {
      ++count;
    } else if (!is_space_or_tab(s[i])) {
      return false;
    }
  }
  // `* * *` counts three and passes, `**` is too short, and `**-` has already failed on the mixed
  // marker.
  return count >= 3;
}

// The markers must form one run: `==` gives 1, a single `-` gives 2, and `- -` gives 0. A line
// like `---` also satisfies `is_thematic_break`, so the caller's order of checks decides.
int setext_level(std::string_view s, std::size_t pos) {
  if (pos >= s.size()) {
    return 0;
  }
  const char c = s[pos];
  if (c != '=' && c != '-') {
    return 0;
  }
  std::size_t i = pos;
  while (i < s.size() && s[i] == c) {
    ++i;
  }
  if (!rest_is_blank(s, i)) {
    return 0;
  }
  return c == '=' ? 1 : 2;
}

std::optional<DefinitionSyntax> parse_definition(std::string_view s, std::size_t pos) {
  const auto label_end = parse_label(s, pos);
  if (!label_end || *label_end >= s.size() || s[*label_end] != ':') {
    return std::nullopt;
  }
  const std::size_t p = skip_space_one_line_end(s, *label_end + 1);
  auto destination = parse_destination(s, p);
  if (!destination) {
    return std::nullopt;
  }
  // Only blanks may follow on the line; returns the index after its line end.
  auto line_end_after = [&](std::size_t q) -> std::optional<std::size_t> {
    while (q < s.size() && is_space_or_tab(s[q])) {
      ++q;
    }
    if (q == s.size()) {
      return q;
    }
    if (!is_line_end(s[q])) {
      return std::nullopt;
    }
    // CR LF is a single line end; stepping by one would leave the LF behind as an empty line.
    return q + ((s[q] == '\r' && q + 1 < s.size() && s[q + 1] == '\n') ? 2 : 1);
  };
  DefinitionSyntax out;
  std::optional<std::size_t> end;
  const std::size_t title_start = skip_space_one_line_end(s, destination->end);
  // White space must separate the title from the destination. In `[a]: <b>"t"` there is none, so
  // no title is tried and the leftover text rejects the definition.
  if (title_start > destination->end) {
    if (auto title = parse_title(s, title_start)) {
      end = line_end_after(title->end);
      if (end) {
        out.title = std::move(title->text);
      }
    }
  }
  // Without a usable title, the line must end after the destination. A failed title on the next
  // line is thus left outside the definition, while one on the same line makes the whole parse
  // fail.
  if (!end) {
    end = line_end_after(destination->end);
  }
  if (!end) {
    return std::nullopt;
  }
  out.end = *end;
  // `*label_end` is one past the closing bracket, hence the 2: for `[foo]:` at 0 it is 5, and
  // three characters from index 1 give foo.
  out.label = std::string(s.substr(pos + 1, *label_end - pos - 2));
  out.url = std::move(destination->text);
  return out;
}

} // namespace platform::markdown::detail
