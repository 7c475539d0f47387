/*
 * Appends JSON tokens to one string while `m_counts` holds an entry count for each open container.
 * Every value passes through `before_value`, which places commas and line breaks, so callers just
 * issue values, keys and begin/end calls in order. A key is written as a string and then sets
 * `m_after_key`, which makes the following value skip the separator. Begin and end calls must pair
 * up, since the end calls read the last count without checking that there is one.
 */
#include "platform/json/writer.hpp"

#include "platform/ascii/ascii.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace platform::json {

namespace {

constexpr std::size_t k_max_write_depth = 512;

// Steps over one whole sequence at a time and sets `bad` to the start of the first faulty one. For
// "a" followed by a lone 0xC3, the continuation check runs past the end, so `bad` is 1.
bool valid_utf8(std::string_view text, std::size_t& bad) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    unsigned char b0 = p[i];
    if (b0 < 0x80) {
      ++i;
      continue;
    }
    auto cont = [&](std::size_t k) { return i + k < n && (p[i + k] & 0xC0) == 0x80; };
    std::size_t len = 0;
    // 0xC0 and 0xC1 could only start overlong forms, so two-byte sequences begin at 0xC2.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      len = cont(1) ? 2 : 0;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      // After 0xE0 a second byte below 0xA0 would be overlong; after 0xED one from 0xA0 up would
      // encode a surrogate.
      if (cont(1) && cont(2) && !(b0 == 0xE0 && p[i + 1] < 0xA0) &&
          !(b0 == 0xED && p[i + 1] >= 0xA0)) {
        len = 3;
      }
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      // After 0xF0 a second byte below 0x90 would be overlong; after 0xF4 one from 0x90 up would
      // exceed U+10FFFF.
      if (cont(1) && cont(2) && cont(3) && !(b0 == 0xF0 && p[i + 1] < 0x90) &&
          !(b0 == 0xF4 && p[i + 1] >= 0x90)) {
        len = 4;
      }
    }
    if (len == 0) {
      bad = i;
      return false;
    }
    i += len;
  }
  return true;
}

} // namespace

std::string format_number(double value) {
  if (!std::isfinite(value)) {
    return "null";
  }
  char buf[64];
  // Fixed notation keeps 100000.0 from becoming "1e+05".
  if (value == std::trunc(value) && std::fabs(value) < 1e16) {
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string out(buf, r.ptr);
    out += ".0";
    return out;
  }
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  std::string out(buf, r.ptr);
  // Large whole numbers can still come out as bare digits, as 18014398509481984 does; ".0" keeps
  // them recognisable as floating point.
  if (out.find_first_of(".e") == std::string::npos) {
    out += ".0";
  }
  return out;
}

void Writer::newline() {
  m_out.push_back('\n');
  m_out.append(m_counts.size() * 2, ' ');
}

// The first entry of a container finds count 0 and gets no comma; later ones do. A value at the
// root has no container and gets no separator.
void Writer::before_value() {
  if (m_after_key) {
    m_after_key = false;
    return;
  }
  if (m_counts.empty()) {
    return;
  }
  if (m_counts.back()++ > 0) {
    m_out.push_back(',');
  }
  if (m_pretty) {
    newline();
  }
}

void Writer::null() {
  before_value();
  m_out.append("null");
}

void Writer::boolean(bool value) {
  before_value();
  m_out.append(value ? "true" : "false");
}

void Writer::number(std::uint64_t value) {
  before_value();
  fmt::format_to(std::back_inserter(m_out), "{}", value);
}

void Writer::number(std::int64_t value) {
  before_value();
  fmt::format_to(std::back_inserter(m_out), "{}", value);
}

void Writer::number(double value) {
  before_value();
  m_out.append(format_number(value));
}

void Writer::raw(std::string_view json_text) {
  before_value();
  m_out.append(json_text);
}

void Writer::string(std::string_view text) {
  std::size_t bad = 0;
  // Checked before anything is appended, so a refused string leaves the output and counts as they
  // were.
  if (!valid_utf8(text, bad)) {
    throw Error(Error::Category::Write,
                fmt::format("text is not valid UTF-8 (byte {} of {})", bad, text.size()));
  }
  before_value();
  m_out.push_back('"');
  // Start of the stretch not yet copied. Plain bytes are copied in one piece when an escape or the
  // end is reached.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') {
      continue;
    }
    m_out.append(text.data() + run, i - run);
    run = i + 1;
    switch (c) {
    case '"':
      m_out.append("\\\"");
      break;
    case '\\':
      m_out.append("\\\\");
      break;
    case '\b':
      m_out.append("\\b");
      break;
    case '\f':
      m_out.append("\\f");
      break;
    case '\n':
      m_out.append("\\n");
      break;
    case '\r':
      m_out.append("\\r");
      break;
    case '\t':
      m_out.append("\\t");
      break;
    default:
      m_out.append("\\u00");
      m_out.push_back(ascii::k_hex_lower[c >> 4]);
      m_out.push_back(ascii::k_hex_lower[c & 0xF]);
      break;
    }
  }
  m_out.append(text.data() + run, text.size() - run);
  m_out.push_back('"');
}

void Writer::begin_object() {
  // Must come before the push, so that the object counts as an entry of its parent and not of
  // itself.
  before_value();
  if (m_counts.size() >= k_max_write_depth) {
    throw Error(Error::Category::Write, "recursion limit exceeded");
  }
  m_out.push_back('{');
  m_counts.push_back(0);
}

void Writer::key(std::string_view key) {
  string(key);
  m_out.append(m_pretty ? ": " : ":");
  // Set after `string`, whose own `before_value` call would otherwise clear it and let a comma in
  // between key and value.
  m_after_key = true;
}

void Writer::end_object() {
  std::size_t count = m_counts.back();
  // Popped before `newline`, so the closing brace is indented like the line that opened the
  // object.
  m_counts.pop_back();
  if (m_pretty && count > 0) {
    newline();
  }
  m_out.push_back('}');
}

void Writer::begin_array() {
  before_value();
  if (m_counts.size() >= k_max_write_depth) {
    throw Error(Error::Category::Write, "recursion limit exceeded");
  }
  m_out.push_back('[');
  m_counts.push_back(0);
}

void Writer::end_array() {
  std::size_t count = m_counts.back();
  m_counts.pop_back();
  if (m_pretty && count > 0) {
    newline();
  }
  m_out.push_back(']');
}

} // namespace platform::json
