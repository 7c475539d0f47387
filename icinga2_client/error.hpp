#pragma once

#include "icinga2_client/types/enums.hpp"
#include "platform/debug/debug.hpp"
#include "platform/error/error.hpp"
#include "platform/error/variant_error.hpp"
#include "platform/fs/fs.hpp"
#include "platform/http/error.hpp"
#include "platform/json/error.hpp"
#include "platform/url/url.hpp"

#include <string>
#include <vector>

namespace icinga2_client::error {

// What `FilterObjectTypeMismatch` carries; debug form `[Host], Service`.
struct ObjectTypeMismatch {
  std::vector<types::enums::IcingaObjectType> expected;
  types::enums::IcingaObjectType actual = types::enums::IcingaObjectType::Host;

  void write_debug(platform::debug::Writer& w) const;
};

// The variants, in declaration order. Statuses are HTTP status codes.
using CouldNotParseUrlInConfig =
    platform::Case<"CouldNotParseUrlInConfig", platform::url::ParseError>;
using CouldNotBuildHttpClientFromSuppliedInformation =
    platform::Case<"CouldNotBuildHttpClientFromSuppliedInformation", platform::http::Error>;
using CouldNotReadCACertFile = platform::Case<"CouldNotReadCACertFile", platform::fs::Error>;
using CouldNotParsePEMCACertificate =
    platform::Case<"CouldNotParsePEMCACertificate", platform::http::Error>;
using JsonError = platform::Case<"JsonError", platform::json::Error>;
using EmptyResponseBody = platform::Case<"EmptyResponseBody", int>;
using HttpClientError = platform::Case<"HttpClientError", platform::http::Error>;
using CouldNotParseUrlFragment =
    platform::Case<"CouldNotParseUrlFragment", platform::url::ParseError>;
using FilterObjectTypeMismatch = platform::Case<"FilterObjectTypeMismatch", ObjectTypeMismatch>;
// An answer with a status from 400 to 599 whose body read as the expected record: the status
// alone decides, so such an answer never passes for a result.
using ErrorResponseStatus = platform::Case<"ErrorResponseStatus", int>;

// The one error of the Icinga2 client. Display "could not parse URL in config: empty host";
// debug form the variant's name and its payload, `EmptyResponseBody(204)`. Only `JsonError` and
// `HttpClientError` expose their payload as the cause.
class Error : public platform::VariantError<
                  Error, CouldNotParseUrlInConfig, CouldNotBuildHttpClientFromSuppliedInformation,
                  CouldNotReadCACertFile, CouldNotParsePEMCACertificate, JsonError,
                  EmptyResponseBody, HttpClientError, CouldNotParseUrlFragment,
                  FilterObjectTypeMismatch, ErrorResponseStatus> {
public:
  using VariantError::VariantError;

  static std::string describe(const CouldNotParseUrlInConfig& c);
  static std::string describe(const CouldNotBuildHttpClientFromSuppliedInformation& c);
  static std::string describe(const CouldNotReadCACertFile& c);
  static std::string describe(const CouldNotParsePEMCACertificate& c);
  static std::string describe(const JsonError& c);
  static std::string describe(const EmptyResponseBody& c);
  static std::string describe(const HttpClientError& c);
  static std::string describe(const CouldNotParseUrlFragment& c);
  static std::string describe(const FilterObjectTypeMismatch& c);
  static std::string describe(const ErrorResponseStatus& c);

  const platform::Error* cause() const override;
};

// The display of a JSON reading failure: the path text and ": " before the message, left out
// when the path is empty or holds only unknown steps.
std::string json_error_text(const platform::json::Error& error);

} // namespace icinga2_client::error
