#pragma once

#include "platform/debug/debug.hpp"
#include "platform/http/client.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>

// The settings an API client's calls read: where the API lives, how requests are sent, and the
// credentials of the API. Each client says which of them its calls send.
namespace platform::http {

// An API key with an optional scheme prefix. `key` is a secret: debug forms show the mask.
struct ApiKey {
  std::optional<std::string> prefix;
  std::string key;

  // The header value: prefix, one blank and the key, or the key alone.
  std::string header_value() const;
  // `ApiKey { prefix: None, key: *** }`.
  void write_debug(platform::debug::Writer& w) const;
};

// User name and optional password.
using BasicAuth = std::pair<std::string, std::optional<std::string>>;

struct ApiConfiguration {
  // API root that a call's path is appended to, without a trailing slash.
  std::string base_path;
  // Sent as the user agent when present.
  std::optional<std::string> user_agent;
  // Sends every request; shared by all calls that use this setting. Must not be null.
  std::shared_ptr<Client> client;
  std::optional<BasicAuth> basic_auth;
  std::optional<std::string> oauth_access_token;
  std::optional<std::string> bearer_access_token;
  std::optional<ApiKey> api_key;

  // `Configuration { base_path: …, client: Client, … }`; every credential (password, tokens,
  // API key, a password in `base_path`) shows as the mask.
  void write_debug(platform::debug::Writer& w) const;
};

} // namespace platform::http
