/*
 * Builds an HTTP client from configuration, runs single requests through it and logs what goes
 * wrong. from_instance_config leads through from_parts to the constructor, and the finished
 * Icinga2 then supplies both the client and the credentials that exchange uses. exchange returns
 * the status and the raw body without reading the JSON. report_parse_failure works separately,
 * from a JSON error and the body it came from.
 */
#include "icinga2_client/api/blocking.hpp"

#include "platform/debug/debug.hpp"
#include "platform/json/value.hpp"
#include "platform/utf8/utf8.hpp"

#include <fmt/format.h>

#include <chrono>

namespace icinga2_client::api::blocking {

namespace {

using platform::log::Level;

constexpr std::string_view k_user_agent = "pollwren/0.5.5";
constexpr std::chrono::seconds k_timeout{30};

// Follows the failure's path from the top of the document; null when a step cannot be taken.
const nlohmann::json* follow(const nlohmann::json& document,
                             const std::vector<platform::json::PathSegment>& path) {
  // Points into the document, so the result is good only while the document lives. An empty path
  // yields the document itself.
  const nlohmann::json* at = &document;
  for (const auto& segment : path) {
    switch (segment.kind) {
    case platform::json::PathSegment::Kind::Key: {
      if (!at->is_object()) {
        return nullptr;
      }
      auto it = at->find(segment.key);
      if (it == at->end()) {
        return nullptr;
      }
      at = &*it;
      break;
    }
    case platform::json::PathSegment::Kind::Index:
      // Both tests must come before the subscript: the const operator[] throws on a value that is
      // no array and does not check the range.
      if (!at->is_array() || segment.index >= at->size()) {
        return nullptr;
      }
      at = &(*at)[segment.index];
      break;
    case platform::json::PathSegment::Kind::Unknown:
      return nullptr;
    }
  }
  return at;
}

} // namespace

namespace detail {

// Returns an Answer for error statuses too: a 404 or 503 is logged here, but the caller has to
// judge it. A body that could not be written and a failed send or read are thrown as
// HttpClientError.
Answer exchange(const Icinga2& client, const platform::url::Url& url, platform::http::Method method,
                const std::optional<Body>& body) {
  // The request goes out without the URL's user information: the credentials travel only in
  // the Authorization header, and log lines and errors never show them.
  const std::string target = url.without_credentials().href();
  // Taken from the requested method, not from `sent`, so the error lines say GET even when the
  // request goes out as POST.
  const std::string_view method_text = platform::http::method_name(method);
  platform::http::Method sent = method;
  std::vector<platform::http::Header> extra;
  // A GET with a body travels as POST, and the override header tells the server to treat it as
  // GET. A GET without a body is sent unchanged.
  if (method == platform::http::Method::Get && body) {
    sent = platform::http::Method::Post;
    extra.push_back({"X-HTTP-Method-Override", "GET", false});
    FERRY_LOG_TRACE(k_log_target,
                    "Sending GET request with body as POST via X-HTTP-Method-Override");
  }
  platform::http::Request request(sent, target);
  for (auto& h : extra) {
    request.header(std::move(h.name), std::move(h.value));
  }
  client.authenticate(request);
  const auto send_failed = [&](const platform::http::Error& e) {
    FERRY_LOG_FIELDS(Level::Error,
                     k_log_target,
                     {{"url", target}, {"method", std::string(method_text)}},
                     "Icinga2 send error: {}",
                     e.debug());
  };
  if (body) {
    FERRY_LOG_TRACE(k_log_target, "Request body:\n{}", body->pretty_debug());
    // Without JSON text there is nothing to send, so this ends before the client is used and is
    // reported like a failed send.
    if (!body->json) {
      platform::http::Error e(platform::http::Error::Kind::Builder,
                              target,
                              "the request body could not be written: " + body->write_failure);
      // Has to run before the throw, which moves the error away.
      send_failed(e);
      throw error::Error(error::HttpClientError{std::move(e)});
    }
    request.body_bytes("application/json", *body->json);
  }
  platform::http::Response response;
  try {
    response = client.http_client().send(request);
  } catch (platform::http::Error& e) {
    // A body that breaks off after the status line is a failed read, not a failed send.
    if (e.kind() != platform::http::Error::Kind::Receive) {
      send_failed(e);
    }
    // Both kinds of failure leave as the same error type; only the log line differs. The catch
    // takes a non-const reference so that the error can be moved.
    throw error::Error(error::HttpClientError{std::move(e)});
  }
  // Invalid UTF-8 changes only how the body is logged: it is quoted byte by byte, and the answer
  // still carries it unaltered.
  if (auto fault = platform::utf8::validate(response.body)) {
    FERRY_LOG_TRACE(k_log_target,
                    "Response body that could not be parsed as utf8 because of {}:\n{}",
                    fault->display(),
                    platform::debug::quote_bytes(response.body));
  } else {
    FERRY_LOG_TRACE(k_log_target, "Response body:\n{}", response.body);
  }
  const int status = response.status;
  // Statuses outside 400 to 599, such as 302, pass without an error line.
  if (status >= 400 && status <= 499) {
    FERRY_LOG_FIELDS(Level::Error,
                     k_log_target,
                     {{"url", target}, {"method", std::string(method_text)}},
                     "Icinga2 status error (client error): {}",
                     status);
  } else if (status >= 500 && status <= 599) {
    FERRY_LOG_FIELDS(Level::Error,
                     k_log_target,
                     {{"url", target}, {"method", std::string(method_text)}},
                     "Icinga2 status error (server error): {}",
                     status);
  }
  // The body is moved out last, after the log lines that read it.
  return Answer{status, std::move(response.body)};
}

void report_parse_failure(const platform::json::Error& error, std::string_view body) {
  FERRY_LOG_ERROR(k_log_target,
                  "Parsing failed at path {}: {}",
                  error.path_text(),
                  error.message_with_position());
  // Works on a copy, so the shared options stay as they are. Path tracking is off because the path
  // comes from `error` and a failure of this second parse is dropped.
  platform::json::ReadOptions strict = json_readers::k_read_options;
  strict.track_path = false;
  strict.allow_trailing = false;
  nlohmann::json document;
  try {
    document = platform::json::parse(body, strict);
  } catch (const platform::json::Error&) {
    // A body that is not well-formed JSON has no value to show, so the line logged above stands
    // alone.
    return;
  }
  // For a path of key "results", index 0, key "name", this logs just that one value; if a step
  // cannot be taken, nothing more is logged.
  if (const auto* value = follow(document, error.path())) {
    FERRY_LOG_ERROR(
        k_log_target, "Value in location path references is: {}", platform::json::to_text(*value));
  }
}

} // namespace detail

Icinga2::Icinga2(std::unique_ptr<platform::http::Client> client, platform::url::Url url,
                 config::Icinga2Auth auth)
    : m_client(std::move(client)), m_url(std::move(url)), m_auth(std::move(auth)) {}

Icinga2::Icinga2(Icinga2&&) noexcept = default;
Icinga2& Icinga2::operator=(Icinga2&&) noexcept = default;
Icinga2::~Icinga2() = default;

Icinga2 Icinga2::from_instance_config(const config::Icinga2Instance& settings) {
  return from_parts(settings.url,
                    settings.ca_certificate,
                    config::Icinga2Auth::basic(settings.username, settings.password));
}

Icinga2 Icinga2::from_parts(std::string_view url,
                            const std::optional<std::filesystem::path>& ca_certificate,
                            config::Icinga2Auth auth) {
  // Stands outside the try block, so whatever it throws reaches the caller untranslated. Only an
  // HTTP error raised while the client is being built becomes the error below.
  config::ClientParts parts = config::client_parts(url, ca_certificate);
  platform::http::ClientOptions options;
  options.timeout = k_timeout;
  options.user_agent = std::string(k_user_agent);
  options.default_headers = std::move(parts.headers);
  options.ca_certificate = std::move(parts.ca_certificate);
  try {
    return Icinga2(std::make_unique<platform::http::Client>(std::move(options)),
                   std::move(parts.url),
                   std::move(auth));
  } catch (platform::http::Error& e) {
    throw error::Error(error::CouldNotBuildHttpClientFromSuppliedInformation{std::move(e)});
  }
}

platform::http::Request& Icinga2::authenticate(platform::http::Request& request) const {
  // The credentials must be in the Basic form: std::get throws std::bad_variant_access for any
  // other.
  const auto& basic = std::get<config::Icinga2Auth::Basic>(m_auth.form);
  return request.basic_auth(basic.username, basic.password);
}

} // namespace icinga2_client::api::blocking
