#pragma once

#include "platform/http/api_configuration.hpp"

// The settings every Dependency-Track call reads; filled by the caller, no defaults. The base
// path is the REST API's base URL; the user agent is sent as "User-Agent", the API key as
// "X-Api-Key" and the bearer token as bearer authorization when present; basic and OAuth
// credentials are not used by the calls of this client.
namespace deptrack_client::apis::configuration {

using platform::http::ApiKey;
using platform::http::BasicAuth;
using Configuration = platform::http::ApiConfiguration;

} // namespace deptrack_client::apis::configuration
