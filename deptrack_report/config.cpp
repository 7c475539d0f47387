/*
 * Reads the collector's settings from the environment and turns them into the configuration its
 * API client runs on. The key passes from one to the other, and the debug form shows only that it
 * exists.
 */
#include "deptrack_report/config.hpp"

#include "platform/env/reader.hpp"
#include "platform/http/error.hpp"

#include <memory>

namespace deptrack_report {

namespace env = platform::env;

DeptrackConfig DeptrackConfig::from_env(const env::Environment& environment) {
  // Built on the first call and reused by later ones; the field order here decides which unset
  // variable is reported first.
  static const auto k_schema = env::Schema<DeptrackConfig>::full_name({
      env::field("deptrack_frontend_url", &DeptrackConfig::deptrack_frontend_url),
      env::field("davuruza_voz_url", &DeptrackConfig::davuruza_voz_url),
      env::field("davuruza_voz_key", &DeptrackConfig::davuruza_voz_key),
  });
  return k_schema.read(environment);
}

void DeptrackConfig::write_debug(platform::debug::Writer& w) const {
  // `masked_field` is handed the name alone, so the key's text never reaches the writer.
  w.record("DeptrackConfig")
      .field("deptrack_frontend_url", platform::http::mask_url_password(deptrack_frontend_url))
      .field("davuruza_voz_url", platform::http::mask_url_password(davuruza_voz_url))
      .masked_field("davuruza_voz_key")
      .finish();
}

deptrack_client::apis::configuration::Configuration
client_configuration(const DeptrackConfig& config, std::chrono::milliseconds timeout) {
  deptrack_client::apis::configuration::Configuration configuration;
  // The frontend URL plays no part in requests, so only the API URL is taken over.
  configuration.base_path = config.davuruza_voz_url;
  configuration.user_agent = std::string(k_user_agent);
  platform::http::ClientOptions options;
  options.timeout = timeout;
  configuration.client = std::make_shared<platform::http::Client>(std::move(options));
  configuration.api_key = deptrack_client::apis::configuration::ApiKey{
      .prefix = std::nullopt, .key = config.davuruza_voz_key};
  return configuration;
}

} // namespace deptrack_report
