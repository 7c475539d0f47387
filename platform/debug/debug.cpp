/*
 * Renders debug text in two parts: functions that turn strings and doubles into literals, and a
 * Writer that lays out nested structures. Record, Tuple, List and Map each hold a reference to the
 * Writer and their own entry count, which they pass to begin_entry before a value and to
 * end_entries on closing. The Writer's depth is shared by all open structures, so an inner one has
 * to be finished before its parent goes on, and the Writer has to outlive them.
 */
#include "platform/debug/debug.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <system_error>

namespace platform::debug {

namespace {

// Text escapes control characters (C0, DEL and C1) as `\u{hex}` and keeps other non-ASCII; a
// byte string escapes every byte outside printable ASCII as `\xNN`.
enum class Escaping { Text, Bytes };

// The second byte of a C1 control character (U+0080 to U+009F) after its lead byte 0xC2.
bool is_c1_continuation(unsigned char byte) {
  return byte >= 0x80 && byte <= 0x9f;
}

std::string quoted(std::string_view text, Escaping escaping) {
  std::string out;
  // Room for both quotes and the b prefix; escapes may still make the string grow.
  out.reserve(text.size() + 3);
  out.append(escaping == Escaping::Bytes ? "b\"" : "\"");
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    // C1 controls such as NEL break the line in some viewers, as the C0 ones do.
    if (escaping == Escaping::Text && byte == 0xc2 && i + 1 < text.size() &&
        is_c1_continuation(static_cast<unsigned char>(text[i + 1]))) {
      // After 0xC2 the second byte is the code point itself.
      out.append(fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(text[i + 1])));
      ++i;
      continue;
    }
    switch (c) {
    case '"':
      out.append("\\\"");
      break;
    case '\\':
      out.append("\\\\");
      break;
    case '\n':
      out.append("\\n");
      break;
    case '\r':
      out.append("\\r");
      break;
    case '\t':
      out.append("\\t");
      break;
    default:
      if (escaping == Escaping::Bytes && (byte < 0x20 || byte >= 0x7f)) {
        out.append(fmt::format("\\x{:02x}", byte));
      } else if (escaping == Escaping::Text && (byte < 0x20 || byte == 0x7f)) {
        out.append(fmt::format("\\u{{{:x}}}", byte));
      } else {
        out.push_back(c);
      }
    }
  }
  out.push_back('"');
  return out;
}

} // namespace

std::string quote(std::string_view text) {
  return quoted(text, Escaping::Text);
}

std::string quote_bytes(std::string_view bytes) {
  return quoted(bytes, Escaping::Bytes);
}

std::string format_double(double value) {
  if (std::isnan(value)) {
    return "NaN";
  }
  if (std::isinf(value)) {
    return value < 0 ? "-inf" : "inf";
  }
  char buffer[64];
  // Without a format or precision to_chars picks the shortest text that reads back to the same
  // value, so 1.0 comes out as "1" and gets its ".0" below.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, ec == std::errc() ? end : buffer);
  if (text.find_first_of(".eE") == std::string::npos) {
    text.append(".0");
  }
  return text;
}

void Writer::begin_entry(std::size_t index) {
  if (m_pretty) {
    // The first entry raises the depth for the whole structure; later ones write the comma owed by
    // the entry before.
    if (index == 0) {
      ++m_depth;
    } else {
      m_out.push_back(',');
    }
    m_out.push_back('\n');
    m_out.append(static_cast<std::size_t>(m_depth) * 4, ' ');
  } else if (index > 0) {
    m_out.append(", ");
  }
}

void Writer::end_entries(std::size_t count) {
  // An empty structure has not raised the depth, so it must not lower it, and "[]" stays on one
  // line.
  if (m_pretty && count > 0) {
    m_out.push_back(',');
    --m_depth;
    m_out.push_back('\n');
    m_out.append(static_cast<std::size_t>(m_depth) * 4, ' ');
  }
}

Writer::Record Writer::record(std::string_view name) {
  raw(name);
  return Record(*this);
}

Writer::Tuple Writer::tuple(std::string_view name) {
  raw(name);
  raw("(");
  return Tuple(*this);
}

Writer::List Writer::list() {
  raw("[");
  return List(*this);
}

Writer::Map Writer::map() {
  raw("{");
  return Map(*this);
}

void Writer::Record::open_field(std::string_view name) {
  // The brace waits for the first field, which is how a record without fields prints as its bare
  // name.
  if (m_count == 0) {
    m_w.raw(" {");
    if (!m_w.m_pretty) {
      m_w.raw(" ");
    }
  }
  m_w.begin_entry(m_count++);
  m_w.raw(name);
  m_w.raw(": ");
}

Writer::Record& Writer::Record::masked_field(std::string_view name) {
  open_field(name);
  m_w.raw(k_mask);
  return *this;
}

void Writer::Record::finish() {
  // No field means no brace was opened, so there is none to close.
  if (m_count == 0) {
    return;
  }
  if (!m_w.m_pretty) {
    m_w.raw(" ");
  }
  m_w.end_entries(m_count);
  m_w.raw("}");
}

void Writer::Tuple::open_field() {
  m_w.begin_entry(m_count++);
}

void Writer::Tuple::finish() {
  m_w.end_entries(m_count);
  m_w.raw(")");
}

void Writer::List::open_entry() {
  m_w.begin_entry(m_count++);
}

void Writer::List::finish() {
  m_w.end_entries(m_count);
  m_w.raw("]");
}

void Writer::Map::open_entry() {
  m_w.begin_entry(m_count++);
}

void Writer::Map::finish() {
  m_w.end_entries(m_count);
  m_w.raw("}");
}

} // namespace platform::debug
