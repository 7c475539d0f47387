#pragma once

#include "platform/debug/debug.hpp"
#include "platform/error/error.hpp"
#include "platform/http/error.hpp"
#include "platform/json/error.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace github_client {

// FERRYCAT_GITHUB_API_URL cannot serve as the base of the API; `reason` never repeats the value,
// which may hold credentials.
struct BaseUrlError {
  std::string variable;
  std::string reason;
  void write_debug(platform::debug::Writer& w) const;
};

// An answer with a status outside 200 to 299: the status, GitHub's "message" when the body is
// a JSON object that has one, and the whole body as read.
struct ErrorResponse {
  std::uint16_t status = 0;
  std::optional<std::string> message;
  std::string content;
  void write_debug(platform::debug::Writer& w) const;
};

// A next-page link that cannot be followed: a malformed Link header, a link that leaves the
// API's origin, a page already read, or too many pages.
struct PagingError {
  std::string reason;
  void write_debug(platform::debug::Writer& w) const;
};

// The failure of one GitHub call. Debug forms: `BaseUrl(BaseUrlError { … })`,
// `HttpClient(Connect { … })`, `Json(Error("…", line: 1, column: 2))`,
// `Response(ErrorResponse { status: 404, message: Some("Not Found"), content: "…" })`,
// `Paging(PagingError { reason: "…" })`.
class Error : public platform::Error {
public:
  enum class Kind { BaseUrl, HttpClient, Json, Response, Paging };

  explicit Error(BaseUrlError error) : m_value(std::move(error)) {}
  // The request could not be built or sent, or the answer could not be read.
  explicit Error(platform::http::Error error) : m_value(std::move(error)) {}
  // A success answer that is not a list of releases.
  explicit Error(platform::json::Error error) : m_value(std::move(error)) {}
  explicit Error(ErrorResponse response) : m_value(std::move(response)) {}
  explicit Error(PagingError error) : m_value(std::move(error)) {}

  Kind kind() const { return static_cast<Kind>(m_value.index()); }
  // The carried value; null for the other variants.
  const BaseUrlError* base_url() const { return std::get_if<0>(&m_value); }
  const platform::http::Error* http_client() const { return std::get_if<1>(&m_value); }
  const platform::json::Error* json() const { return std::get_if<2>(&m_value); }
  const ErrorResponse* response() const { return std::get_if<3>(&m_value); }
  const PagingError* paging() const { return std::get_if<4>(&m_value); }

  // "FERRYCAT_GITHUB_API_URL is not a usable GitHub API base URL: …", "error in HTTP client: …",
  // "error in JSON: …", "GitHub API answered with status 403: API rate limit exceeded …",
  // "GitHub API paging failed: …".
  std::string display() const override;
  void write_debug(platform::debug::Writer& w) const override;
  const platform::Error* cause() const override;

private:
  std::variant<BaseUrlError, platform::http::Error, platform::json::Error, ErrorResponse,
               PagingError>
      m_value;
};

} // namespace github_client
