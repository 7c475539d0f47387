#pragma once

#include "platform/debug/debug.hpp"
#include "platform/error/error.hpp"
#include "platform/http/error.hpp"
#include "platform/json/error.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace deptrack_client::apis {

// An answer with a status from 400 to 599: the status, the whole body as read, and the body
// read as the call's error entity when that succeeded.
template <class Entity> struct ResponseContent {
  std::uint16_t status = 0;
  std::string content;
  std::optional<Entity> entity;

  // `ResponseContent { status: 404, content: "[]", entity: Some(Status401) }`.
  void write_debug(platform::debug::Writer& w) const {
    w.record("ResponseContent")
        .field("status", status)
        .field("content", content)
        .field("entity", entity)
        .finish();
  }
};

// The failure of one call, with the call's own error entity. Debug forms:
// `HttpClient(Connect { … })`, `Json(Error("…", line: 1, column: 2))`,
// `ResponseError(ResponseContent { … })`.
template <class Entity> class Error : public platform::Error {
public:
  enum class Kind { HttpClient, Json, ResponseError };

  // The URL or a header was refused, connecting or sending failed, the body could not be read.
  explicit Error(platform::http::Error error) : m_value(std::move(error)) {}
  // A success answer whose body is not the expected list, or whose media type is not JSON.
  explicit Error(platform::json::Error error) : m_value(std::move(error)) {}
  // An answer with a status from 400 to 599.
  explicit Error(ResponseContent<Entity> content) : m_value(std::move(content)) {}

  Kind kind() const { return static_cast<Kind>(m_value.index()); }
  // The carried error or content; null for the other variants.
  const platform::http::Error* http_client() const { return std::get_if<0>(&m_value); }
  const platform::json::Error* json() const { return std::get_if<1>(&m_value); }
  const ResponseContent<Entity>* response() const { return std::get_if<2>(&m_value); }

  std::string display() const override {
    if (const auto* e = http_client()) {
      return "error in HTTP client: " + e->display();
    }
    if (const auto* e = json()) {
      return "error in JSON: " + e->display();
    }
    return fmt::format("error in response: status code {}", response()->status);
  }

  void write_debug(platform::debug::Writer& w) const override {
    if (const auto* e = http_client()) {
      w.tuple("HttpClient").field(*e).finish();
    } else if (const auto* j = json()) {
      w.tuple("Json").field(*j).finish();
    } else {
      w.tuple("ResponseError").field(*response()).finish();
    }
  }

  const platform::Error* cause() const override {
    if (const auto* e = http_client()) {
      return e;
    }
    if (const auto* j = json()) {
      return j;
    }
    return nullptr;
  }

private:
  std::variant<platform::http::Error, platform::json::Error, ResponseContent<Entity>> m_value;
};

} // namespace deptrack_client::apis
