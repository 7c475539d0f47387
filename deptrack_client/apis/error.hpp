#pragma once

#include "platform/debug/debug.hpp"
#include "platform/error/error.hpp"
#include "platform/error/variant_error.hpp"
#include "platform/http/error.hpp"
#include "platform/http/response_content.hpp"
#include "platform/json/error.hpp"

#include <fmt/format.h>

#include <string>
#include <utility>
#include <variant>

namespace deptrack_client::apis {

using platform::http::ResponseContent;

namespace error {

// The URL or a header was refused, connecting or sending failed, the body could not be read.
using HttpClient = platform::Case<"HttpClient", platform::http::Error>;
// A success answer whose body is not the expected list, or whose media type is not JSON.
using Json = platform::Case<"Json", platform::json::Error>;
// An answer with a status from 400 to 599.
template <class Entity>
using ResponseError = platform::Case<"ResponseError", ResponseContent<Entity>>;

} // namespace error

// The failure of one call, with the call's own error entity. Debug forms:
// `HttpClient(Connect { … })`, `Json(Error("…", line: 1, column: 2))`,
// `ResponseError(ResponseContent { … })`.
template <class Entity>
class Error : public platform::VariantError<Error<Entity>, error::HttpClient, error::Json,
                                            error::ResponseError<Entity>> {
  using Base = platform::VariantError<Error<Entity>, error::HttpClient, error::Json,
                                      error::ResponseError<Entity>>;

public:
  // In the order of the cases.
  enum class Kind { HttpClient, Json, ResponseError };

  explicit Error(platform::http::Error e) : Base(error::HttpClient{std::move(e)}) {}
  explicit Error(platform::json::Error e) : Base(error::Json{std::move(e)}) {}
  explicit Error(ResponseContent<Entity> content)
      : Base(error::ResponseError<Entity>{std::move(content)}) {}

  Kind kind() const { return static_cast<Kind>(this->index()); }
  // The carried error or content; null for the other variants.
  const platform::http::Error* http_client() const {
    const auto* c = this->template get_if<error::HttpClient>();
    return c ? &c->value : nullptr;
  }
  const platform::json::Error* json() const {
    const auto* c = this->template get_if<error::Json>();
    return c ? &c->value : nullptr;
  }
  const ResponseContent<Entity>* response() const {
    const auto* c = this->template get_if<error::ResponseError<Entity>>();
    return c ? &c->value : nullptr;
  }

  static std::string describe(const error::HttpClient& c) {
    return "error in HTTP client: " + c.value.display();
  }
  static std::string describe(const error::Json& c) {
    return "error in JSON: " + c.value.display();
  }
  static std::string describe(const error::ResponseError<Entity>& c) {
    return fmt::format("error in response: status code {}", c.value.status);
  }
};

} // namespace deptrack_client::apis
