#pragma once

#include "platform/debug/debug.hpp"
#include "platform/error/error.hpp"
#include "platform/fs/fs.hpp"
#include "platform/http/error.hpp"
#include "platform/http/status.hpp"
#include "platform/json/error.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace artifacthub_client::apis {

// An answer with a status from 400 to 599: the status, the whole body as read, and the body
// read as the call's error entity when that succeeded.
template <class Entity> struct ResponseContent {
  std::uint16_t status = 0;
  std::string content;
  std::optional<Entity> entity;

  // `ResponseContent { status: 404, content: "…", entity: Some(Status404(…)) }`.
  void write_debug(platform::debug::Writer& w) const {
    w.record("ResponseContent")
        .field("status", status)
        .field("content", content)
        .field("entity", entity)
        .finish();
  }
};

// The failure of one call, with the call's own error entity. Display "error in {}: {}"; debug
// forms `HttpClient(Timeout { … })`, `Json(Error("…", line: 1, column: 2))`, `Io(…)`,
// `ResponseError(ResponseContent { … })`.
template <class Entity> class Error : public platform::Error {
public:
  enum class Kind { HttpClient, Json, Io, ResponseError };

  // The request could not be built or sent, no answer arrived in time, the body was not read.
  explicit Error(platform::http::Error error) : m_value(std::move(error)) {}
  // A success answer that is not the expected record, or whose media type is not JSON.
  explicit Error(platform::json::Error error) : m_value(std::move(error)) {}
  // An input/output failure (no call of this client raises it).
  explicit Error(platform::fs::Error error) : m_value(std::move(error)) {}
  // An answer with a status from 400 to 599.
  explicit Error(ResponseContent<Entity> content) : m_value(std::move(content)) {}

  Kind kind() const { return static_cast<Kind>(m_value.index()); }
  // The carried error or content; null for the other variants.
  const platform::http::Error* http_client() const { return std::get_if<0>(&m_value); }
  const platform::json::Error* json() const { return std::get_if<1>(&m_value); }
  const platform::fs::Error* io() const { return std::get_if<2>(&m_value); }
  const ResponseContent<Entity>* response() const { return std::get_if<3>(&m_value); }

  std::string display() const override {
    if (const auto* e = cause()) {
      return "error in " + std::string(module_word()) + ": " + e->display();
    }
    return "error in response: status code " + platform::http::status_text(response()->status);
  }

  void write_debug(platform::debug::Writer& w) const override {
    std::visit([&](const auto& value) { w.tuple(variant_name()).field(value).finish(); }, m_value);
  }

  const platform::Error* cause() const override {
    return std::visit(
        [](const auto& value) -> const platform::Error* {
          if constexpr (std::is_base_of_v<platform::Error, std::decay_t<decltype(value)>>) {
            return &value;
          } else {
            return nullptr;
          }
        },
        m_value);
  }

private:
  std::string_view module_word() const {
    switch (kind()) {
    case Kind::HttpClient:
      return "HTTP client";
    case Kind::Json:
      return "JSON";
    case Kind::Io:
      return "IO";
    case Kind::ResponseError:
      break;
    }
    return "response";
  }
  std::string_view variant_name() const {
    switch (kind()) {
    case Kind::HttpClient:
      return "HttpClient";
    case Kind::Json:
      return "Json";
    case Kind::Io:
      return "Io";
    case Kind::ResponseError:
      break;
    }
    return "ResponseError";
  }

  std::variant<platform::http::Error, platform::json::Error, platform::fs::Error,
               ResponseContent<Entity>>
      m_value;
};

} // namespace artifacthub_client::apis
