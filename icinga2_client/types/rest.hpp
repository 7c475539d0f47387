#pragma once

#include "platform/http/message.hpp"
#include "platform/url/url.hpp"

#include <concepts>

namespace icinga2_client::types::rest {

// What the exchange asks of a request description, in this order: its method, its URL resolved
// against the client's base URL, and its body (null for none). Each may throw
// icinga2_client::error::Error.
template <class E>
concept RestApiEndpoint = requires(const E& endpoint, const platform::url::Url& base) {
  { endpoint.method() } -> std::same_as<platform::http::Method>;
  { endpoint.url(base) } -> std::same_as<platform::url::Url>;
  {endpoint.request_body()};
};

} // namespace icinga2_client::types::rest
