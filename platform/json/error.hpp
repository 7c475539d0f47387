#pragma once

#include "platform/error/error.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::json {

// Where a reading error arose in the text: line from 1; column = bytes consumed on that line,
// a byte at fault counting as consumed (so 0 only at the very start of a line).
struct Position {
  std::size_t line = 0;
  std::size_t column = 0;
  friend bool operator==(const Position&, const Position&) = default;
};

// One step of the path from the top of a document to the failing value.
struct PathSegment {
  enum class Kind { Key, Index, Unknown };
  Kind kind = Kind::Unknown;
  std::string key;
  std::size_t index = 0;
  friend bool operator==(const PathSegment&, const PathSegment&) = default;
};

// The one error of JSON reading and writing. The display form is the message, then
// " at line {} column {}" when the text form gave a position; in path-tracking mode the path
// text and ": " stand before it. Debug form: `Error("msg", line: 1, column: 25)`.
class Error : public platform::Error {
public:
  enum class Category {
    // Malformed JSON text.
    Syntax,
    // Well-formed JSON that does not fit the expected type.
    Data,
    // The text ended too early.
    Eof,
    // A value that cannot be written as JSON (invalid UTF-8, too deep).
    Write,
  };

  Error(Category category, std::string message)
      : m_category(category), m_message(std::move(message)) {}
  Error(Category category, std::string message, Position position)
      : m_category(category), m_message(std::move(message)), m_position(position) {}

  Category category() const { return m_category; }
  // The message without position or path, e.g. "missing field `id`".
  const std::string& message() const { return m_message; }
  // Absent for errors of the JSON-value form and of writing.
  const std::optional<Position>& position() const { return m_position; }
  // The message followed by " at line {} column {}" when there is a position.
  std::string message_with_position() const;
  // True when the error came from a path-tracking reader.
  bool has_path() const { return m_path_tracked; }
  // The path from the top of the document (empty for the top itself).
  std::vector<PathSegment> path() const;
  // Keys joined by ".", indexes as "[i]", "?" for an unknown step, "." for the empty path.
  std::string path_text() const;

  std::string display() const override;
  void write_debug(debug::Writer& w) const override;

  // Used by readers while the error travels up: they add the step they were reading.
  void add_outer_key(std::string_view key);
  void add_outer_index(std::size_t index);
  void set_position(std::optional<Position> position) {
    m_position = position;
    m_offset.reset();
  }
  // A text reader records the byte offset of a fault and turns it into line and column only
  // when the error leaves it: counting lines is a pass over the text before the fault, which
  // the many errors that untagged readings drop must not pay.
  void set_offset(std::size_t offset) {
    m_offset = offset;
    m_position.reset();
  }
  const std::optional<std::size_t>& offset() const { return m_offset; }
  void mark_path_tracked() { m_path_tracked = true; }

private:
  Category m_category;
  std::string m_message;
  std::optional<Position> m_position;
  std::optional<std::size_t> m_offset;
  // Innermost step first: steps are added while unwinding.
  std::vector<PathSegment> m_reversed_path;
  bool m_path_tracked = false;
};

} // namespace platform::json
