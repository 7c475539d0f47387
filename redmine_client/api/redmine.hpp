#pragma once

#include "platform/debug/debug.hpp"
#include "platform/env/environment.hpp"
#include "platform/http/client.hpp"
#include "platform/json/json.hpp"
#include "platform/log/log.hpp"
#include "platform/url/url.hpp"
#include "redmine_client/api/request.hpp"
#include "redmine_client/lib/error.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The connection to one Redmine server: the handle, the one HTTP exchange and the three
// response drivers that every request goes through.
namespace redmine_client::api {

// The log target of every event of the client.
inline constexpr std::string_view k_log_target = "redmine_client::api";
// The page size that list requests ask for.
inline constexpr std::uint64_t k_page_limit = 100;

// The settings `Redmine::from_env` reads: REDMINE_API_KEY and REDMINE_URL, names compared
// after lower-casing.
struct EnvOptions {
  std::string redmine_api_key;
  std::optional<platform::url::Url> redmine_url;
};

// Reads the settings; throws Error (EnvError) with the reader's message ("missing value for
// field redmine_api_key", "duplicate field `redmine_url`", "relative URL without a base").
EnvOptions read_env_options(const platform::env::Environment& environment);

// The status and the whole body of one answer.
struct RestAnswer {
  int status = 0;
  std::string body;
};

// The client handle: built once, never changed, lent by reference to every operation.
class Redmine {
public:
  // Stores the client, the base URL and the key (the `new` of the handle). Cannot fail.
  Redmine(platform::http::Client client, platform::url::Url redmine_url, std::string api_key);

  // Reads REDMINE_URL and REDMINE_API_KEY from `environment` (the run's, never the process's
  // directly); throws Error (EnvError), releasing the client.
  static Redmine from_env(platform::http::Client client,
                          const platform::env::Environment& environment);

  const platform::url::Url& redmine_url() const { return m_redmine_url; }

  // One exchange: resolves `endpoint` against the base URL, adds the query pairs (the "?" is
  // always written) and the API key header, sends, and returns status and body. Throws Error:
  // UrlParseError (before any log line), HttpClientError (send failure, logged at ERROR),
  // HttpErrorResponse for 400-599 (logged at ERROR). Other statuses are returned.
  RestAnswer rest(Method method, std::string_view endpoint, QueryParams parameters,
                  std::optional<platform::http::Body> body) const;

  // The web address of an issue: "/issues/{id}" resolved against the base URL (a path prefix
  // of the base is not kept).
  platform::url::Url issue_url(std::uint64_t issue_id) const;

  // Sends one request and reads the JSON answer into `E::Response`. Throws Error:
  // EmptyResponseBody, JsonError, and everything `rest` and the body writer throw.
  // `Response` defaults to the endpoint's own; `GetUser` names it.
  template <class E, class Response = typename E::Response>
  Response json_response_body(const E& endpoint) const;

  // Sends one request and ignores the answer, which must have a 2xx status; any other status
  // throws Error (HttpErrorResponse).
  void ignore_response_body(const Endpoint& endpoint) const;

  // Sends a list request page by page ("offset", "limit" 100 after the endpoint's own
  // parameters) and returns the items of all pages in order. Besides the errors of the other
  // drivers, throws NonObjectResponseBody, PaginationKeyMissing, PaginationKeyHasWrongType and
  // PaginationNoProgress.
  template <class E>
  std::vector<typename E::Item> json_response_body_all_pages(const E& endpoint) const;

  // `Redmine { redmine_url: Url("…"), api_key: *** }`.
  void write_debug(platform::debug::Writer& w) const;

private:
  // The answer of one page: the wrapper's array, the answer's total_count and the request's
  // offset. Called once per page, in order.
  using PageSink = std::function<void(const nlohmann::json& items, std::uint64_t total_count,
                                      std::uint64_t request_offset)>;
  void fetch_pages(const Endpoint& endpoint, std::string_view wrapper_key,
                   const PageSink& sink) const;
  // The body of a single answer; throws EmptyResponseBody for an empty one.
  std::string fetch_single(const Endpoint& endpoint) const;

  // Connection reuse is state of the HTTP client, not of the handle.
  mutable platform::http::Client m_client;
  platform::url::Url m_redmine_url;
  std::string m_api_key;
};

namespace detail {

const platform::json::ReadOptions& read_options();
void log_parsed(const std::string& pretty);
void log_parsed_page(const std::string& items, std::uint64_t total_count, std::uint64_t offset);

// Reads a whole answer text as `T`; a failure is Error (JsonError).
template <class T> T read_text(std::string_view text) {
  try {
    return platform::json::read_text<T>(text, read_options());
  } catch (const platform::json::Error& e) {
    throw Error::json(platform::share(e));
  }
}

// Reads a parsed value as `T`; a failure is Error (JsonError).
template <class T> T read_value(const nlohmann::json& value) {
  try {
    return platform::json::read_value<T>(value, read_options());
  } catch (const platform::json::Error& e) {
    throw Error::json(platform::share(e));
  }
}

} // namespace detail

template <class E, class Response> Response Redmine::json_response_body(const E& endpoint) const {
  auto value = detail::read_text<Response>(fetch_single(endpoint));
  if (platform::log::enabled(platform::log::Level::Trace, k_log_target)) {
    detail::log_parsed(platform::debug::to_pretty_string(value));
  }
  return value;
}

template <class E>
std::vector<typename E::Item> Redmine::json_response_body_all_pages(const E& endpoint) const {
  using Item = typename E::Item;
  std::vector<Item> all;
  fetch_pages(endpoint,
              endpoint.response_wrapper_key(),
              [&](const nlohmann::json& items, std::uint64_t total_count, std::uint64_t offset) {
                auto page = detail::read_value<std::vector<Item>>(items);
                if (platform::log::enabled(platform::log::Level::Trace, k_log_target)) {
                  detail::log_parsed_page(platform::debug::to_string(page), total_count, offset);
                }
                all.insert(all.end(),
                           std::make_move_iterator(page.begin()),
                           std::make_move_iterator(page.end()));
              });
  return all;
}

} // namespace redmine_client::api
