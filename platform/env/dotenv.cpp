/*
 * Finds a `.env` file, reads it up to a size limit, parses it and merges the entries into the
 * process environment; load_dotenv runs these steps in that order and gives up silently when the
 * search or the read yields nothing. The parser keeps one cursor in the text, and a malformed
 * entry ends the whole parse with the entries collected so far. The merge replaces `environ`
 * itself, so it must not run while another thread uses the environment.
 */
#include "platform/env/dotenv.hpp"

#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <vector>

namespace platform::env {
namespace {

constexpr std::size_t k_max_file_size = std::size_t{1024} * 1024;

// Adds the entries whose names the process environment does not hold yet (of two entries for one
// name the first counts) in one pass. One setenv per entry would rescan and copy the whole
// environment each time: quadratic in the length of the file.
void add_missing_to_process(const std::vector<Variable>& entries) {
  std::unordered_set<std::string_view> names;
  std::vector<char*> merged;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    names.insert(text.substr(0, text.find('=')));
    merged.push_back(*entry);
  }
  // The process keeps pointing into these for its whole life, as it does for putenv, and past
  // the static destructors: libraries read the environment from their own exit handlers. So
  // they are never freed.
  static auto& texts = *new std::deque<std::string>;
  static auto& arrays = *new std::deque<std::vector<char*>>;
  const std::size_t before = merged.size();
  for (const auto& entry : entries) {
    if (names.contains(entry.name)) {
      continue;
    }
    // A deque leaves its elements in place when it grows at the end, so pointers in `merged` and
    // views in `names` into earlier strings stay valid. A vector could move short strings and
    // leave them dangling.
    texts.push_back(entry.name + "=" + entry.value);
    const std::string& text = texts.back();
    names.insert(std::string_view(text).substr(0, entry.name.size()));
    merged.push_back(texts.back().data());
  }
  if (merged.size() == before) {
    return;
  }
  merged.push_back(nullptr);
  arrays.push_back(std::move(merged));
  // Moving the vector hands over its buffer, and each call that adds something keeps its own
  // array, so pointers into an earlier one stay readable.
  environ = arrays.back().data();
}

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

bool is_name_start(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool is_name_char(char c) {
  return is_name_start(c) || (c >= '0' && c <= '9');
}

class Parser {
public:
  explicit Parser(std::string_view text) : m_text(text) {}

  std::vector<Variable> run() {
    std::vector<Variable> entries;
    // Some editors start UTF-8 files with a byte order mark.
    if (m_text.starts_with("\xEF\xBB\xBF")) {
      m_pos = 3;
    }
    while (true) {
      skip_blanks_and_cr();
      if (at_end()) {
        break;
      }
      if (peek() == '\n') {
        ++m_pos;
        continue;
      }
      if (peek() == '#') {
        skip_to_next_line();
        continue;
      }
      auto entry = entry_line();
      if (!entry) {
        break;
      }
      entries.push_back(std::move(*entry));
    }
    return entries;
  }

private:
  bool at_end() const { return m_pos >= m_text.size(); }
  // Callers check at_end() first: operator[] on a string_view has no bounds check to rely on.
  char peek() const { return m_text[m_pos]; }

  void skip_blanks() {
    while (!at_end() && is_blank(peek())) {
      ++m_pos;
    }
  }
  void skip_blanks_and_cr() {
    while (!at_end() && (is_blank(peek()) || peek() == '\r')) {
      ++m_pos;
    }
  }
  void skip_to_next_line() {
    const std::size_t newline = m_text.find('\n', m_pos);
    m_pos = newline == std::string_view::npos ? m_text.size() : newline + 1;
  }

  std::optional<Variable> entry_line() {
    constexpr std::string_view k_export = "export";
    // The prefix counts only before a blank, so "export=1" sets a variable called export, while
    // "export =1" leaves no name and is malformed.
    if (m_text.substr(m_pos).starts_with(k_export) && m_pos + k_export.size() < m_text.size() &&
        is_blank(m_text[m_pos + k_export.size()])) {
      m_pos += k_export.size();
      skip_blanks();
    }
    const std::size_t name_start = m_pos;
    if (at_end() || !is_name_start(peek())) {
      return std::nullopt;
    }
    while (!at_end() && is_name_char(peek())) {
      ++m_pos;
    }
    std::string name(m_text.substr(name_start, m_pos - name_start));
    skip_blanks();
    if (at_end() || peek() != '=') {
      return std::nullopt;
    }
    ++m_pos;
    const std::size_t value_start = m_pos;
    skip_blanks();
    std::optional<std::string> value;
    if (!at_end() && peek() == '\'') {
      value = single_quoted();
    } else if (!at_end() && peek() == '"') {
      value = double_quoted();
    } else {
      // Going back to just after "=" lets unquoted() see the blank before a "#": "C= #only" gives
      // an empty value, whereas starting at the "#" would keep "#only".
      m_pos = value_start;
      value = unquoted();
    }
    // The C environment ends a string at its first NUL, so such a value would be cut short.
    if (!value || value->find('\0') != std::string::npos) {
      return std::nullopt;
    }
    return Variable{std::move(name), std::move(*value)};
  }

  std::optional<std::string> single_quoted() {
    const std::size_t close = m_text.find('\'', m_pos + 1);
    if (close == std::string_view::npos) {
      return std::nullopt;
    }
    std::string value(m_text.substr(m_pos + 1, close - m_pos - 1));
    m_pos = close + 1;
    return end_after_quote() ? std::optional(std::move(value)) : std::nullopt;
  }

  std::optional<std::string> double_quoted() {
    std::string value;
    ++m_pos;
    while (!at_end()) {
      const char c = peek();
      if (c == '"') {
        ++m_pos;
        return end_after_quote() ? std::optional(std::move(value)) : std::nullopt;
      }
      // An escape is consumed as a pair, so an escaped quote does not close the value. Other
      // backslashes fall through and are copied: \t stays two characters.
      if (c == '\\' && m_pos + 1 < m_text.size()) {
        const char next = m_text[m_pos + 1];
        if (next == 'n') {
          value += '\n';
          m_pos += 2;
          continue;
        }
        if (next == '"' || next == '\\') {
          value += next;
          m_pos += 2;
          continue;
        }
      }
      value += c;
      ++m_pos;
    }
    return std::nullopt; // unterminated
  }

  // The rest of the line, cut at a blank followed by "#", trimmed.
  std::string unquoted() {
    const std::size_t newline = m_text.find('\n', m_pos);
    const std::size_t end = newline == std::string_view::npos ? m_text.size() : newline;
    std::string_view rest = m_text.substr(m_pos, end - m_pos);
    m_pos = newline == std::string_view::npos ? m_text.size() : newline + 1;
    for (std::size_t i = 0; i < rest.size(); ++i) {
      // Without a blank before it, "#" is part of the value: "a#b" stays whole, and so does "#x"
      // right after "=".
      if (rest[i] == '#' && (i == 0 ? false : is_blank(rest[i - 1]))) {
        rest = rest.substr(0, i);
        break;
      }
    }
    while (!rest.empty() && (is_blank(rest.front()))) {
      rest.remove_prefix(1);
    }
    while (!rest.empty() && (is_blank(rest.back()) || rest.back() == '\r')) {
      rest.remove_suffix(1);
    }
    return std::string(rest);
  }

  // Only blanks and a comment may follow a closing quote on its line.
  bool end_after_quote() {
    // A "#" may touch the closing quote here, unlike in unquoted values. On success the cursor is
    // on the next line or at the end, where run() goes on.
    skip_blanks_and_cr();
    if (at_end()) {
      return true;
    }
    if (peek() == '\n' || peek() == '#') {
      skip_to_next_line();
      return true;
    }
    return false;
  }

  std::string_view m_text;
  std::size_t m_pos = 0;
};

std::optional<std::string> read_bounded(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  std::string text;
  // One byte more than allowed tells a full file from an oversized one without asking for its
  // size: 1048576 bytes read pass, 1048577 do not.
  text.resize(k_max_file_size + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer sets eofbit and failbit, which is the normal case; badbit is
  // what marks a failed read.
  if (in.bad()) {
    return std::nullopt;
  }
  const auto count = static_cast<std::size_t>(in.gcount());
  if (count > k_max_file_size) {
    return std::nullopt;
  }
  text.resize(count);
  return text;
}

} // namespace

std::vector<Variable> parse_dotenv(std::string_view text) {
  return Parser(text).run();
}

std::optional<std::filesystem::path> find_dotenv(const std::filesystem::path& working_dir) {
  std::error_code error;
  std::filesystem::path dir = std::filesystem::absolute(working_dir, error);
  if (error) {
    dir = working_dir;
  }
  // Removes "." and ".." from the text of the path, since parent_path() just drops the last
  // component: the parent of "/a/.." would be "/a".
  dir = dir.lexically_normal();
  while (true) {
    const std::filesystem::path candidate = dir / ".env";
    if (std::filesystem::is_regular_file(candidate, error)) {
      return candidate;
    }
    const std::filesystem::path parent = dir.parent_path();
    // The root is its own parent, and a relative path runs out to an empty one; either ends the
    // climb.
    if (parent.empty() || parent == dir) {
      return std::nullopt;
    }
    dir = parent;
  }
}

void load_dotenv(const std::filesystem::path& working_dir) {
  const auto file = find_dotenv(working_dir);
  if (!file) {
    return;
  }
  const auto text = read_bounded(*file);
  if (!text) {
    return;
  }
  add_missing_to_process(parse_dotenv(*text));
}

} // namespace platform::env
