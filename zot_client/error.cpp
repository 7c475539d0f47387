#include "zot_client/error.hpp"

#include "platform/http/status.hpp"

#include <fmt/format.h>

namespace zot_client::error {

std::string RegistryErrorResponse::display() const {
  std::string out;
  for (const auto& entry : errors) {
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
    for (const auto& segment : *path) {
      if (const auto* key = std::get_if<std::string>(&segment)) {
        where += *key;
      } else {
        where += std::to_string(std::get<std::int32_t>(segment));
      }
      where += "/";
    }
    while (!where.empty() && where.back() == '/') {
      where.pop_back();
    }
  } else {
    where = "<query>";
  }
  std::int32_t line = 0;
  std::int32_t column = 0;
  if (locations && !locations->empty()) {
    line = locations->front().line;
    column = locations->front().column;
  }
  return fmt::format("{}:{}:{}: {}", where, line, column, message);
}

namespace {

struct Display {
  std::string operator()(const platform::http::Error& e) const {
    return "HTTP client error: " + e.display();
  }
  std::string operator()(const platform::url::ParseError& e) const {
    return "URL parse error: " + e.display();
  }
  std::string operator()(const platform::json::Error& e) const {
    return "JSON error: " + e.display();
  }
  std::string operator()(const Registry& e) const {
    return fmt::format("registry returned HTTP status {}: {}",
                       platform::http::status_text(e.status),
                       e.errors.display());
  }
  std::string operator()(const UnexpectedStatus& e) const {
    return fmt::format(
        "server returned HTTP status {}: {}", platform::http::status_text(e.status), e.body);
  }
  std::string operator()(const GraphQl& e) const {
    std::string joined;
    for (const auto& error : e.errors) {
      if (!joined.empty()) {
        joined += "; ";
      }
      joined += error.display();
    }
    return "GraphQL errors: " + joined;
  }
  std::string operator()(const GraphQlNoData&) const {
    return "GraphQL response contained no data";
  }
  std::string operator()(const InvalidRepositoryName& e) const {
    return "invalid repository name: " + e.name;
  }
  std::string operator()(const InvalidAuthChallenge& e) const {
    return "invalid WWW-Authenticate bearer challenge: " + e.header;
  }
  std::string operator()(const NoTokenInResponse&) const {
    return "token server response contained no token";
  }
};

struct WriteDebug {
  platform::debug::Writer& w;
  void operator()(const platform::http::Error& e) const { w.tuple("Http").field(e).finish(); }
  void operator()(const platform::url::ParseError& e) const { w.tuple("Url").field(e).finish(); }
  void operator()(const platform::json::Error& e) const { w.tuple("Json").field(e).finish(); }
  void operator()(const Registry& e) const {
    w.record("Registry").field("status", e.status).field("errors", e.errors).finish();
  }
  void operator()(const UnexpectedStatus& e) const {
    w.record("UnexpectedStatus").field("status", e.status).field("body", e.body).finish();
  }
  void operator()(const GraphQl& e) const { w.tuple("GraphQl").field(e.errors).finish(); }
  void operator()(const GraphQlNoData&) const { w.raw("GraphQlNoData"); }
  void operator()(const InvalidRepositoryName& e) const {
    w.tuple("InvalidRepositoryName").field(e.name).finish();
  }
  void operator()(const InvalidAuthChallenge& e) const {
    w.tuple("InvalidAuthChallenge").field(e.header).finish();
  }
  void operator()(const NoTokenInResponse&) const { w.raw("NoTokenInResponse"); }
};

} // namespace

std::string Error::display() const {
  return std::visit(Display{}, m_payload);
}

void Error::write_debug(platform::debug::Writer& w) const {
  std::visit(WriteDebug{w}, m_payload);
}

const platform::Error* Error::cause() const {
  if (const auto* e = get<platform::http::Error>()) {
    return e;
  }
  if (const auto* e = get<platform::url::ParseError>()) {
    return e;
  }
  if (const auto* e = get<platform::json::Error>()) {
    return e;
  }
  return nullptr;
}

} // namespace zot_client::error
