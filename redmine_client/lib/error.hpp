#pragma once

#include "platform/error/error.hpp"
#include "platform/error/variant_error.hpp"

#include <cstdint>
#include <string>
#include <utility>

namespace redmine_client {

namespace error {

// The HTTP client's, the JSON reader's or writer's, the URL parser's and the environment
// reader's error, kept as the cause.
using HttpClientError = platform::Case<"HttpClientError", platform::ErrorPtr>;
using JsonError = platform::Case<"JsonError", platform::ErrorPtr>;
using UrlParseError = platform::Case<"UrlParseError", platform::ErrorPtr>;
using EnvError = platform::Case<"EnvError", platform::ErrorPtr>;
// The HTTP status of the answer.
using EmptyResponseBody = platform::Case<"EmptyResponseBody", int>;
using NonObjectResponseBody = platform::Case<"NonObjectResponseBody", int>;
// The pagination key.
using PaginationKeyMissing = platform::Case<"PaginationKeyMissing", std::string>;
using PaginationKeyHasWrongType = platform::Case<"PaginationKeyHasWrongType", std::string>;
using HttpErrorResponse = platform::Case<"HttpErrorResponse", int>;
// A paged list whose answers stop moving forward (a server that ignores the offset): the
// request offset of the page that did not advance.
using PaginationNoProgress = platform::Case<"PaginationNoProgress", std::uint64_t>;

} // namespace error

// The error of every operation of the Redmine client. Display forms such as "HTTP Error
// response: 404 Not Found"; debug forms `HttpErrorResponse(404)`, `PaginationKeyMissing("offset")`,
// `JsonError(<the cause's form>)`.
class Error
    : public platform::VariantError<
          Error, error::HttpClientError, error::JsonError, error::UrlParseError, error::EnvError,
          error::EmptyResponseBody, error::NonObjectResponseBody, error::PaginationKeyMissing,
          error::PaginationKeyHasWrongType, error::HttpErrorResponse, error::PaginationNoProgress> {
public:
  // In the order of the cases.
  enum class Kind {
    HttpClientError,
    JsonError,
    UrlParseError,
    EnvError,
    EmptyResponseBody,
    NonObjectResponseBody,
    PaginationKeyMissing,
    PaginationKeyHasWrongType,
    HttpErrorResponse,
    PaginationNoProgress,
  };

  using VariantError::VariantError;

  static Error http_client(platform::ErrorPtr cause) {
    return Error(error::HttpClientError{std::move(cause)});
  }
  static Error json(platform::ErrorPtr cause) { return Error(error::JsonError{std::move(cause)}); }
  static Error url_parse(platform::ErrorPtr cause) {
    return Error(error::UrlParseError{std::move(cause)});
  }
  static Error env(platform::ErrorPtr cause) { return Error(error::EnvError{std::move(cause)}); }
  static Error empty_response_body(int status) { return Error(error::EmptyResponseBody{status}); }
  static Error non_object_response_body(int status) {
    return Error(error::NonObjectResponseBody{status});
  }
  static Error pagination_key_missing(std::string key) {
    return Error(error::PaginationKeyMissing{std::move(key)});
  }
  static Error pagination_key_has_wrong_type(std::string key) {
    return Error(error::PaginationKeyHasWrongType{std::move(key)});
  }
  static Error http_error_response(int status) { return Error(error::HttpErrorResponse{status}); }
  static Error pagination_no_progress(std::uint64_t offset) {
    return Error(error::PaginationNoProgress{offset});
  }

  Kind kind() const { return static_cast<Kind>(index()); }
  // The HTTP status of the status variants, else 0.
  int status() const;
  // The key of the two pagination-key variants, else empty.
  const std::string& key() const;

  static std::string describe(const error::HttpClientError& c);
  static std::string describe(const error::JsonError& c);
  static std::string describe(const error::UrlParseError& c);
  static std::string describe(const error::EnvError& c);
  static std::string describe(const error::EmptyResponseBody& c);
  static std::string describe(const error::NonObjectResponseBody& c);
  static std::string describe(const error::PaginationKeyMissing& c);
  static std::string describe(const error::PaginationKeyHasWrongType& c);
  static std::string describe(const error::HttpErrorResponse& c);
  static std::string describe(const error::PaginationNoProgress& c);
};

} // namespace redmine_client
