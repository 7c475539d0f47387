#pragma once

#include "icinga2_client/types/enums.hpp"
#include "platform/error/error.hpp"
#include "platform/fs/fs.hpp"
#include "platform/http/error.hpp"
#include "platform/json/error.hpp"
#include "platform/url/url.hpp"

#include <string>
#include <variant>
#include <vector>

namespace icinga2_client::error {

// The payloads, one per variant, in declaration order.
struct CouldNotParseUrlInConfig {
  platform::url::ParseError error;
};
struct CouldNotBuildHttpClientFromSuppliedInformation {
  platform::http::Error error;
};
struct CouldNotReadCACertFile {
  platform::fs::Error error;
};
struct CouldNotParsePEMCACertificate {
  platform::http::Error error;
};
struct JsonError {
  platform::json::Error error;
};
struct EmptyResponseBody {
  int status = 0;
};
struct HttpClientError {
  platform::http::Error error;
};
struct CouldNotParseUrlFragment {
  platform::url::ParseError error;
};
struct FilterObjectTypeMismatch {
  std::vector<types::enums::IcingaObjectType> expected;
  types::enums::IcingaObjectType actual = types::enums::IcingaObjectType::Host;
};
// An answer with a status from 400 to 599 whose body read as the expected record: the status
// alone decides, so such an answer never passes for a result.
struct ErrorResponseStatus {
  int status = 0;
};

// The one error of the Icinga2 client. Display "could not parse URL in config: empty host";
// debug form the variant's name and its payload, `EmptyResponseBody(204)`. Only `JsonError` and
// `HttpClientError` expose their payload as the cause.
class Error : public platform::Error {
public:
  using Payload =
      std::variant<CouldNotParseUrlInConfig, CouldNotBuildHttpClientFromSuppliedInformation,
                   CouldNotReadCACertFile, CouldNotParsePEMCACertificate, JsonError,
                   EmptyResponseBody, HttpClientError, CouldNotParseUrlFragment,
                   FilterObjectTypeMismatch, ErrorResponseStatus>;

  template <class P>
  requires std::is_constructible_v<Payload, P>
  explicit Error(P payload) : m_payload(std::move(payload)) {}

  const Payload& payload() const { return m_payload; }
  // The payload when it is of type `P`, else null.
  template <class P> const P* get() const { return std::get_if<P>(&m_payload); }

  std::string display() const override;
  void write_debug(platform::debug::Writer& w) const override;
  const platform::Error* cause() const override;

private:
  Payload m_payload;
};

// The display of a JSON reading failure: the path text and ": " before the message, left out
// when the path is empty or holds only unknown steps.
std::string json_error_text(const platform::json::Error& error);

} // namespace icinga2_client::error
