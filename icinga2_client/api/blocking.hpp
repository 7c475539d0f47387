#pragma once

#include "icinga2_client/config.hpp"
#include "icinga2_client/error.hpp"
#include "icinga2_client/json_readers.hpp"
#include "icinga2_client/types/rest.hpp"
#include "platform/debug/debug.hpp"
#include "platform/http/client.hpp"
#include "platform/http/message.hpp"
#include "platform/json/json.hpp"
#include "platform/log/log.hpp"
#include "platform/url/url.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace icinga2_client::api::blocking {

// The log target of every event of the exchange.
inline constexpr std::string_view k_log_target = "icinga2_client::api::blocking";

class Icinga2;

namespace detail {

// A request body in its two forms: the compact JSON text (or why it could not be written) and
// the pretty debug form for the log.
struct Body {
  std::optional<std::string> json;
  std::string write_failure;
  std::function<std::string()> pretty_debug;
};

struct Answer {
  int status = 0;
  std::string body;
};

// Steps before reading: sends, logs the body and status events, returns status and body.
// Throws HttpClientError.
Answer exchange(const Icinga2& client, const platform::url::Url& url, platform::http::Method method,
                const std::optional<Body>& body);
// Logs the failed reading and the value at its path, when the body lets the path be followed.
void report_parse_failure(const platform::json::Error& error, std::string_view body);

} // namespace detail

// The blocking client of the Icinga2 REST API: its HTTP client (User-Agent "pollwren/0.5.5",
// JSON default headers, 30 s per exchange, the configured CA as the only root), the base URL
// and the credentials. Movable, never copied.
class Icinga2 {
public:
  // Builds the client from the settings (copies of username and password as Basic credentials).
  // Throws icinga2_client::error::Error.
  static Icinga2 from_instance_config(const config::Icinga2Instance& settings);
  // `client_parts`, then the HTTP client (CouldNotBuildHttpClientFromSuppliedInformation).
  static Icinga2 from_parts(std::string_view url,
                            const std::optional<std::filesystem::path>& ca_certificate,
                            config::Icinga2Auth auth);

  Icinga2(Icinga2&&) noexcept;
  Icinga2& operator=(Icinga2&&) noexcept;
  Icinga2(const Icinga2&) = delete;
  Icinga2& operator=(const Icinga2&) = delete;
  ~Icinga2();

  // Adds "Authorization: Basic …" (a sensitive header) to the request.
  platform::http::Request& authenticate(platform::http::Request& request) const;

  // One exchange: sends `endpoint` (a GET with a body travels as POST with
  // "X-HTTP-Method-Override: GET") and reads the whole answer into `Result` under the Icinga2
  // reading rules. Throws Error: the endpoint's own errors, HttpClientError, EmptyResponseBody,
  // JsonError, and ErrorResponseStatus for a 4xx or 5xx answer whose body reads.
  template <class Result, types::rest::RestApiEndpoint Endpoint> Result rest(Endpoint endpoint);

  const platform::url::Url& url() const { return m_url; }
  platform::http::Client& http_client() const { return *m_client; }

private:
  Icinga2(std::unique_ptr<platform::http::Client> client, platform::url::Url url,
          config::Icinga2Auth auth);

  std::unique_ptr<platform::http::Client> m_client;
  platform::url::Url m_url;
  config::Icinga2Auth m_auth;
};

template <class Result, types::rest::RestApiEndpoint Endpoint>
Result Icinga2::rest(Endpoint endpoint) {
  const platform::url::Url url = endpoint.url(m_url);
  const auto* body = endpoint.request_body();
  const platform::http::Method method = endpoint.method();
  std::optional<detail::Body> prepared;
  if (body) {
    prepared.emplace();
    try {
      prepared->json = platform::json::write_text(*body);
    } catch (const platform::json::Error& e) {
      prepared->write_failure = e.display();
    }
    prepared->pretty_debug = [body] { return platform::debug::to_pretty_string(*body); };
  }
  const detail::Answer answer = detail::exchange(*this, url, method, prepared);
  if (answer.body.empty()) {
    throw error::Error(error::EmptyResponseBody{answer.status});
  }
  std::optional<Result> result;
  try {
    result.emplace(platform::json::read_text<Result>(answer.body, json_readers::k_read_options));
  } catch (platform::json::Error& e) {
    detail::report_parse_failure(e, answer.body);
    throw error::Error(error::JsonError{std::move(e)});
  }
  FERRY_LOG_TRACE(
      k_log_target, "Parsed response body:\n{}", platform::debug::to_pretty_string(*result));
  if (answer.status >= 400 && answer.status <= 599) {
    throw error::Error(error::ErrorResponseStatus{answer.status});
  }
  return std::move(*result);
}

} // namespace icinga2_client::api::blocking
