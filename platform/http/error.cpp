#include "platform/http/error.hpp"

#include <fmt/format.h>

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

std::string mask_url_password(std::string_view url) {
  const auto scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) {
    return std::string(url);
  }
  const auto authority_begin = scheme_end + 3;
  auto authority_end = url.find_first_of("/?#", authority_begin);
  if (authority_end == std::string_view::npos) {
    authority_end = url.size();
  }
  const auto authority = url.substr(authority_begin, authority_end - authority_begin);
  // The last "@" ends the user information: an unencoded "@" in a password stays masked.
  const auto at = authority.rfind('@');
  if (at == std::string_view::npos) {
    return std::string(url);
  }
  const auto colon = authority.substr(0, at).find(':');
  if (colon == std::string_view::npos || colon + 1 == at) {
    return std::string(url);
  }
  std::string out(url.substr(0, authority_begin + colon + 1));
  out += debug::k_mask;
  out += url.substr(authority_begin + at);
  return out;
}

} // namespace platform::http
