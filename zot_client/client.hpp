#pragma once

#include "platform/http/client.hpp"
#include "platform/json/json.hpp"
#include "platform/url/url.hpp"

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// The HTTP layer of the registry client: endpoint URLs, credentials, the bearer-token
// challenge and the registry's naming grammar. Every failure throws `zot_client::error::Error`.
namespace zot_client::client {

// The reading rules of every registry answer: a value under a key that no record lists is
// skipped whatever its depth (skipping never recurses).
inline constexpr platform::json::ReadOptions k_read_options{.count_skipped_depth = false};

// Requests carry no authorization.
struct Anonymous {};
// HTTP Basic authorization with these texts.
struct Basic {
  std::string username;
  std::string password;
};
using Auth = std::variant<Anonymous, Basic>;

// A parsed "WWW-Authenticate: Bearer …" challenge.
struct BearerChallenge {
  std::string realm;
  std::optional<std::string> service;
  std::optional<std::string> scope;

  friend bool operator==(const BearerChallenge&, const BearerChallenge&) = default;
};

// The token server's JSON answer.
struct TokenServerResponse {
  std::optional<std::string> token;
  std::optional<std::string> access_token;

  static constexpr auto json_record() {
    return platform::json::record(
        "TokenServerResponse",
        platform::json::optional("token", &TokenServerResponse::token).masked(),
        platform::json::optional("access_token", &TokenServerResponse::access_token).masked());
  }
};

// Makes a new request each time it is called: the challenge answer sends it a second time.
using RequestBuilder = std::function<platform::http::Request()>;

// One registry: the HTTP client, the base URL, the credentials and the token of the last
// answered bearer challenge. Never copied; one request at a time.
class ZotClient {
public:
  static constexpr std::string_view k_user_agent = "harbisk/0.2.5";
  // A registry that stops answering ends the run instead of stalling it for good.
  static constexpr std::chrono::minutes k_request_timeout{10};

  // Builds its own HTTP client; throws `Http` when that fails, `Url` when `base_url` is not
  // an absolute URL.
  ZotClient(std::string_view base_url, Auth auth);
  // Uses the caller's HTTP client.
  ZotClient(platform::http::Client http, std::string_view base_url, Auth auth);
  ZotClient(const ZotClient&) = delete;
  ZotClient& operator=(const ZotClient&) = delete;

  // The base URL as parsed.
  const platform::url::Url& base_url() const { return m_base_url; }
  // The base URL without its trailing "/" followed by `path` (which begins with "/").
  platform::url::Url url(std::string_view path) const;
  // `request` with "Bearer <cached token>", else Basic by the credentials, else unchanged;
  // every Authorization value is sensitive.
  platform::http::Request authorize(platform::http::Request request) const;
  // Sends `build()`; a 401 with a bearer challenge fetches a token, caches it and sends a
  // fresh `build()` once more. Returns the last response whatever its status.
  platform::http::Response execute(const RequestBuilder& build);
  // The token of `challenge` from its token server, asked with the configured credentials
  // (never the cached token). Throws `InsecureTokenRealm`, before any request, when Basic
  // credentials would leave an https registry for a plain-http token server.
  std::string fetch_challenge_token(const BearerChallenge& challenge);
  // Passes a 2xx response; otherwise throws `Registry` (an error document with entries) or
  // `UnexpectedStatus` (the body decoded by its charset).
  static platform::http::Response check(platform::http::Response response);

private:
  platform::http::Client m_http;
  platform::url::Url m_base_url;
  Auth m_auth;
  mutable std::mutex m_token_mutex;
  std::optional<std::string> m_challenge_token;
};

// The first bearer challenge among the response's WWW-Authenticate values; throws
// `InvalidAuthChallenge` when it names no realm.
std::optional<BearerChallenge>
bearer_challenge(const std::vector<std::pair<std::string, std::string>>& headers);

// The key/value pairs of a challenge's parameter text, in input order.
std::vector<std::pair<std::string, std::string>> parse_auth_params(std::string_view input);

// Throws `InvalidRepositoryName` unless `name` follows the registry's repository-name grammar.
void validate_repository_name(std::string_view name);

} // namespace zot_client::client
