/*
 * Turns the failure of a GitHub call into text in two forms. The write_debug methods list a
 * payload's fields by name, while the describe overloads, one for each case of Error, build the
 * readable message. A refused answer's whole body appears only in the debug form.
 */
#include "github_client/error.hpp"

#include <fmt/format.h>

namespace github_client {

void BaseUrlError::write_debug(platform::debug::Writer& w) const {
  w.record("BaseUrlError").field("variable", variable).field("reason", reason).finish();
}

void ErrorResponse::write_debug(platform::debug::Writer& w) const {
  w.record("ErrorResponse")
      .field("status", status)
      .field("message", message)
      .field("content", content)
      .finish();
}

void PagingError::write_debug(platform::debug::Writer& w) const {
  w.record("PagingError").field("reason", reason).finish();
}

std::string Error::describe(const error::BaseUrl& c) {
  return fmt::format(
      "{} is not a usable GitHub API base URL: {}", c.value.variable, c.value.reason);
}

std::string Error::describe(const error::HttpClient& c) {
  return "error in HTTP client: " + c.value.display();
}

std::string Error::describe(const error::Json& c) {
  return "error in JSON: " + c.value.display();
}

std::string Error::describe(const error::Response& c) {
  // With a message the text reads "GitHub API answered with status 404: Not Found"; without one it
  // ends after the number, so no colon is left hanging.
  if (c.value.message) {
    return fmt::format("GitHub API answered with status {}: {}", c.value.status, *c.value.message);
  }
  return fmt::format("GitHub API answered with status {}", c.value.status);
}

std::string Error::describe(const error::Paging& c) {
  return "GitHub API paging failed: " + c.value.reason;
}

} // namespace github_client
