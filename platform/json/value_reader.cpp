/*
 * Walks a generic JSON value through a cursor, `m_current`, and a stack with one frame per open
 * array or object. Opening a container pushes a frame, the first/next calls move the cursor to a
 * child, and the call that finds no further child pops the frame. Scalar reads look at the cursor
 * without moving it, so callers peek at the type first and let the enclosing container advance.
 * Failures are thrown as `Error` with a message and no position.
 */
#include "platform/json/value_reader.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <vector>

namespace platform::json {

struct ValueReader::Frames {
  struct Frame {
    // The open container itself; the cursor moves on to its children, so the way back is kept
    // here.
    const nlohmann::json* node;
    // Position in an array; an object leaves it at 0 and advances `it` instead.
    std::size_t index;
    nlohmann::json::const_iterator it;
  };
  std::vector<Frame> stack;
};

// Numbers are copied into a `Number` and strings passed to `describe_string`, so the wording comes
// from the same helpers whatever form was read.
std::string describe_value(const nlohmann::json& value) {
  switch (value.type()) {
  case nlohmann::json::value_t::null:
  case nlohmann::json::value_t::discarded:
    return "null";
  case nlohmann::json::value_t::boolean:
    return value.get<bool>() ? "boolean `true`" : "boolean `false`";
  case nlohmann::json::value_t::number_unsigned: {
    Number n;
    n.kind = Number::Kind::Unsigned;
    n.u = value.get<std::uint64_t>();
    return n.describe();
  }
  case nlohmann::json::value_t::number_integer: {
    Number n;
    n.kind = Number::Kind::Signed;
    n.i = value.get<std::int64_t>();
    return n.describe();
  }
  case nlohmann::json::value_t::number_float: {
    Number n;
    n.kind = Number::Kind::Float;
    n.f = value.get<double>();
    return n.describe();
  }
  case nlohmann::json::value_t::string:
    return describe_string(value.get_ref<const std::string&>());
  case nlohmann::json::value_t::array:
  case nlohmann::json::value_t::binary:
    return "sequence";
  case nlohmann::json::value_t::object:
    return "map";
  }
  return "null";
}

// Root and options are kept as pointers, so both must outlive the reader and the tree must not
// change while it is walked.
ValueReader::ValueReader(const nlohmann::json& root, const ReadOptions& options)
    : m_current(&root), m_frames(std::make_unique<Frames>()), m_options(&options),
      m_track_path(options.track_path) {}

// Defined here because `Frames` is complete only in this file, and `std::unique_ptr` needs the
// complete type to delete it. A moved-from reader has no frames, so it may only be destroyed or
// assigned to.
ValueReader::~ValueReader() = default;
ValueReader::ValueReader(ValueReader&&) noexcept = default;
ValueReader& ValueReader::operator=(ValueReader&&) noexcept = default;

ValueReader ValueReader::reread(Held held) const {
  ValueReader sub(*held, *m_options);
  sub.m_track_path = false;
  // The new reader starts with an empty stack, so the levels open now are carried over. With 3
  // open here, its first container is checked as the fourth level, and rereading cannot get round
  // the nesting bound.
  sub.m_base_depth = m_base_depth + m_frames->stack.size();
  return sub;
}

Token ValueReader::peek() {
  switch (m_current->type()) {
  case nlohmann::json::value_t::null:
  case nlohmann::json::value_t::discarded:
    return Token::Null;
  case nlohmann::json::value_t::boolean:
    return Token::Boolean;
  case nlohmann::json::value_t::number_unsigned:
  case nlohmann::json::value_t::number_integer:
  case nlohmann::json::value_t::number_float:
    return Token::Number;
  case nlohmann::json::value_t::string:
    return Token::String;
  case nlohmann::json::value_t::array:
  case nlohmann::json::value_t::binary:
    return Token::Array;
  case nlohmann::json::value_t::object:
    return Token::Object;
  }
  return Token::Null;
}

// Nothing to consume: the enclosing array or object moves the cursor.
void ValueReader::read_null() {}

bool ValueReader::read_bool() {
  return m_current->get<bool>();
}

Number ValueReader::read_number() {
  Number n;
  switch (m_current->type()) {
  case nlohmann::json::value_t::number_unsigned:
    n.kind = Number::Kind::Unsigned;
    n.u = m_current->get<std::uint64_t>();
    break;
  case nlohmann::json::value_t::number_integer:
    n.kind = Number::Kind::Signed;
    n.i = m_current->get<std::int64_t>();
    break;
  default:
    n.kind = Number::Kind::Float;
    n.f = m_current->get<double>();
    break;
  }
  return n;
}

// The view points into the tree's own string and lives as long as that node is unchanged.
std::string_view ValueReader::read_string() {
  return m_current->get_ref<const std::string&>();
}

namespace {
// `open` counts the levels before the new one. With `max_depth` 2, containers opened at 0 and 1
// pass and the one at 2 throws.
void check_depth(std::size_t open, const ReadOptions& options) {
  if (open >= options.max_depth) {
    throw Error(Error::Category::Syntax, "recursion limit exceeded");
  }
}
} // namespace

std::size_t ValueReader::depth() const {
  return m_base_depth + m_frames->stack.size();
}

void ValueReader::begin_array() {
  check_depth(m_base_depth + m_frames->stack.size(), *m_options);
  m_frames->stack.push_back({m_current, 0, {}});
}

// Must follow `begin_array`. False means the array was empty and its frame is already gone, so
// `next_element` must not be called for it.
bool ValueReader::first_element() {
  auto& top = m_frames->stack.back();
  if (top.node->empty()) {
    m_frames->stack.pop_back();
    return false;
  }
  m_current = &(*top.node)[0];
  return true;
}

bool ValueReader::next_element() {
  auto& top = m_frames->stack.back();
  // For two elements the index goes 0, 1, 2: the first call here yields element 1, the second
  // finds 2 equal to the size and closes the array.
  if (++top.index < top.node->size()) {
    m_current = &(*top.node)[top.index];
    return true;
  }
  m_frames->stack.pop_back();
  return false;
}

void ValueReader::begin_object() {
  check_depth(m_base_depth + m_frames->stack.size(), *m_options);
  m_frames->stack.push_back({m_current, 0, m_current->cbegin()});
}

std::optional<std::string_view> ValueReader::first_key() {
  auto& top = m_frames->stack.back();
  if (top.it == top.node->cend()) {
    m_frames->stack.pop_back();
    return std::nullopt;
  }
  // The cursor goes to the member's value while the key is returned, so the caller can read the
  // value straight away.
  m_current = &top.it.value();
  return std::string_view(top.it.key());
}

std::optional<std::string_view> ValueReader::next_key() {
  auto& top = m_frames->stack.back();
  ++top.it;
  if (top.it == top.node->cend()) {
    m_frames->stack.pop_back();
    return std::nullopt;
  }
  m_current = &top.it.value();
  return std::string_view(top.it.key());
}

// Takes the place of the closing `next_key` call once the one member has been read. It checks the
// whole object's size, so a second member is noticed without visiting it.
void ValueReader::end_single_key_object() {
  auto& top = m_frames->stack.back();
  if (top.node->size() != 1) {
    throw Error(Error::Category::Data, "invalid value: map, expected map with a single key");
  }
  m_frames->stack.pop_back();
}

void ValueReader::fail(std::string message) const {
  throw Error(Error::Category::Data, std::move(message));
}

void ValueReader::fail_at_key(std::string message) const {
  fail(std::move(message));
}

// Describes the value at the cursor, so it must be called before the cursor moves on.
void ValueReader::fail_invalid_type(std::string_view expected) {
  fail(fmt::format("invalid type: {}, expected {}", describe_value(*m_current), expected));
}

void ValueReader::fail_invalid_value(std::string_view found, std::string_view expected) const {
  fail(fmt::format("invalid value: {}, expected {}", found, expected));
}

// Reports the real length from the innermost frame, so the array must still be open: 5 elements
// give "invalid length 5".
void ValueReader::fail_surplus_elements(std::size_t) const {
  fail(fmt::format("invalid length {}, expected fewer elements in array",
                   m_frames->stack.back().node->size()));
}

void ValueReader::fail_expected_value() const {
  fail("expected value");
}

} // namespace platform::json
