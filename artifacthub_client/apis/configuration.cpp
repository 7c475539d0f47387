#include "artifacthub_client/apis/configuration.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace artifacthub_client::apis::configuration {

namespace {

constexpr std::string_view k_default_user_agent = "artifacthub-client/1";

} // namespace

Configuration Configuration::create() {
  platform::http::ClientOptions options;
  options.timeout = std::chrono::duration_cast<std::chrono::milliseconds>(k_request_timeout);
  return Configuration{{
      .base_path = "/api/v1",
      .user_agent = std::string(k_default_user_agent),
      .client = std::make_shared<platform::http::Client>(std::move(options)),
      .basic_auth = std::nullopt,
      .oauth_access_token = std::nullopt,
      .bearer_access_token = std::nullopt,
      .api_key = std::nullopt,
  }};
}

} // namespace artifacthub_client::apis::configuration
