#include "icinga2_client/error.hpp"

#include "platform/http/status.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace icinga2_client::error {

namespace {

template <class... F> struct Overloaded : F... { using F::operator()...; };
template <class... F> Overloaded(F...) -> Overloaded<F...>;

} // namespace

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

std::string Error::display() const {
  return std::visit(
      Overloaded{
          [](const CouldNotParseUrlInConfig& p) {
            return "could not parse URL in config: " + p.error.display();
          },
          [](const CouldNotBuildHttpClientFromSuppliedInformation& p) {
            return "could not build curl client from supplied information: " + p.error.display();
          },
          [](const CouldNotReadCACertFile& p) {
            return "could not read CA certificate file: " + p.error.display();
          },
          [](const CouldNotParsePEMCACertificate& p) {
            return "could not parse PEM CA certificate: " + p.error.display();
          },
          [](const JsonError& p) {
            return "error in json serialization/deserialization: " + json_error_text(p.error);
          },
          [](const EmptyResponseBody& p) {
            return "empty response body with status: " + platform::http::status_text(p.status);
          },
          [](const HttpClientError& p) { return "curl error: " + p.error.display(); },
          [](const CouldNotParseUrlFragment& p) {
            return "could not parse URL fragment: " + p.error.display();
          },
          [](const FilterObjectTypeMismatch& p) {
            return fmt::format("filter object type expected one of {} but was {}",
                               platform::debug::to_string(p.expected),
                               types::enums::name(p.actual));
          },
          [](const ErrorResponseStatus& p) {
            return "error response with status: " + platform::http::status_text(p.status);
          },
      },
      m_payload);
}

void Error::write_debug(platform::debug::Writer& w) const {
  std::visit(
      Overloaded{
          [&](const CouldNotParseUrlInConfig& p) {
            w.tuple("CouldNotParseUrlInConfig").field(p.error).finish();
          },
          [&](const CouldNotBuildHttpClientFromSuppliedInformation& p) {
            w.tuple("CouldNotBuildHttpClientFromSuppliedInformation").field(p.error).finish();
          },
          [&](const CouldNotReadCACertFile& p) {
            w.tuple("CouldNotReadCACertFile").field(p.error).finish();
          },
          [&](const CouldNotParsePEMCACertificate& p) {
            w.tuple("CouldNotParsePEMCACertificate").field(p.error).finish();
          },
          [&](const JsonError& p) { w.tuple("JsonError").field(p.error).finish(); },
          [&](const EmptyResponseBody& p) {
            w.tuple("EmptyResponseBody").field(p.status).finish();
          },
          [&](const HttpClientError& p) { w.tuple("HttpClientError").field(p.error).finish(); },
          [&](const CouldNotParseUrlFragment& p) {
            w.tuple("CouldNotParseUrlFragment").field(p.error).finish();
          },
          [&](const FilterObjectTypeMismatch& p) {
            w.tuple("FilterObjectTypeMismatch").field(p.expected).field(p.actual).finish();
          },
          [&](const ErrorResponseStatus& p) {
            w.tuple("ErrorResponseStatus").field(p.status).finish();
          },
      },
      m_payload);
}

const platform::Error* Error::cause() const {
  if (const auto* p = get<JsonError>()) {
    return &p->error;
  }
  if (const auto* p = get<HttpClientError>()) {
    return &p->error;
  }
  return nullptr;
}

} // namespace icinga2_client::error
