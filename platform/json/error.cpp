/*
 * Turns the parts stored in a JSON error into text. Steps are stored innermost first, because a
 * reader adds its own key or index while the error passes up through it, so path and path_text
 * walk the list backwards. display and write_debug show the path only once the error is marked as
 * path-tracked, even if steps were added before.
 */
#include "platform/json/error.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace platform::json {

std::string Error::message_with_position() const {
  if (!m_position) {
    return m_message;
  }
  return fmt::format("{} at line {} column {}", m_message, m_position->line, m_position->column);
}

std::vector<PathSegment> Error::path() const {
  return {m_reversed_path.rbegin(), m_reversed_path.rend()};
}

std::string Error::path_text() const {
  std::string out;
  bool first = true;
  for (auto it = m_reversed_path.rbegin(); it != m_reversed_path.rend(); ++it) {
    // A dot goes before a key or unknown step unless it comes first, and never before an index:
    // key `a`, index 0, key `b` gives `a[0].b`.
    switch (it->kind) {
    case PathSegment::Kind::Index:
      out += fmt::format("[{}]", it->index);
      break;
    case PathSegment::Kind::Key:
      if (!first) {
        out += '.';
      }
      out += it->key;
      break;
    case PathSegment::Kind::Unknown:
      if (!first) {
        out += '.';
      }
      out += '?';
      break;
    }
    first = false;
  }
  // No text means no steps or a lone empty key; both show as a dot.
  if (out.empty()) {
    out = ".";
  }
  return out;
}

std::string Error::display() const {
  if (m_path_tracked) {
    return fmt::format("{}: {}", path_text(), message_with_position());
  }
  return message_with_position();
}

void Error::write_debug(debug::Writer& w) const {
  // Path, line and column are tuple entries so that the pretty form stays aligned.
  auto t = w.tuple("Error");
  t.field(m_message);
  std::string path;
  if (m_path_tracked) {
    path = "path: " + debug::quote(path_text());
    t.field(debug::Verbatim{path});
  }
  std::string line;
  std::string column;
  if (m_position) {
    line = fmt::format("line: {}", m_position->line);
    column = fmt::format("column: {}", m_position->column);
    t.field(debug::Verbatim{line}).field(debug::Verbatim{column});
  }
  t.finish();
}

void Error::add_outer_key(std::string_view key) {
  m_reversed_path.push_back(PathSegment{PathSegment::Kind::Key, std::string(key), 0});
}

void Error::add_outer_index(std::size_t index) {
  m_reversed_path.push_back(PathSegment{PathSegment::Kind::Index, {}, index});
}

} // namespace platform::json
