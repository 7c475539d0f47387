#include "redmine_client/lib/error.hpp"

#include "platform/http/status.hpp"

#include <fmt/format.h>

namespace redmine_client {

std::string Error::display() const {
  const std::string cause = m_cause ? m_cause->display() : std::string();
  switch (m_kind) {
  case Kind::HttpClientError:
    return fmt::format("HTTP client (libcurl) error: {}", cause);
  case Kind::JsonError:
    return fmt::format("error in json serialization/deserialization: {}", cause);
  case Kind::UrlParseError:
    return fmt::format("error when parsing URL: {}", cause);
  case Kind::EnvError:
    return fmt::format("error when reading environment variables: {}", cause);
  case Kind::EmptyResponseBody:
    return fmt::format("empty response body with status: {}",
                       platform::http::status_text(m_status));
  case Kind::NonObjectResponseBody:
    return fmt::format("JSON but non-object response body with status: {}",
                       platform::http::status_text(m_status));
  case Kind::PaginationKeyMissing:
    return fmt::format("JSON wrapper pagination key missing: {}", m_key);
  case Kind::PaginationKeyHasWrongType:
    return fmt::format("JSON wrapper pagination key has an unexpected type: {}", m_key);
  case Kind::HttpErrorResponse:
    return fmt::format("HTTP Error response: {}", platform::http::status_text(m_status));
  case Kind::PaginationNoProgress:
    return fmt::format("JSON wrapper pagination does not advance at offset: {}", m_offset);
  }
  return std::string(kind_name(m_kind));
}

void Error::write_debug(platform::debug::Writer& w) const {
  auto tuple = w.tuple(kind_name(m_kind));
  switch (m_kind) {
  case Kind::HttpClientError:
  case Kind::JsonError:
  case Kind::UrlParseError:
  case Kind::EnvError:
    if (m_cause) {
      tuple.field(*m_cause);
    }
    break;
  case Kind::EmptyResponseBody:
  case Kind::NonObjectResponseBody:
  case Kind::HttpErrorResponse:
    tuple.field(m_status);
    break;
  case Kind::PaginationKeyMissing:
  case Kind::PaginationKeyHasWrongType:
    tuple.field(m_key);
    break;
  case Kind::PaginationNoProgress:
    tuple.field(m_offset);
    break;
  }
  tuple.finish();
}

std::string_view kind_name(Error::Kind kind) {
  switch (kind) {
  case Error::Kind::HttpClientError:
    return "HttpClientError";
  case Error::Kind::JsonError:
    return "JsonError";
  case Error::Kind::UrlParseError:
    return "UrlParseError";
  case Error::Kind::EnvError:
    return "EnvError";
  case Error::Kind::EmptyResponseBody:
    return "EmptyResponseBody";
  case Error::Kind::NonObjectResponseBody:
    return "NonObjectResponseBody";
  case Error::Kind::PaginationKeyMissing:
    return "PaginationKeyMissing";
  case Error::Kind::PaginationKeyHasWrongType:
    return "PaginationKeyHasWrongType";
  case Error::Kind::HttpErrorResponse:
    return "HttpErrorResponse";
  case Error::Kind::PaginationNoProgress:
    return "PaginationNoProgress";
  }
  return "Unknown";
}

} // namespace redmine_client
