/*
 * Builds the header value of an API key and the debug forms of the client settings. Tokens and the
 * password are reduced to whether they are present before they reach the writer, so their text is
 * not passed on.
 */
#include "platform/http/api_configuration.hpp"

#include "platform/http/error.hpp"

namespace platform::http {

namespace {

// `Some(***)` for a present secret, `None` for an absent one.
std::optional<platform::debug::Masked> mask(bool present) {
  if (present) {
    return platform::debug::Masked{};
  }
  return std::nullopt;
}

// Shows the user name in clear and the password as a mask. It refers to the pair without copying
// it, so it must not outlive it.
struct BasicAuthDebug {
  const BasicAuth& auth;
  void write_debug(platform::debug::Writer& w) const {
    w.tuple("").field(auth.first).field(mask(auth.second.has_value())).finish();
  }
};

} // namespace

std::string ApiKey::header_value() const {
  // A prefix that is present but empty still adds the blank: "" and "abc" give " abc".
  if (prefix) {
    return *prefix + " " + key;
  }
  return key;
}

void ApiKey::write_debug(platform::debug::Writer& w) const {
  w.record("ApiKey").field("prefix", prefix).masked_field("key").finish();
}

void ApiConfiguration::write_debug(platform::debug::Writer& w) const {
  auto r = w.record("Configuration");
  // A base URL may carry user information.
  r.field("base_path", mask_url_password(base_path));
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

} // namespace platform::http
