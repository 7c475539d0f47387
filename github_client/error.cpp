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

std::string Error::display() const {
  if (const auto* e = base_url()) {
    return fmt::format("{} is not a usable GitHub API base URL: {}", e->variable, e->reason);
  }
  if (const auto* e = http_client()) {
    return "error in HTTP client: " + e->display();
  }
  if (const auto* e = json()) {
    return "error in JSON: " + e->display();
  }
  if (const auto* e = response()) {
    if (e->message) {
      return fmt::format("GitHub API answered with status {}: {}", e->status, *e->message);
    }
    return fmt::format("GitHub API answered with status {}", e->status);
  }
  return "GitHub API paging failed: " + paging()->reason;
}

void Error::write_debug(platform::debug::Writer& w) const {
  if (const auto* e = base_url()) {
    w.tuple("BaseUrl").field(*e).finish();
  } else if (const auto* h = http_client()) {
    w.tuple("HttpClient").field(*h).finish();
  } else if (const auto* j = json()) {
    w.tuple("Json").field(*j).finish();
  } else if (const auto* r = response()) {
    w.tuple("Response").field(*r).finish();
  } else {
    w.tuple("Paging").field(*paging()).finish();
  }
}

const platform::Error* Error::cause() const {
  if (const auto* h = http_client()) {
    return h;
  }
  if (const auto* j = json()) {
    return j;
  }
  return nullptr;
}

} // namespace github_client
