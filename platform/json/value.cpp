#include "platform/json/value.hpp"

#include <fmt/format.h>

#include <string>

namespace platform::json {

namespace detail {

nlohmann::json read_any(TextReader& r) {
  // Recursion is bounded: every level passes the reader's depth check first.
  switch (r.peek()) {
  case Token::Null:
    r.read_null();
    return nullptr;
  case Token::Boolean:
    return r.read_bool();
  case Token::Number: {
    Number n = r.read_number();
    switch (n.kind) {
    case Number::Kind::Unsigned:
      return n.u;
    case Number::Kind::Signed:
      return n.i;
    case Number::Kind::Float:
      break;
    }
    return n.f;
  }
  case Token::String:
    return std::string(r.read_string());
  case Token::Array: {
    nlohmann::json out = nlohmann::json::array();
    r.begin_array();
    for (bool more = r.first_element(); more; more = r.next_element()) {
      out.push_back(read_any(r));
    }
    return out;
  }
  case Token::Object: {
    nlohmann::json out = nlohmann::json::object();
    auto& object = out.get_ref<nlohmann::json::object_t&>();
    r.begin_object();
    for (auto key = r.first_key(); key; key = r.next_key()) {
      std::string k(*key);
      object.insert_or_assign(std::move(k), read_any(r));
    }
    return out;
  }
  }
  return nullptr;
}

namespace {
// A copy that refuses what the nesting bound refuses; its recursion is bounded by it.
nlohmann::json copy_bounded(const nlohmann::json& value, std::size_t depth, std::size_t limit) {
  if (!value.is_structured()) {
    return value;
  }
  if (depth >= limit) {
    throw Error(Error::Category::Syntax, "recursion limit exceeded");
  }
  nlohmann::json out = value.is_array() ? nlohmann::json::array() : nlohmann::json::object();
  if (value.is_array()) {
    for (const auto& item : value) {
      out.push_back(copy_bounded(item, depth + 1, limit));
    }
  } else {
    auto& object = out.get_ref<nlohmann::json::object_t&>();
    for (const auto& [key, item] : value.items()) {
      object.emplace(key, copy_bounded(item, depth + 1, limit));
    }
  }
  return out;
}
} // namespace

nlohmann::json read_any(ValueReader& r) {
  return copy_bounded(r.current(), r.depth(), r.options().max_depth);
}

void write_any(Writer& w, const nlohmann::json& value) {
  switch (value.type()) {
  case nlohmann::json::value_t::null:
  case nlohmann::json::value_t::discarded:
    w.null();
    return;
  case nlohmann::json::value_t::boolean:
    w.boolean(value.get<bool>());
    return;
  case nlohmann::json::value_t::number_unsigned:
    w.number(value.get<std::uint64_t>());
    return;
  case nlohmann::json::value_t::number_integer:
    w.number(value.get<std::int64_t>());
    return;
  case nlohmann::json::value_t::number_float:
    w.number(value.get<double>());
    return;
  case nlohmann::json::value_t::string:
    w.string(value.get_ref<const std::string&>());
    return;
  case nlohmann::json::value_t::binary:
  case nlohmann::json::value_t::array:
    w.begin_array();
    for (const auto& item : value) {
      write_any(w, item);
    }
    w.end_array();
    return;
  case nlohmann::json::value_t::object:
    w.begin_object();
    for (const auto& [key, item] : value.items()) {
      w.key(key);
      write_any(w, item);
    }
    w.end_object();
    return;
  }
}

} // namespace detail

nlohmann::json parse(std::string_view text, const ReadOptions& options) {
  TextReader r(text, options);
  try {
    nlohmann::json value = detail::read_any(r);
    r.finish();
    return value;
  } catch (Error& e) {
    r.locate(e);
    throw;
  }
}

std::string to_text(const nlohmann::json& value) {
  Writer w(false);
  detail::write_any(w, value);
  return w.take();
}

std::string to_pretty_text(const nlohmann::json& value) {
  Writer w(true);
  detail::write_any(w, value);
  return w.take();
}

} // namespace platform::json

namespace platform::debug {

namespace {
// The JSON text with the C1 controls (U+0080 to U+009F) written as `\u{85}`, as quoted texts
// write them: NEL and its kind break the line in some viewers. The text is valid UTF-8, so a
// byte 0xC2 is always a lead byte and the one after it the code point itself.
std::string with_c1_escaped(std::string text) {
  std::size_t at = text.find('\xC2');
  if (at == std::string::npos) {
    return text;
  }
  std::string out(text, 0, at);
  for (std::size_t i = at; i < text.size(); ++i) {
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0U;
    if (text[i] == '\xC2' && next >= 0x80 && next <= 0x9f) {
      out.append(fmt::format("\\u{{{:x}}}", next));
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}
} // namespace

void Debug<nlohmann::json>::write(Writer& w, const nlohmann::json& value) {
  try {
    w.raw(with_c1_escaped(json::to_text(value)));
  } catch (const json::Error&) {
    // A value built in code may hold text that is not UTF-8; the debug form must not fail.
    w.raw("<value not writable as JSON>");
  }
}

} // namespace platform::debug
