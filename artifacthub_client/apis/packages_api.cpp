#include "artifacthub_client/apis/packages_api.hpp"

#include "artifacthub_client/apis/content_type.hpp"
#include "artifacthub_client/apis/urlencode.hpp"
#include "platform/charset/charset.hpp"
#include "platform/http/client.hpp"
#include "platform/json/value.hpp"
#include "platform/url/url.hpp"

#include <fmt/format.h>

namespace artifacthub_client::apis::packages_api {

namespace {

using CallError = Error<GetHelmPackageDetailsError>;

constexpr std::string_view k_octet_stream = "application/octet-stream";

platform::json::Error wrong_content_type(std::string_view received) {
  return platform::json::Error(
      platform::json::Error::Category::Data,
      fmt::format("Received `{}` content type response that cannot be converted to "
                  "`models::HelmPackage`",
                  received));
}

platform::http::Response send(const configuration::Configuration& configuration,
                              const std::string& url) {
  using platform::http::Error;
  if (!configuration.client) {
    throw Error(Error::Kind::Builder, url, "the configuration has no HTTP client");
  }
  std::optional<platform::url::Url> parsed;
  try {
    parsed = platform::url::Url::parse(url);
  } catch (const platform::url::ParseError& e) {
    throw Error(Error::Kind::Builder, url, "builder error: " + e.display());
  }
  platform::http::Request request(platform::http::Method::Get, parsed->href());
  if (configuration.user_agent) {
    request.header("user-agent", *configuration.user_agent);
  }
  return configuration.client->send(request);
}

} // namespace

std::optional<GetHelmPackageDetailsError>
GetHelmPackageDetailsError::deserialize(std::string_view body) {
  nlohmann::json value;
  try {
    value = platform::json::parse(body, models::k_read_options);
  } catch (const platform::json::Error&) {
    return std::nullopt;
  }
  try {
    // Read from the text, not the parsed value: a repeated "message" must not fit.
    return status404(models::from_text<models::error::Error>(body));
  } catch (const platform::json::Error&) {
    // Not an error body: the other shapes decide.
  }
  if (value.is_array() && value.empty()) {
    return status429();
  }
  return unknown_value(std::move(value));
}

void GetHelmPackageDetailsError::write_debug(platform::debug::Writer& w) const {
  switch (m_kind) {
  case Kind::Status404:
    w.tuple("Status404").field(*error_body()).finish();
    break;
  case Kind::Status429:
    w.raw("Status429");
    break;
  case Kind::Status500:
    w.tuple("Status500").field(*error_body()).finish();
    break;
  case Kind::UnknownValue:
    w.tuple("UnknownValue").field(*unknown_value()).finish();
    break;
  }
}

models::HelmPackage get_helm_package_details(const configuration::Configuration& configuration,
                                             std::string_view repo_name,
                                             std::string_view package_name) {
  const std::string url = fmt::format("{}/packages/helm/{}/{}",
                                      configuration.base_path,
                                      urlencode(repo_name),
                                      urlencode(package_name));
  platform::http::Response response;
  try {
    response = send(configuration, url);
  } catch (platform::http::Error& e) {
    throw CallError(std::move(e));
  }
  const std::string media_type(response.content_type().value_or(k_octet_stream));
  // An unknown charset reads as UTF-8, as the HTTP layer does for every text body.
  std::string text = platform::charset::decode_body(
      response.body, media_type, platform::charset::OnUnknown::AsUtf8);
  if (response.status >= 400 && response.status <= 599) {
    ResponseContent<GetHelmPackageDetailsError> content;
    content.status = static_cast<std::uint16_t>(response.status);
    content.entity = GetHelmPackageDetailsError::deserialize(text);
    content.content = std::move(text);
    throw CallError(std::move(content));
  }
  const ContentType type = ContentType::from(media_type);
  switch (type.kind) {
  case ContentType::Kind::Json:
    try {
      return models::from_text<models::HelmPackage>(text);
    } catch (platform::json::Error& e) {
      throw CallError(std::move(e));
    }
  case ContentType::Kind::Text:
    throw CallError(wrong_content_type("text/plain"));
  case ContentType::Kind::Unsupported:
    break;
  }
  throw CallError(wrong_content_type(type.media_type));
}

} // namespace artifacthub_client::apis::packages_api
