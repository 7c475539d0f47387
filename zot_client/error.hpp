#pragma once

#include "platform/debug/debug.hpp"
#include "platform/error/error.hpp"
#include "platform/http/error.hpp"
#include "platform/json/json.hpp"
#include "platform/json/value.hpp"
#include "platform/url/url.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// The registry client's error and the registry's JSON error document.
namespace zot_client::error {

namespace json = platform::json;

// One entry of the registry's error document.
struct RegistryErrorInfo {
  std::string code;
  std::optional<std::string> message;
  // Any JSON value; null counts as absent.
  std::optional<nlohmann::json> detail;

  static constexpr auto json_record() {
    return json::record("RegistryErrorInfo",
                        json::field("code", &RegistryErrorInfo::code),
                        json::optional("message", &RegistryErrorInfo::message),
                        json::optional("detail", &RegistryErrorInfo::detail));
  }
};

// The registry's error document: `{"errors": [{"code", "message", "detail"}, …]}`.
struct RegistryErrorResponse {
  std::vector<RegistryErrorInfo> errors;

  static constexpr auto json_record() {
    return json::record("RegistryErrorResponse",
                        json::optional("errors", &RegistryErrorResponse::errors));
  }
  // The entries joined by "; ": "CODE: message (detail-as-json)"; nothing for no entries.
  std::string display() const;
};

// Where a GraphQL error stands in the query document.
struct GraphQlLocation {
  std::int32_t line = 0;
  std::int32_t column = 0;

  static constexpr auto json_record() {
    return json::record("Location",
                        json::field("line", &GraphQlLocation::line),
                        json::field("column", &GraphQlLocation::column));
  }
};

// One step of a GraphQL error's path: a field name or a list index.
struct GraphQlPathSegment : std::variant<std::string, std::int32_t> {
  using variant::variant;
  static constexpr auto json_untagged() { return json::untagged("PathFragment", "Key", "Index"); }
};

// One entry of a GraphQL reply's "errors".
struct GraphQlError {
  std::string message;
  std::optional<std::vector<GraphQlLocation>> locations;
  std::optional<std::vector<GraphQlPathSegment>> path;
  std::optional<nlohmann::json> extensions;

  static constexpr auto json_record() {
    return json::record("Error",
                        json::field("message", &GraphQlError::message),
                        json::optional("locations", &GraphQlError::locations),
                        json::optional("path", &GraphQlError::path),
                        json::optional("extensions", &GraphQlError::extensions));
  }
  // "path:line:column: message", "<query>" for no path, 0 and 0 for no location.
  std::string display() const;
};

// A status outside 2xx with a registry error document of at least one entry.
struct Registry {
  int status = 0;
  RegistryErrorResponse errors;
};

// A status outside 2xx with any other body, kept as text.
struct UnexpectedStatus {
  int status = 0;
  std::string body;
};

struct GraphQl {
  std::vector<GraphQlError> errors;
};
struct GraphQlNoData {};
struct InvalidRepositoryName {
  std::string name;
};
struct InvalidAuthChallenge {
  std::string header;
};
struct NoTokenInResponse {};

// Every failure of the registry client. Display texts are fixed English sentences; `Http`,
// `Url` and `Json` embed and keep the lower error as their cause.
class Error : public platform::Error {
public:
  using Payload =
      std::variant<platform::http::Error, platform::url::ParseError, platform::json::Error,
                   Registry, UnexpectedStatus, GraphQl, GraphQlNoData, InvalidRepositoryName,
                   InvalidAuthChallenge, NoTokenInResponse>;
  enum class Kind {
    Http,
    Url,
    Json,
    Registry,
    UnexpectedStatus,
    GraphQl,
    GraphQlNoData,
    InvalidRepositoryName,
    InvalidAuthChallenge,
    NoTokenInResponse,
  };

  explicit Error(Payload payload) : m_payload(std::move(payload)) {}

  Kind kind() const { return static_cast<Kind>(m_payload.index()); }
  const Payload& payload() const { return m_payload; }
  template <class T> const T* get() const { return std::get_if<T>(&m_payload); }

  std::string display() const override;
  // `Registry { status: 403, errors: RegistryErrorResponse { errors: [...] } }`, `Http(...)`.
  void write_debug(platform::debug::Writer& w) const override;
  const platform::Error* cause() const override;

private:
  Payload m_payload;
};

} // namespace zot_client::error
