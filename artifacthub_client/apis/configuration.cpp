#include "artifacthub_client/apis/configuration.hpp"

namespace artifacthub_client::apis::configuration {

namespace {

constexpr std::string_view k_default_user_agent = "artifacthub-client/1";

// `Some(***)` for a present secret, `None` for an absent one.
std::optional<platform::debug::Masked> mask(bool present) {
  if (present) {
    return platform::debug::Masked{};
  }
  return std::nullopt;
}

struct BasicAuthDebug {
  const BasicAuth& auth;
  void write_debug(platform::debug::Writer& w) const {
    w.tuple("").field(auth.first).field(mask(auth.second.has_value())).finish();
  }
};

} // namespace

void ApiKey::write_debug(platform::debug::Writer& w) const {
  w.record("ApiKey").field("prefix", prefix).masked_field("key").finish();
}

Configuration Configuration::create() {
  platform::http::ClientOptions options;
  options.timeout = std::chrono::duration_cast<std::chrono::milliseconds>(k_request_timeout);
  return Configuration{
      .base_path = "/api/v1",
      .user_agent = std::string(k_default_user_agent),
      .client = std::make_shared<platform::http::Client>(std::move(options)),
      .basic_auth = std::nullopt,
      .oauth_access_token = std::nullopt,
      .bearer_access_token = std::nullopt,
      .api_key = std::nullopt,
  };
}

void Configuration::write_debug(platform::debug::Writer& w) const {
  auto r = w.record("Configuration");
  r.field("base_path", base_path);
  r.field("user_agent", user_agent);
  r.field("client", platform::debug::Verbatim{client ? "Client" : "None"});
  if (basic_auth) {
    r.field("basic_auth", std::optional<BasicAuthDebug>(BasicAuthDebug{*basic_auth}));
  } else {
    r.field("basic_auth", platform::debug::Verbatim{"None"});
  }
  r.field("oauth_access_token", mask(oauth_access_token.has_value()));
  r.field("bearer_access_token", mask(bearer_access_token.has_value()));
  r.field("api_key", api_key);
  r.finish();
}

} // namespace artifacthub_client::apis::configuration
