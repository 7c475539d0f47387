#pragma once

#include "platform/debug/debug.hpp"
#include "platform/http/client.hpp"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>

// The settings every Artifact Hub call reads.
namespace artifacthub_client::apis::configuration {

// No answer may keep a run waiting for ever: a scheduled run that hangs says nothing.
inline constexpr std::chrono::minutes k_request_timeout{10};

// An API key slot (no call of this client sends it). `key` is a secret: debug forms mask it.
struct ApiKey {
  std::optional<std::string> prefix;
  std::string key;

  // `ApiKey { prefix: None, key: *** }`.
  void write_debug(platform::debug::Writer& w) const;
};

// User name and optional password (not sent by the calls of this client).
using BasicAuth = std::pair<std::string, std::optional<std::string>>;

struct Configuration {
  // API root that operation paths are appended to, without a trailing slash.
  std::string base_path;
  // Sent as "user-agent" when present.
  std::optional<std::string> user_agent;
  // Sends every request of this configuration. Must not be null.
  std::shared_ptr<platform::http::Client> client;
  std::optional<BasicAuth> basic_auth;
  std::optional<std::string> oauth_access_token;
  std::optional<std::string> bearer_access_token;
  std::optional<ApiKey> api_key;

  // The defaults: base path "/api/v1" (callers set the full base URL), a fixed user agent, a
  // new HTTP client whose exchanges end after `k_request_timeout`, no credentials.
  static Configuration create();

  // Every credential (password, tokens, API key) shows as the mask.
  void write_debug(platform::debug::Writer& w) const;
};

} // namespace artifacthub_client::apis::configuration
