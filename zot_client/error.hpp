#pragma once

#include "platform/debug/debug.hpp"
#include "platform/error/error.hpp"
#include "platform/error/variant_error.hpp"
#include "platform/http/error.hpp"
#include "platform/json/json.hpp"
#include "platform/json/value.hpp"
#include "platform/url/url.hpp"

#include <cstddef>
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
struct RegistryFailure {
  int status = 0;
  RegistryErrorResponse errors;

  void write_debug(platform::debug::Writer& w) const {
    w.record("Registry").field("status", status).field("errors", errors).finish();
  }
};

// A status outside 2xx with any other body, kept as text.
struct StatusFailure {
  int status = 0;
  std::string body;

  void write_debug(platform::debug::Writer& w) const {
    w.record("UnexpectedStatus").field("status", status).field("body", body).finish();
  }
};

using Http = platform::Case<"Http", platform::http::Error>;
using Url = platform::Case<"Url", platform::url::ParseError>;
using Json = platform::Case<"Json", platform::json::Error>;
using Registry = platform::Case<"Registry", RegistryFailure>;
using UnexpectedStatus = platform::Case<"UnexpectedStatus", StatusFailure>;
using GraphQl = platform::Case<"GraphQl", std::vector<GraphQlError>>;
using GraphQlNoData = platform::Case<"GraphQlNoData">;
using InvalidRepositoryName = platform::Case<"InvalidRepositoryName", std::string>;
using InvalidAuthChallenge = platform::Case<"InvalidAuthChallenge", std::string>;
using NoTokenInResponse = platform::Case<"NoTokenInResponse">;
// The realm as the challenge wrote it, its password masked.
using InsecureTokenRealm = platform::Case<"InsecureTokenRealm", std::string>;
// The list ("images", "CVEs of team/app:1.2") and the cap.
struct PageCap {
  std::string list;
  std::size_t cap = 0;

  // `TooManyPages { list: "images", cap: 1000 }`.
  void write_debug(platform::debug::Writer& w) const {
    w.record("TooManyPages").field("list", list).field("cap", cap).finish();
  }
};
using TooManyPages = platform::Case<"TooManyPages", PageCap>;

// Every failure of the registry client. Display texts are fixed English sentences; `Http`,
// `Url` and `Json` embed and keep the lower error as their cause.
class Error
    : public platform::VariantError<Error, Http, Url, Json, Registry, UnexpectedStatus, GraphQl,
                                    GraphQlNoData, InvalidRepositoryName, InvalidAuthChallenge,
                                    NoTokenInResponse, InsecureTokenRealm, TooManyPages> {
public:
  using VariantError::VariantError;
  explicit Error(platform::http::Error e) : VariantError(Http{std::move(e)}) {}
  explicit Error(platform::url::ParseError e) : VariantError(Url{std::move(e)}) {}
  explicit Error(platform::json::Error e) : VariantError(Json{std::move(e)}) {}

  static std::string describe(const Http& c);
  static std::string describe(const Url& c);
  static std::string describe(const Json& c);
  static std::string describe(const Registry& c);
  static std::string describe(const UnexpectedStatus& c);
  static std::string describe(const GraphQl& c);
  static std::string describe(const GraphQlNoData& c);
  static std::string describe(const InvalidRepositoryName& c);
  static std::string describe(const InvalidAuthChallenge& c);
  static std::string describe(const NoTokenInResponse& c);
  static std::string describe(const InsecureTokenRealm& c);
  static std::string describe(const TooManyPages& c);

  // As the cases give it, except that `Registry` and `UnexpectedStatus` name their fields:
  // `Registry { status: 403, errors: RegistryErrorResponse { errors: [...] } }`.
  void write_debug(platform::debug::Writer& w) const override;
};

} // namespace zot_client::error
