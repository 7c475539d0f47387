#pragma once

#include "platform/error/error.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace redmine_client {

// The error of every operation of the Redmine client. The four wrapping variants keep the
// lower-level error as their cause; the others carry a status or a key.
class Error : public platform::Error {
public:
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
    // A paged list whose answers stop moving forward (a server that ignores the offset).
    PaginationNoProgress,
  };

  // Wrap the HTTP client's, the JSON reader's or writer's, the URL parser's and the
  // environment reader's error.
  static Error http_client(platform::ErrorPtr cause) {
    return {Kind::HttpClientError, std::move(cause)};
  }
  static Error json(platform::ErrorPtr cause) { return {Kind::JsonError, std::move(cause)}; }
  static Error url_parse(platform::ErrorPtr cause) {
    return {Kind::UrlParseError, std::move(cause)};
  }
  static Error env(platform::ErrorPtr cause) { return {Kind::EnvError, std::move(cause)}; }
  static Error empty_response_body(int status) { return {Kind::EmptyResponseBody, status}; }
  static Error non_object_response_body(int status) {
    return {Kind::NonObjectResponseBody, status};
  }
  static Error pagination_key_missing(std::string key) {
    return {Kind::PaginationKeyMissing, std::move(key)};
  }
  static Error pagination_key_has_wrong_type(std::string key) {
    return {Kind::PaginationKeyHasWrongType, std::move(key)};
  }
  static Error http_error_response(int status) { return {Kind::HttpErrorResponse, status}; }
  // `offset` is the request offset of the page that did not advance.
  static Error pagination_no_progress(std::uint64_t offset) {
    return {Kind::PaginationNoProgress, offset};
  }

  Kind kind() const { return m_kind; }
  // The HTTP status of the status variants, else 0.
  int status() const { return m_status; }
  // The key of the two pagination-key variants, else empty.
  const std::string& key() const { return m_key; }

  // Such as "HTTP Error response: 404 Not Found" or "JSON wrapper pagination key missing:
  // offset".
  std::string display() const override;
  // `HttpErrorResponse(404)`, `PaginationKeyMissing("offset")`, `JsonError(<the cause's form>)`.
  void write_debug(platform::debug::Writer& w) const override;
  const platform::Error* cause() const override { return m_cause.get(); }

private:
  Error(Kind kind, platform::ErrorPtr cause) : m_kind(kind), m_cause(std::move(cause)) {}
  Error(Kind kind, int status) : m_kind(kind), m_status(status) {}
  Error(Kind kind, std::string key) : m_kind(kind), m_key(std::move(key)) {}
  Error(Kind kind, std::uint64_t offset) : m_kind(kind), m_offset(offset) {}

  Kind m_kind;
  platform::ErrorPtr m_cause;
  int m_status = 0;
  std::string m_key;
  std::uint64_t m_offset = 0;
};

// The variant's name, such as "HttpErrorResponse".
std::string_view kind_name(Error::Kind kind);

} // namespace redmine_client
