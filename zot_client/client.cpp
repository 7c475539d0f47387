#include "zot_client/client.hpp"

#include "platform/ascii/ascii.hpp"
#include "platform/charset/charset.hpp"
#include "platform/log/log.hpp"
#include "platform/utf8/utf8.hpp"
#include "zot_client/error.hpp"

#include <cstdint>

namespace zot_client::client {

using platform::utf8::whitespace_at;

namespace http = platform::http;
using error::Error;

namespace {

constexpr std::string_view k_target = "zot_client::client";

platform::url::Url parse_base_url(std::string_view base_url) {
  try {
    return platform::url::Url::parse(base_url);
  } catch (const platform::url::ParseError& e) {
    throw Error(e);
  }
}

http::Client make_http_client() {
  try {
    http::ClientOptions options;
    options.timeout = ZotClient::k_request_timeout;
    options.user_agent = std::string(ZotClient::k_user_agent);
    return http::Client(std::move(options));
  } catch (const http::Error& e) {
    throw Error(e);
  }
}

http::Response send(http::Client& client, const http::Request& request) {
  try {
    return client.send(request);
  } catch (const http::Error& e) {
    throw Error(e);
  }
}

bool ascii_lower_equals(std::string_view text, std::string_view lower) {
  return platform::ascii::equals_ignore_case(text, lower);
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

std::string trim(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const auto n = whitespace_at(text, begin);
    if (n == 0) {
      break;
    }
    begin += n;
  }
  // Trailing white space: walk forward remembering where the last non-space ended.
  std::size_t end = begin;
  std::size_t pos = begin;
  while (pos < text.size()) {
    const auto n = whitespace_at(text, pos);
    if (n == 0) {
      ++pos;
      end = pos;
    } else {
      pos += n;
    }
  }
  return std::string(text.substr(begin, end - begin));
}

bool is_alnum_lower(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool valid_component(std::string_view component) {
  std::size_t i = 0;
  const auto run = [&] {
    const std::size_t start = i;
    while (i < component.size() && is_alnum_lower(component[i])) {
      ++i;
    }
    return i > start;
  };
  if (!run()) {
    return false;
  }
  while (i < component.size()) {
    const char c = component[i];
    if (c == '.') {
      ++i;
    } else if (c == '_') {
      ++i;
      if (i < component.size() && component[i] == '_') {
        ++i;
      }
    } else if (c == '-') {
      while (i < component.size() && component[i] == '-') {
        ++i;
      }
    } else {
      return false;
    }
    if (!run()) {
      return false;
    }
  }
  return true;
}

} // namespace

ZotClient::ZotClient(std::string_view base_url, Auth auth)
    : ZotClient(make_http_client(), base_url, std::move(auth)) {}

ZotClient::ZotClient(http::Client http, std::string_view base_url, Auth auth)
    : m_http(std::move(http)), m_base_url(parse_base_url(base_url)), m_auth(std::move(auth)) {}

platform::url::Url ZotClient::url(std::string_view path) const {
  std::string text = m_base_url.href();
  while (!text.empty() && text.back() == '/') {
    text.pop_back();
  }
  text.append(path);
  return parse_base_url(text);
}

http::Request ZotClient::authorize(http::Request request) const {
  std::optional<std::string> token;
  {
    const std::lock_guard lock(m_token_mutex);
    token = m_challenge_token;
  }
  if (token) {
    request.bearer_auth(*token);
  } else if (const auto* basic = std::get_if<Basic>(&m_auth)) {
    request.basic_auth(basic->username, basic->password);
  }
  return request;
}

http::Response ZotClient::execute(const RequestBuilder& build) {
  http::Response response = send(m_http, authorize(build()));
  if (response.status != 401) {
    return response;
  }
  const auto challenge = bearer_challenge(response.headers);
  if (!challenge) {
    return response;
  }
  FERRY_LOG_DEBUG(k_target,
                  "Got bearer challenge for realm {}, requesting token",
                  http::mask_url_password(challenge->realm));
  std::string token = fetch_challenge_token(*challenge);
  {
    const std::lock_guard lock(m_token_mutex);
    m_challenge_token = std::move(token);
  }
  return send(m_http, authorize(build()));
}

std::string ZotClient::fetch_challenge_token(const BearerChallenge& challenge) {
  std::optional<platform::url::Url> realm;
  try {
    realm = platform::url::Url::parse(challenge.realm);
  } catch (const platform::url::ParseError& e) {
    throw Error(
        http::Error(http::Error::Kind::Builder, challenge.realm, "builder error: " + e.display()));
  }
  // The registry names the token server, so an https registry must not talk its own
  // credentials into travelling in clear; a plain-http registry sees them in clear anyway.
  if (std::holds_alternative<Basic>(m_auth) && m_base_url.scheme() == "https" &&
      realm->scheme() == "http") {
    throw Error(error::InsecureTokenRealm{http::mask_url_password(challenge.realm)});
  }
  std::vector<platform::url::QueryPair> query;
  if (challenge.service) {
    query.emplace_back("service", *challenge.service);
  }
  if (challenge.scope) {
    query.emplace_back("scope", *challenge.scope);
  }
  platform::url::append_query_pairs(*realm, query);
  http::Request request(http::Method::Get, realm->href());
  if (const auto* basic = std::get_if<Basic>(&m_auth)) {
    request.basic_auth(basic->username, basic->password);
  }
  http::Response response = check(send(m_http, request));
  TokenServerResponse answer;
  try {
    answer = platform::json::read_text<TokenServerResponse>(response.body, k_read_options);
  } catch (const platform::json::Error& e) {
    throw Error(http::Error(
        http::Error::Kind::Receive, realm->href(), "error decoding response body: " + e.display()));
  }
  if (answer.token) {
    return std::move(*answer.token);
  }
  if (answer.access_token) {
    return std::move(*answer.access_token);
  }
  throw Error(error::NoTokenInResponse{});
}

http::Response ZotClient::check(http::Response response) {
  if (response.status >= 200 && response.status <= 299) {
    return response;
  }
  std::string text = platform::charset::decode_body(
      response.body, response.content_type(), platform::charset::OnUnknown::AsUtf8);
  try {
    auto document = platform::json::read_text<error::RegistryErrorResponse>(text, k_read_options);
    if (!document.errors.empty()) {
      throw Error(error::Registry{{response.status, std::move(document)}});
    }
  } catch (const platform::json::Error&) {
    // Not the registry's document: the body is shown as it came.
  }
  throw Error(error::UnexpectedStatus{{response.status, std::move(text)}});
}

std::optional<BearerChallenge>
bearer_challenge(const std::vector<std::pair<std::string, std::string>>& headers) {
  for (const auto& [name, value] : headers) {
    if (!platform::ascii::equals_ignore_case(name, "www-authenticate") ||
        !http::is_visible_ascii(value)) {
      continue;
    }
    std::string_view rest(value);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) {
      rest.remove_prefix(1);
    }
    const auto space = rest.find(' ');
    if (space == std::string_view::npos || !ascii_lower_equals(rest.substr(0, space), "bearer")) {
      continue;
    }
    BearerChallenge challenge;
    bool has_realm = false;
    for (auto& [key, param] : parse_auth_params(rest.substr(space + 1))) {
      const std::string lower = ascii_lower(key);
      if (lower == "realm") {
        challenge.realm = std::move(param);
        has_realm = true;
      } else if (lower == "service") {
        challenge.service = std::move(param);
      } else if (lower == "scope") {
        challenge.scope = std::move(param);
      }
    }
    if (!has_realm) {
      throw Error(error::InvalidAuthChallenge{value});
    }
    return challenge;
  }
  return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> parse_auth_params(std::string_view input) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::size_t pos = 0;
  while (true) {
    while (pos < input.size()) {
      if (input[pos] == ',') {
        ++pos;
      } else if (const auto n = whitespace_at(input, pos); n > 0) {
        pos += n;
      } else {
        break;
      }
    }
    const std::size_t key_begin = pos;
    while (pos < input.size() && input[pos] != '=' && input[pos] != ',') {
      ++pos;
    }
    if (pos == key_begin) {
      return pairs;
    }
    const std::string_view key = input.substr(key_begin, pos - key_begin);
    std::string value;
    if (pos < input.size() && input[pos] == '=') {
      ++pos;
      if (pos < input.size() && input[pos] == '"') {
        ++pos;
        while (pos < input.size() && input[pos] != '"') {
          if (input[pos] == '\\') {
            ++pos;
            if (pos == input.size()) {
              break;
            }
          }
          value.push_back(input[pos]);
          ++pos;
        }
        if (pos < input.size()) {
          ++pos; // the closing quote
        }
      } else {
        const std::size_t value_begin = pos;
        while (pos < input.size() && input[pos] != ',') {
          ++pos;
        }
        value = input.substr(value_begin, pos - value_begin);
      }
    }
    pairs.emplace_back(trim(key), trim(value));
  }
}

void validate_repository_name(std::string_view name) {
  bool valid = !name.empty();
  std::size_t begin = 0;
  while (valid) {
    const auto slash = name.find('/', begin);
    const auto component =
        name.substr(begin, slash == std::string_view::npos ? slash : slash - begin);
    valid = valid_component(component);
    if (slash == std::string_view::npos) {
      break;
    }
    begin = slash + 1;
  }
  if (!valid) {
    throw Error(error::InvalidRepositoryName{std::string(name)});
  }
}

} // namespace zot_client::client
