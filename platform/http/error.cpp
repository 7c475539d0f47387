#include "platform/http/error.hpp"

#include "platform/ascii/ascii.hpp"

#include <fmt/format.h>

#include <cstddef>
#include <optional>
#include <string>

namespace platform::http {

Error::Error(Kind kind, std::optional<std::string_view> url, std::string message)
    : m_kind(kind), m_message(std::move(message)) {
  if (url) {
    m_url = mask_url_password(*url);
  }
}

std::string Error::display() const {
  const std::string url = m_url.value_or("");
  switch (m_kind) {
  case Kind::Builder:
    if (m_url) {
      return fmt::format("error building request for url ({}): {}", url, m_message);
    }
    return fmt::format("error building HTTP client: {}", m_message);
  case Kind::InvalidHeader:
    return fmt::format("error building request for url ({}): {}", url, m_message);
  case Kind::Connect:
    return fmt::format(
        "error sending request for url ({}): error trying to connect: {}", url, m_message);
  case Kind::Tls:
    return fmt::format("error sending request for url ({}): TLS error: {}", url, m_message);
  case Kind::Timeout:
    return fmt::format("error sending request for url ({}): operation timed out", url);
  case Kind::Send:
    return fmt::format("error sending request for url ({}): {}", url, m_message);
  case Kind::Receive:
    return fmt::format("error reading response for url ({}): {}", url, m_message);
  case Kind::Pem:
    return m_message;
  }
  return m_message;
}

void Error::write_debug(debug::Writer& w) const {
  auto record = w.record(kind_name(m_kind));
  if (m_url) {
    record.field("url", *m_url);
  }
  record.field("message", m_message);
  record.finish();
}

std::string_view kind_name(Error::Kind kind) {
  switch (kind) {
  case Error::Kind::Builder:
    return "Builder";
  case Error::Kind::InvalidHeader:
    return "InvalidHeader";
  case Error::Kind::Connect:
    return "Connect";
  case Error::Kind::Tls:
    return "Tls";
  case Error::Kind::Timeout:
    return "Timeout";
  case Error::Kind::Send:
    return "Send";
  case Error::Kind::Receive:
    return "Receive";
  case Error::Kind::Pem:
    return "Pem";
  }
  return "Unknown";
}

namespace {

// The URL parser drops these wherever they stand, so they hide nothing from it.
bool is_dropped(char c) {
  return c == '\t' || c == '\n' || c == '\r';
}

// A special scheme other than file takes its user information after any run of "/" and "\",
// none at all included ("http:u:p@h"); file URLs carry none.
bool takes_any_slashes(std::string_view lower_scheme) {
  return lower_scheme == "http" || lower_scheme == "https" || lower_scheme == "ws" ||
         lower_scheme == "wss" || lower_scheme == "ftp";
}

// Where the authority begins as the URL parser reads `url` on its own: past leading controls
// and blanks, a scheme in any case and its ":", then the slashes that scheme takes, with tabs
// and newlines skipped anywhere. npos when that reading finds no authority.
std::size_t parsed_authority_begin(std::string_view url) {
  std::size_t i = 0;
  while (i < url.size() && static_cast<unsigned char>(url[i]) <= 0x20) {
    ++i;
  }
  if (i == url.size() || !ascii::is_alpha(url[i])) {
    return std::string_view::npos;
  }
  std::string scheme;
  for (; i < url.size(); ++i) {
    const char c = url[i];
    if (is_dropped(c)) {
      continue;
    }
    if (!ascii::is_alnum(c) && c != '+' && c != '-' && c != '.') {
      break;
    }
    // Six letters tell the five schemes from any longer one.
    if (scheme.size() < 6) {
      scheme.push_back(ascii::to_lower(c));
    }
  }
  if (i == url.size() || url[i] != ':') {
    return std::string_view::npos;
  }
  ++i;
  if (takes_any_slashes(scheme)) {
    while (i < url.size() && (url[i] == '/' || url[i] == '\\' || is_dropped(url[i]))) {
      ++i;
    }
    return i;
  }
  for (int slash = 0; slash < 2; ++slash) {
    while (i < url.size() && is_dropped(url[i])) {
      ++i;
    }
    if (i == url.size() || url[i] != '/') {
      return std::string_view::npos;
    }
    ++i;
  }
  return i;
}

// `url` with the password of the authority that begins at `authority_begin` masked; nothing
// when that authority holds no non-empty password.
std::optional<std::string> mask_authority_password(std::string_view url,
                                                   std::size_t authority_begin) {
  auto authority_end = url.find_first_of("/?#", authority_begin);
  if (authority_end == std::string_view::npos) {
    authority_end = url.size();
  }
  const auto authority = url.substr(authority_begin, authority_end - authority_begin);
  // The last "@" ends the user information: an unencoded "@" in a password stays masked.
  const auto at = authority.rfind('@');
  if (at == std::string_view::npos) {
    return std::nullopt;
  }
  const auto colon = authority.substr(0, at).find(':');
  if (colon == std::string_view::npos || colon + 1 == at) {
    return std::nullopt;
  }
  std::string out(url.substr(0, authority_begin + colon + 1));
  out += debug::k_mask;
  out += url.substr(authority_begin + at);
  return out;
}

} // namespace

std::string mask_url_password(std::string_view url) {
  // The parser's reading comes first: it is what a run sends credentials from, however the
  // URL is spelled ("HTTP:/u:p@h", "http:\\u:p@h", "http:u:p@h").
  const auto parsed_begin = parsed_authority_begin(url);
  if (parsed_begin != std::string_view::npos) {
    if (auto masked = mask_authority_password(url, parsed_begin)) {
      return *std::move(masked);
    }
  }
  // A URL further into the text, such as one in the query of another.
  const auto scheme_end = url.find("://");
  if (scheme_end != std::string_view::npos) {
    if (auto masked = mask_authority_password(url, scheme_end + 3)) {
      return *std::move(masked);
    }
  }
  return std::string(url);
}

} // namespace platform::http
