#pragma once

#include "platform/debug/debug.hpp"
#include "platform/error/error.hpp"
#include "platform/error/variant_error.hpp"
#include "platform/http/error.hpp"
#include "platform/json/error.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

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

namespace error {

using BaseUrl = platform::Case<"BaseUrl", BaseUrlError>;
// The request could not be built or sent, or the answer could not be read.
using HttpClient = platform::Case<"HttpClient", platform::http::Error>;
// A success answer that is not a list of releases.
using Json = platform::Case<"Json", platform::json::Error>;
using Response = platform::Case<"Response", ErrorResponse>;
using Paging = platform::Case<"Paging", PagingError>;

} // namespace error

// The failure of one GitHub call. Debug forms: `BaseUrl(BaseUrlError { … })`,
// `HttpClient(Connect { … })`, `Json(Error("…", line: 1, column: 2))`,
// `Response(ErrorResponse { status: 404, message: Some("Not Found"), content: "…" })`,
// `Paging(PagingError { reason: "…" })`.
class Error : public platform::VariantError<Error, error::BaseUrl, error::HttpClient, error::Json,
                                            error::Response, error::Paging> {
public:
  // In the order of the cases.
  enum class Kind { BaseUrl, HttpClient, Json, Response, Paging };

  explicit Error(BaseUrlError e) : VariantError(error::BaseUrl{std::move(e)}) {}
  explicit Error(platform::http::Error e) : VariantError(error::HttpClient{std::move(e)}) {}
  explicit Error(platform::json::Error e) : VariantError(error::Json{std::move(e)}) {}
  explicit Error(ErrorResponse e) : VariantError(error::Response{std::move(e)}) {}
  explicit Error(PagingError e) : VariantError(error::Paging{std::move(e)}) {}

  Kind kind() const { return static_cast<Kind>(index()); }
  // The carried value; null for the other variants.
  const BaseUrlError* base_url() const { return value_of<error::BaseUrl>(); }
  const platform::http::Error* http_client() const { return value_of<error::HttpClient>(); }
  const platform::json::Error* json() const { return value_of<error::Json>(); }
  const ErrorResponse* response() const { return value_of<error::Response>(); }
  const PagingError* paging() const { return value_of<error::Paging>(); }

  // "FERRYCAT_GITHUB_API_URL is not a usable GitHub API base URL: …".
  static std::string describe(const error::BaseUrl& c);
  // "error in HTTP client: …".
  static std::string describe(const error::HttpClient& c);
  // "error in JSON: …".
  static std::string describe(const error::Json& c);
  // "GitHub API answered with status 403: API rate limit exceeded …", or only the status.
  static std::string describe(const error::Response& c);
  // "GitHub API paging failed: …".
  static std::string describe(const error::Paging& c);

private:
  template <class C> const decltype(C::value)* value_of() const {
    const auto* c = get_if<C>();
    return c ? &c->value : nullptr;
  }
};

} // namespace github_client
