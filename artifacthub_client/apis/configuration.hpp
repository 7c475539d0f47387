#pragma once

#include "platform/http/api_configuration.hpp"

#include <chrono>

// The settings every Artifact Hub call reads. The user agent is sent as "user-agent" when
// present; no call of this client sends the credentials.
namespace artifacthub_client::apis::configuration {

// No answer may keep a run waiting for ever: a scheduled run that hangs says nothing.
inline constexpr std::chrono::minutes k_request_timeout{10};

using platform::http::ApiKey;
using platform::http::BasicAuth;

struct Configuration : platform::http::ApiConfiguration {
  // The defaults: base path "/api/v1" (callers set the full base URL), a fixed user agent, a
  // new HTTP client whose exchanges end after `k_request_timeout`, no credentials.
  static Configuration create();
};

} // namespace artifacthub_client::apis::configuration
