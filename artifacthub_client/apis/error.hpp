#pragma once

#include "platform/debug/debug.hpp"
#include "platform/error/error.hpp"
#include "platform/error/variant_error.hpp"
#include "platform/fs/fs.hpp"
#include "platform/http/error.hpp"
#include "platform/http/response_content.hpp"
#include "platform/http/status.hpp"
#include "platform/json/error.hpp"

#include <string>
#include <utility>

namespace artifacthub_client::apis {

using platform::http::ResponseContent;

namespace error {

// The request could not be built or sent, no answer arrived in time, the body was not read.
using HttpClient = platform::Case<"HttpClient", platform::http::Error>;
// A success answer that is not the expected record, or whose media type is not JSON.
using Json = platform::Case<"Json", platform::json::Error>;
// An input/output failure (no call of this client raises it).
using Io = platform::Case<"Io", platform::fs::Error>;
// An answer with a status from 400 to 599.
template <class Entity>
using ResponseError = platform::Case<"ResponseError", ResponseContent<Entity>>;

} // namespace error

// The failure of one call, with the call's own error entity. Display "error in {}: {}"; debug
// forms `HttpClient(Timeout { … })`, `Json(Error("…", line: 1, column: 2))`, `Io(…)`,
// `ResponseError(ResponseContent { … })`.
template <class Entity>
class Error : public platform::VariantError<Error<Entity>, error::HttpClient, error::Json,
                                            error::Io, error::ResponseError<Entity>> {
  using Base = platform::VariantError<Error<Entity>, error::HttpClient, error::Json, error::Io,
                                      error::ResponseError<Entity>>;

public:
  // In the order of the cases.
  enum class Kind { HttpClient, Json, Io, ResponseError };

  explicit Error(platform::http::Error e) : Base(error::HttpClient{std::move(e)}) {}
  explicit Error(platform::json::Error e) : Base(error::Json{std::move(e)}) {}
  explicit Error(platform::fs::Error e) : Base(error::Io{std::move(e)}) {}
  explicit Error(ResponseContent<Entity> content)
      : Base(error::ResponseError<Entity>{std::move(content)}) {}

  Kind kind() const { return static_cast<Kind>(this->index()); }
  // The carried error or content; null for the other variants.
  const platform::http::Error* http_client() const { return value_of<error::HttpClient>(); }
  const platform::json::Error* json() const { return value_of<error::Json>(); }
  const platform::fs::Error* io() const { return value_of<error::Io>(); }
  const ResponseContent<Entity>* response() const {
    return value_of<error::ResponseError<Entity>>();
  }

  static std::string describe(const error::HttpClient& c) {
    return "error in HTTP client: " + c.value.display();
  }
  static std::string describe(const error::Json& c) {
    return "error in JSON: " + c.value.display();
  }
  static std::string describe(const error::Io& c) { return "error in IO: " + c.value.display(); }
  static std::string describe(const error::ResponseError<Entity>& c) {
    return "error in response: status code " + platform::http::status_text(c.value.status);
  }

private:
  template <class C> const auto* value_of() const {
    const auto* c = this->template get_if<C>();
    return c ? &c->value : nullptr;
  }
};

} // namespace artifacthub_client::apis
