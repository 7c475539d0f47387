/*
 * Builds requests, reads headers and media types out of responses, and writes both in debug form.
 * The Request setters return the request itself so that calls chain, and both authorization
 * setters end in header(), which appends to one list. Look-ups by name ignore case and return
 * views into the object searched, which must outlive them unchanged. The debug writers pass the
 * URL through mask_url_password and show a request body by its length, while a response body is
 * written out when it is UTF-8.
 */
#include "platform/http/message.hpp"

#include "platform/ascii/ascii.hpp"
#include "platform/http/error.hpp"

#include <fmt/format.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>

namespace platform::http {
namespace {

std::string base64(std::string_view in) {
  // The encoder counts in int: a longer input is encoded a whole number of 3-byte groups at a
  // time, so the pieces join into the one encoding.
  constexpr std::size_t k_chunk = std::size_t{3} << 20;
  std::string out;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters, padding included.
  out.reserve((in.size() + 2) / 3 * 4);
  while (!in.empty()) {
    const auto piece = in.substr(0, k_chunk);
    // Four characters for every three bytes begun, and the NUL the encoder ends with.
    std::string encoded(((piece.size() + 2) / 3 * 4) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                                        reinterpret_cast<const unsigned char*>(piece.data()),
                                        static_cast<int>(piece.size()));
    // The count returned leaves out the closing NUL, so appending just that many characters keeps
    // it out of the result.
    out.append(encoded, 0, static_cast<std::size_t>(written));
    in.remove_prefix(piece.size());
  }
  return out;
}

bool is_ows(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_ows(s.front())) {
    s.remove_prefix(1);
  }
  while (!s.empty() && is_ows(s.back())) {
    s.remove_suffix(1);
  }
  return s;
}

bool is_token(std::string_view s) {
  // all_of is true for an empty range, so the empty string has to be refused here.
  if (s.empty()) {
    return false;
  }
  return std::ranges::all_of(s, is_token_char);
}

// Strict UTF-8 check (no overlongs, no surrogates), for deciding how a body is shown.
bool is_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t len = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    // 0xC0 and 0xC1 could start only overlong forms, and bytes above 0xF4 only code points past
    // 0x10FFFF; they fall through to the refusal, as does a stray continuation byte.
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07u;
    } else {
      return false;
    }
    // Must come before the loop below, which reads s[i + k] unchecked. A text cut off inside a
    // character ends here.
    if (i + len > s.size()) {
      return false;
    }
    for (std::size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) {
        return false;
      }
      // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
      cp = cp << 6 | (cc & 0x3Fu);
    }
    // The lead byte alone can't rule these out: E0 80 AF has a valid shape but decodes to 0x2F, an
    // overlong "/". Two-byte forms need no such test, since 0xC2 already starts at 0x80.
    if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) {
      return false;
    }
    i += len;
  }
  return true;
}

// A redirect names its target with whatever user information the server put there.
bool holds_url(std::string_view header_name) {
  return ascii::equals_ignore_case(header_name, "Location") ||
         ascii::equals_ignore_case(header_name, "Content-Location");
}

void write_headers(debug::Writer& w, const std::vector<std::pair<std::string, std::string>>& h) {
  auto map = w.map();
  for (const auto& [name, value] : h) {
    if (holds_url(name)) {
      map.entry(name, mask_url_password(value));
    } else {
      map.entry(name, value);
    }
  }
  map.finish();
}

} // namespace

