/*
 * Turns the payload of an Error into what callers read. status() and key() pick out a single value
 * and fall back to 0 or an empty string for the other cases, while the describe overloads give
 * each case its text.
 */
#include "redmine_client/lib/error.hpp"

#include "platform/http/status.hpp"

#include <fmt/format.h>

#include <type_traits>

namespace redmine_client {

int Error::status() const {
  return std::visit(
      [](const auto& c) {
        // Chooses by payload type, not by case: EmptyResponseBody(204) gives 204, while the offset
        // of PaginationNoProgress is a std::uint64_t and gives 0. A new case with an int payload
        // would be reported as a status here.
        if constexpr (std::same_as<std::remove_cvref_t<decltype(c.value)>, int>) {
          return c.value;
        } else {
          return 0;
        }
      },
      payload());
}

const std::string& Error::key() const {
  // Static because a reference is returned: the fallback has to outlive the call.
  static const std::string none;
  if (const auto* c = get_if<error::PaginationKeyMissing>()) {
    return c->value;
  }
  if (const auto* c = get_if<error::PaginationKeyHasWrongType>()) {
    return c->value;
  }
  return none;
}

std::string Error::describe(const error::HttpClientError& c) {
  return fmt::format("HTTP client (libcurl) error: {}", c.value->display());
}

std::string Error::describe(const error::JsonError& c) {
  return fmt::format("error in json serialization/deserialization: {}", c.value->display());
}

std::string Error::describe(const error::UrlParseError& c) {
  return fmt::format("error when parsing URL: {}", c.value->display());
}

std::string Error::describe(const error::EnvError& c) {
  return fmt::format("error when reading environment variables: {}", c.value->display());
}

std::string Error::describe(const error::EmptyResponseBody& c) {
  // status_text adds the reason phrase to the number, so 204 reads "204 No Content".
  return fmt::format("empty response body with status: {}", platform::http::status_text(c.value));
}

std::string Error::describe(const error::NonObjectResponseBody& c) {
  return fmt::format("JSON but non-object response body with status: {}",
                     platform::http::status_text(c.value));
}

std::string Error::describe(const error::PaginationKeyMissing& c) {
  return fmt::format("JSON wrapper pagination key missing: {}", c.value);
}

std::string Error::describe(const error::PaginationKeyHasWrongType& c) {
  return fmt::format("JSON wrapper pagination key has an unexpected type: {}", c.value);
}

std::string Error::describe(const error::HttpErrorResponse& c) {
  return fmt::format("HTTP Error response: {}", platform::http::status_text(c.value));
}

std::string Error::describe(const error::PaginationNoProgress& c) {
  return fmt::format("JSON wrapper pagination does not advance at offset: {}", c.value);
}

} // namespace redmine_client
