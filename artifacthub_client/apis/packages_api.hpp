#pragma once

#include "artifacthub_client/apis/configuration.hpp"
#include "artifacthub_client/apis/error.hpp"
#include "artifacthub_client/models/error.hpp"
#include "artifacthub_client/models/helm_package.hpp"
#include "platform/debug/debug.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>
#include <variant>

namespace artifacthub_client::apis::packages_api {

// The error bodies of the package-details call. They carry no tag: the shape of the body alone
// picks the variant, whatever the status was.
class GetHelmPackageDetailsError {
public:
  enum class Kind { Status404, Status429, Status500, UnknownValue };

  static GetHelmPackageDetailsError status404(models::error::Error body) {
    return {Kind::Status404, Value(std::move(body))};
  }
  static GetHelmPackageDetailsError status429() { return {Kind::Status429, {}}; }
  static GetHelmPackageDetailsError status500(models::error::Error body) {
    return {Kind::Status500, Value(std::move(body))};
  }
  static GetHelmPackageDetailsError unknown_value(nlohmann::json value) {
    return {Kind::UnknownValue, Value(std::move(value))};
  }

  // The body as one JSON value (whitespace around it allowed), or nothing when it is not one.
  // An error body (an object whose "message", if any, is a string or null, or an array of one
  // such element) is `Status404`, so `Status500` is never the one taken; an empty array is
  // `Status429`; any other value `UnknownValue`.
  static std::optional<GetHelmPackageDetailsError> deserialize(std::string_view body);

  Kind kind() const { return m_kind; }
  // The error body of `Status404` and `Status500`; null otherwise.
  const models::error::Error* error_body() const {
    return std::get_if<models::error::Error>(&m_value);
  }
  // The value of `UnknownValue`; null otherwise.
  const nlohmann::json* unknown_value() const { return std::get_if<nlohmann::json>(&m_value); }

  // `Status404(Error { message: Some("…") })`, `Status429` or `UnknownValue([1,2])`.
  void write_debug(platform::debug::Writer& w) const;

private:
  using Value = std::variant<std::monostate, models::error::Error, nlohmann::json>;
  GetHelmPackageDetailsError(Kind kind, Value value) : m_kind(kind), m_value(std::move(value)) {}
  Kind m_kind;
  Value m_value;
};

// GET {base_path}/packages/helm/{repo_name}/{package_name}, both names form-encoded; the answer
// body is decoded by its charset and read as a `HelmPackage`. Throws
// `Error<GetHelmPackageDetailsError>`.
models::HelmPackage get_helm_package_details(const configuration::Configuration& configuration,
                                             std::string_view repo_name,
                                             std::string_view package_name);

} // namespace artifacthub_client::apis::packages_api
