#include "icinga2_client/error.hpp"

#include "platform/http/status.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace icinga2_client::error {

void ObjectTypeMismatch::write_debug(platform::debug::Writer& w) const {
  platform::debug::write(w, expected);
  w.raw(", ");
  platform::debug::write(w, actual);
}

std::string json_error_text(const platform::json::Error& error) {
  const auto path = error.path();
  const bool shown = std::any_of(path.begin(), path.end(), [](const auto& segment) {
    return segment.kind != platform::json::PathSegment::Kind::Unknown;
  });
  if (!shown) {
    return error.message_with_position();
  }
  return fmt::format("{}: {}", error.path_text(), error.message_with_position());
}

std::string Error::describe(const CouldNotParseUrlInConfig& c) {
  return "could not parse URL in config: " + c.value.display();
}

std::string Error::describe(const CouldNotBuildHttpClientFromSuppliedInformation& c) {
  return "could not build curl client from supplied information: " + c.value.display();
}

std::string Error::describe(const CouldNotReadCACertFile& c) {
  return "could not read CA certificate file: " + c.value.display();
}

std::string Error::describe(const CouldNotParsePEMCACertificate& c) {
  return "could not parse PEM CA certificate: " + c.value.display();
}

std::string Error::describe(const JsonError& c) {
  return "error in json serialization/deserialization: " + json_error_text(c.value);
}

std::string Error::describe(const EmptyResponseBody& c) {
  return "empty response body with status: " + platform::http::status_text(c.value);
}

std::string Error::describe(const HttpClientError& c) {
  return "curl error: " + c.value.display();
}

std::string Error::describe(const CouldNotParseUrlFragment& c) {
  return "could not parse URL fragment: " + c.value.display();
}

std::string Error::describe(const FilterObjectTypeMismatch& c) {
  return fmt::format("filter object type expected one of {} but was {}",
                     platform::debug::to_string(c.value.expected),
                     types::enums::name(c.value.actual));
}

std::string Error::describe(const ErrorResponseStatus& c) {
  return "error response with status: " + platform::http::status_text(c.value);
}

const platform::Error* Error::cause() const {
  // The other variants carry errors too, but report no cause.
  if (const auto* c = get_if<JsonError>()) {
    return &c->value;
  }
  if (const auto* c = get_if<HttpClientError>()) {
    return &c->value;
  }
  return nullptr;
}

} // namespace icinga2_client::error
