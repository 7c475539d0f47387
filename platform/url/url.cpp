#include "platform/url/url.hpp"

#include "platform/ascii/ascii.hpp"
#include "platform/url/parser.hpp"
#include "platform/url/percent.hpp"

namespace platform::url {

namespace {

using Kind = ParseError::Kind;

struct KindText {
  std::string_view name;
  std::string_view message;
};

KindText kind_text(Kind kind) {
  switch (kind) {
  case Kind::EmptyHost:
    return {"EmptyHost", "empty host"};
  case Kind::IdnaError:
    return {"IdnaError", "invalid international domain name"};
  case Kind::InvalidPort:
    return {"InvalidPort", "invalid port number"};
  case Kind::InvalidIpv4Address:
    return {"InvalidIpv4Address", "invalid IPv4 address"};
  case Kind::InvalidIpv6Address:
    return {"InvalidIpv6Address", "invalid IPv6 address"};
  case Kind::InvalidDomainCharacter:
    return {"InvalidDomainCharacter", "invalid domain character"};
  case Kind::RelativeUrlWithoutBase:
    return {"RelativeUrlWithoutBase", "relative URL without a base"};
  case Kind::RelativeUrlWithCannotBeABaseBase:
    return {"RelativeUrlWithCannotBeABaseBase", "relative URL with a cannot-be-a-base base"};
  case Kind::SetHostOnCannotBeABaseUrl:
    return {"SetHostOnCannotBeABaseUrl", "a cannot-be-a-base URL doesn't have a host to set"};
  case Kind::Overflow:
    return {"Overflow", "URLs more than 4 GB are not supported"};
  }
  return {"Unknown", "unknown URL parse error"};
}

bool is_form_unreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' ||
         c == '-' || c == '.' || c == '_';
}

} // namespace

std::string ParseError::display() const {
  return std::string(kind_text(m_kind).message);
}

void ParseError::write_debug(debug::Writer& w) const {
  w.raw(kind_text(m_kind).name);
}

Url Url::parse(std::string_view text) {
  return Parser::parse(preprocess(text, true), nullptr);
}

Url Url::parse(std::string_view text, const Url& base) {
  return Parser::parse(preprocess(text, true), &base);
}

std::string Url::display() const {
  return serialize(true);
}

Url Url::without_credentials() const {
  Url copy = *this;
  copy.m_username.clear();
  copy.m_password.clear();
  copy.rebuild();
  return copy;
}

bool Url::is_special() const {
  return is_special_scheme(m_scheme);
}

std::optional<std::string_view> Url::password() const {
  if (m_password.empty()) {
    return std::nullopt;
  }
  return m_password;
}

std::optional<std::string_view> Url::host() const {
  if (!m_host) {
    return std::nullopt;
  }
  return *m_host;
}

std::optional<std::uint16_t> Url::port_or_known_default() const {
  return m_port ? m_port : default_port(m_scheme);
}

std::optional<std::string_view> Url::query() const {
  if (!m_query) {
    return std::nullopt;
  }
  return *m_query;
}

std::optional<std::string_view> Url::fragment() const {
  if (!m_fragment) {
    return std::nullopt;
  }
  return *m_fragment;
}

void Url::set_query(std::optional<std::string_view> query) {
  if (!query) {
    m_query.reset();
  } else {
    std::string encoded;
    percent::append_encoded(
        encoded, *query, is_special() ? percent::Set::SpecialQuery : percent::Set::Query);
    m_query = std::move(encoded);
  }
  rebuild();
}

void Url::set_path(std::string_view path) {
  Parser::replace_path(*this, preprocess(path, false));
}

void Url::set_fragment(std::optional<std::string_view> fragment) {
  if (!fragment) {
    m_fragment.reset();
  } else {
    std::string encoded;
    percent::append_encoded(encoded, *fragment, percent::Set::Fragment);
    m_fragment = std::move(encoded);
  }
  rebuild();
}

void Url::set_host(std::string_view host) {
  Parser::replace_host(*this, preprocess(host, false));
}

void Url::write_debug(debug::Writer& w) const {
  w.tuple("Url").field(display()).finish();
}

void Url::rebuild() {
  m_href = serialize(false);
}

std::string Url::serialize(bool mask_password) const {
  std::string out = m_scheme;
  out.push_back(':');
  if (m_host) {
    out += "//";
    if (!m_username.empty() || !m_password.empty()) {
      out += m_username;
      if (!m_password.empty()) {
        out.push_back(':');
        out += mask_password ? std::string(debug::k_mask) : m_password;
      }
      out.push_back('@');
    }
    out += *m_host;
    if (m_port) {
      out.push_back(':');
      out += std::to_string(*m_port);
    }
  } else if (!m_opaque_path && m_path.starts_with("//")) {
    // Without the "/." a path starting with "//" would read back as an authority.
    out += "/.";
  }
  out += m_path;
  if (m_query) {
    out.push_back('?');
    out += *m_query;
  }
  if (m_fragment) {
    out.push_back('#');
    out += *m_fragment;
  }
  return out;
}

std::string form_urlencode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (is_form_unreserved(c)) {
      out.push_back(ch);
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(ascii::k_hex_upper[c >> 4]);
      out.push_back(ascii::k_hex_upper[c & 0x0f]);
    }
  }
  return out;
}

std::string form_urlencode_pairs(std::span<const QueryPair> pairs) {
  std::string out;
  for (const auto& [name, value] : pairs) {
    if (!out.empty()) {
      out.push_back('&');
    }
    out += form_urlencode(name);
    out.push_back('=');
    out += form_urlencode(value);
  }
  return out;
}

void set_query_pairs(Url& url, std::span<const QueryPair> pairs) {
  url.set_query(form_urlencode_pairs(pairs));
}

void append_query_pairs(Url& url, std::span<const QueryPair> pairs) {
  if (pairs.empty()) {
    return;
  }
  std::string query(url.query().value_or(""));
  if (!query.empty()) {
    query.push_back('&');
  }
  query += form_urlencode_pairs(pairs);
  url.set_query(query);
}

std::string encode_path_segment(std::string_view text) {
  std::string out;
  percent::append_encoded(out, text, percent::Set::PathSegment);
  return out;
}

std::string encode_path(std::string_view text) {
  std::string out;
  percent::append_encoded(out, text, percent::Set::Path);
  return out;
}

} // namespace platform::url
