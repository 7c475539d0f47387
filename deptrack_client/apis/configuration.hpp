#pragma once

#include "platform/debug/debug.hpp"
#include "platform/http/client.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>

// The settings every Dependency-Track call reads; filled by the caller, no defaults.
namespace deptrack_client::apis::configuration {

// The API key sent as "X-Api-Key". `key` is a secret: debug forms show the mask.
struct ApiKey {
  std::optional<std::string> prefix;
  std::string key;

  // The header value: prefix, one blank and the key, or the key alone.
  std::string header_value() const;
  // `ApiKey { prefix: None, key: *** }`.
  void write_debug(platform::debug::Writer& w) const;
};

// User name and optional password (not used by the calls of this client).
using BasicAuth = std::pair<std::string, std::optional<std::string>>;

struct Configuration {
  // Base URL of the REST API; a request URL is this text followed by the call's path.
  std::string base_path;
  // Sent as User-Agent when present.
  std::optional<std::string> user_agent;
  // Sends every request; shared by all calls that use this setting. Must not be null.
  std::shared_ptr<platform::http::Client> client;
  std::optional<BasicAuth> basic_auth;
  std::optional<std::string> oauth_access_token;
  // Sent as bearer authorization when present.
  std::optional<std::string> bearer_access_token;
  // Sent as "X-Api-Key" when present.
  std::optional<ApiKey> api_key;

  // Every credential (password, tokens, API key) shows as the mask.
  void write_debug(platform::debug::Writer& w) const;
};

} // namespace deptrack_client::apis::configuration