bool is_token_char(char c) {
  if (ascii::is_alnum(c)) {
    return true;
  }
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

std::string_view method_name(Method method) {
  switch (method) {
  case Method::Get:
    return "GET";
  case Method::Head:
    return "HEAD";
  case Method::Post:
    return "POST";
  case Method::Put:
    return "PUT";
  case Method::Patch:
    return "PATCH";
  case Method::Delete:
    return "DELETE";
  case Method::Options:
    return "OPTIONS";
  }
  return "GET";
}

// The password may itself hold colons, because the receiver splits at the first one. "user" and
// "pass" give "Basic dXNlcjpwYXNz".
std::string basic_authorization(std::string_view user, std::string_view password) {
  std::string credentials(user);
  credentials += ':';
  credentials += password;
  return "Basic " + base64(credentials);
}

// Appends without looking for the same name, so a second call with "Authorization" leaves two
// entries. Name and value are not checked here.
Request& Request::header(std::string name, std::string value, bool sensitive) {
  headers.push_back(Header{std::move(name), std::move(value), sensitive});
  return *this;
}

Request& Request::basic_auth(std::string_view user, std::string_view password, bool sensitive) {
  return header("Authorization", basic_authorization(user, password), sensitive);
}

Request& Request::bearer_auth(std::string_view token, bool sensitive) {
  return header("Authorization", fmt::format("Bearer {}", token), sensitive);
}

// Replaces an earlier body. The media type is kept with the bytes; no header is added to the list
// here.
Request& Request::body_bytes(std::string media_type, std::string bytes) {
  body = Body{std::move(media_type), std::move(bytes)};
  return *this;
}

void Request::write_debug(debug::Writer& w) const {
  auto record = w.record("Request");
  record.field("method", debug::Verbatim{method_name(method)});
  record.field("url", mask_url_password(url));
  {
    struct Headers {
      const std::vector<Header>& list;
      void write_debug(debug::Writer& hw) const {
        auto map = hw.map();
        for (const auto& h : list) {
          if (h.sensitive) {
            map.entry(h.name, debug::Masked{});
          } else {
            map.entry(h.name, h.value);
          }
        }
        map.finish();
      }
    };
    record.field("headers", Headers{headers});
  }
  // The body may hold secrets of its own (a password in a JSON document): length only.
  struct BodyForm {
    const Body& b;
    void write_debug(debug::Writer& bw) const {
      bw.record("Body").field("media_type", b.media_type).field("length", b.bytes.size()).finish();
    }
  };
  std::optional<BodyForm> body_form;
  if (body) {
    body_form.emplace(BodyForm{*body});
  }
  record.field("body", body_form);
  record.finish();
}

// The first match wins when a parameter is repeated.
std::optional<std::string_view> MediaType::parameter(std::string_view name) const {
  for (const auto& [key, value] : parameters) {
    if (ascii::equals_ignore_case(key, name)) {
      return std::string_view(value);
    }
  }
  return std::nullopt;
}

void MediaType::write_debug(debug::Writer& w) const {
  w.record("MediaType")
      .field("type", type)
      .field("subtype", subtype)
      .field("parameters", parameters)
      .finish();
}

// Only a malformed type or subtype gives nullopt; faulty parameters are dropped one by one.
// `Text/HTML; Charset="utf-8"` gives "text", "html" and the pair "charset", "utf-8": names are
// lowered, values keep their case.
std::optional<MediaType> parse_media_type(std::string_view text) {
  text = trim(text);
  const auto semicolon = text.find(';');
  const auto essence = trim(text.substr(0, semicolon));
  const auto slash = essence.find('/');
  if (slash == std::string_view::npos) {
    return std::nullopt;
  }
  const auto type = essence.substr(0, slash);
  const auto subtype = essence.substr(slash + 1);
  if (!is_token(type) || !is_token(subtype)) {
    return std::nullopt;
  }
  MediaType out{ascii::to_lower(type), ascii::to_lower(subtype), {}};
  if (semicolon == std::string_view::npos) {
    return out;
  }
  std::string_view rest = text.substr(semicolon + 1);
  // Each pass removes at least one character or empties the rest, so the loop ends. If trimming
  // leaves nothing, the search for "=" or ";" fails and clears it.
  while (!rest.empty()) {
    rest = trim(rest);
    if (!rest.empty() && rest.front() == ';') {
      rest.remove_prefix(1);
      continue;
    }
    const auto eq = rest.find_first_of("=;");
    if (eq == std::string_view::npos || rest[eq] == ';') {
      // A parameter without "=" is skipped, as browsers do.
      rest = eq == std::string_view::npos ? std::string_view() : rest.substr(eq + 1);
      continue;
    }
    const auto name = trim(rest.substr(0, eq));
    rest.remove_prefix(eq + 1);
    std::string value;
    if (!rest.empty() && rest.front() == '"') {
      rest.remove_prefix(1);
      while (!rest.empty() && rest.front() != '"') {
        // A backslash makes the next character literal, so `"a\"b"` yields a"b and the inner quote
        // does not end the value. A backslash that is the last character is kept.
        if (rest.front() == '\\' && rest.size() > 1) {
          rest.remove_prefix(1);
        }
        value += rest.front();
        rest.remove_prefix(1);
      }
      // Without a closing quote the value runs to the end of the text and is still kept.
      if (!rest.empty()) {
        rest.remove_prefix(1);
      }
      // Anything between the closing quote and the next ";" is ignored.
      const auto next = rest.find(';');
      rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
    } else {
      const auto next = rest.find(';');
      value = trim(rest.substr(0, next));
      rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
    }
    // Tested only after the value is consumed, so a bad or empty name, as in "=x; a=b", costs that
    // one parameter and "a" is still read.
    if (is_token(name)) {
      out.parameters.emplace_back(ascii::to_lower(name), std::move(value));
    }
  }
  return out;
}

bool is_visible_ascii(std::string_view value) {
  return std::ranges::all_of(value, [](char c) {
    // char may be signed; without the cast, bytes from 0x80 up could compare as negative.
    const auto u = static_cast<unsigned char>(c);
    return u == '\t' || (u >= 0x20 && u <= 0x7E);
  });
}

std::optional<std::string_view> Response::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (ascii::equals_ignore_case(key, name)) {
      return std::string_view(value);
    }
  }
  return std::nullopt;
}

std::vector<std::string_view> Response::header_values(std::string_view name) const {
  std::vector<std::string_view> out;
  for (const auto& [key, value] : headers) {
    if (ascii::equals_ignore_case(key, name)) {
      out.emplace_back(value);
    }
  }
  return out;
}

// A value with control or non-ASCII bytes is treated like a missing header. Only the first
// Content-Type is looked at.
std::optional<std::string_view> Response::content_type() const {
  auto value = header("Content-Type");
  if (!value || !is_visible_ascii(*value)) {
    return std::nullopt;
  }
  return value;
}

void Response::write_debug(debug::Writer& w) const {
  auto record = w.record("Response");
  record.field("url", mask_url_password(url)).field("status", status);
  struct Headers {
    const Response& r;
    void write_debug(debug::Writer& hw) const { write_headers(hw, r.headers); }
  };
  record.field("headers", Headers{*this});
  record.finish();
}

void Response::WithBody::write_debug(debug::Writer& w) const {
  auto record = w.record("Response");
  record.field("url", mask_url_password(response.url)).field("status", response.status);
  struct Headers {
    const Response& r;
    void write_debug(debug::Writer& hw) const { write_headers(hw, r.headers); }
  };
  record.field("headers", Headers{response});
  // Two bytes FF FE are shown as "<2 bytes, not UTF-8>", while an empty body counts as UTF-8 and
  // is written as text.
  if (is_utf8(response.body)) {
    record.field("body", response.body);
  } else {
    const auto text = fmt::format("<{} bytes, not UTF-8>", response.body.size());
    record.field("body", debug::Verbatim{text});
  }
  record.finish();
}

} // namespace platform::http
