/*
 * Renders the client's failures as message text and as debug output. Each `describe` overload
 * turns one error case into one message. The registry and GraphQL cases first go through the
 * `display` of their payload, which flattens structured entries into a single string, with "; "
 * between entries. The functions read their arguments and share no state, so they can be called in
 * any order.
 */
#include "zot_client/error.hpp"

#include "platform/http/status.hpp"

#include <fmt/format.h>

namespace zot_client::error {

std::string RegistryErrorResponse::display() const {
  std::string out;
  for (const auto& entry : errors) {
    // Testing the text written so far, not an index, means leading entries that render to nothing
    // leave no stray separator.
    if (!out.empty()) {
      out += "; ";
    }
    out += entry.code;
    if (entry.message) {
      out += ": ";
      out += *entry.message;
    }
    if (entry.detail) {
      out += " (";
      out += platform::json::to_text(*entry.detail);
      out += ")";
    }
  }
  return out;
}

std::string GraphQlError::display() const {
  std::string where;
  if (path) {
    // Each step adds a trailing slash, so the path "a", 0, "b" first becomes "a/0/b/" and is
    // trimmed to "a/0/b" below.
    for (const auto& segment : *path) {
      if (const auto* key = std::get_if<std::string>(&segment)) {
        where += *key;
      } else {
        where += std::to_string(std::get<std::int32_t>(segment));
      }
      where += "/";
    }
    // Trims every trailing slash, including those belonging to the last key. A path that is
    // present but empty stays empty here and does not become "<query>".
    while (!where.empty() && where.back() == '/') {
      where.pop_back();
    }
  } else {
    where = "<query>";
  }
  std::int32_t line = 0;
  std::int32_t column = 0;
  // Only the first location is reported. The emptiness test must come first, because `front()` on
  // an empty vector is undefined.
  if (locations && !locations->empty()) {
    line = locations->front().line;
    column = locations->front().column;
  }
  return fmt::format("{}:{}:{}: {}", where, line, column, message);
}

std::string Error::describe(const Http& c) {
  return "HTTP client error: " + c.value.display();
}

std::string Error::describe(const Url& c) {
  return "URL parse error: " + c.value.display();
}

std::string Error::describe(const Json& c) {
  return "JSON error: " + c.value.display();
}

std::string Error::describe(const Registry& c) {
  return fmt::format("registry returned HTTP status {}: {}",
                     platform::http::status_text(c.value.status),
                     c.value.errors.display());
}

std::string Error::describe(const UnexpectedStatus& c) {
  return fmt::format("server returned HTTP status {}: {}",
                     platform::http::status_text(c.value.status),
                     c.value.body);
}

std::string Error::describe(const GraphQl& c) {
  std::string joined;
  for (const auto& error : c.value) {
    // `GraphQlError::display` always yields at least its colons, so from the second entry on this
    // is true.
    if (!joined.empty()) {
      joined += "; ";
    }
    joined += error.display();
  }
  return "GraphQL errors: " + joined;
}

std::string Error::describe(const GraphQlNoData&) {
  return "GraphQL response contained no data";
}

std::string Error::describe(const InvalidRepositoryName& c) {
  return "invalid repository name: " + c.value;
}

std::string Error::describe(const InvalidAuthChallenge& c) {
  return "invalid WWW-Authenticate bearer challenge: " + c.value;
}

std::string Error::describe(const NoTokenInResponse&) {
  return "token server response contained no token";
}

std::string Error::describe(const InsecureTokenRealm& c) {
  return fmt::format(
      "refusing to send the registry credentials to the token server {} over plain http", c.value);
}

std::string Error::describe(const TooManyPages& c) {
  return fmt::format("more than {} pages of {} without a short page", c.value.cap, c.value.list);
}

void Error::write_debug(platform::debug::Writer& w) const {
  // These two payloads open a record under their case's own name, so they are written directly;
  // other cases take the base class's form.
  if (const auto* registry = get_if<Registry>()) {
    registry->value.write_debug(w);
  } else if (const auto* unexpected = get_if<UnexpectedStatus>()) {
    unexpected->value.write_debug(w);
  } else {
    VariantError::write_debug(w);
  }
}

} // namespace zot_client::error
