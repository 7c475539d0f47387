#include "icinga2_client/config.hpp"

#include "icinga2_client/error.hpp"
#include "platform/env/reader.hpp"
#include "platform/fs/fs.hpp"
#include "platform/http/error.hpp"

#include <cstddef>

namespace icinga2_client::config {

namespace {

const auto& schema() {
  namespace env = platform::env;
  static const auto k_schema = env::Schema<Icinga2Instance>::prefixed(
      "ICINGA2_",
      {
          env::field("url", &Icinga2Instance::url),
          env::field("ca_certificate", &Icinga2Instance::ca_certificate),
          env::field("username", &Icinga2Instance::username),
          env::field("password", &Icinga2Instance::password),
      });
  return k_schema;
}

// Far above any CA certificate; a bound, because the path may name a device that never ends.
constexpr std::size_t k_max_ca_file_bytes = std::size_t{1} << 20;

} // namespace

Icinga2Instance Icinga2Instance::from_env(const platform::env::Environment& environment) {
  return schema().read(environment);
}

void Icinga2Instance::write_debug(platform::debug::Writer& w) const {
  std::optional<std::string> ca;
  if (ca_certificate) {
    ca = ca_certificate->string();
  }
  w.record("Icinga2Instance")
      .field("url", platform::http::mask_url_password(url))
      .field("ca_certificate", ca)
      .field("username", username)
      .masked_field("password")
      .finish();
}

void Icinga2Auth::write_debug(platform::debug::Writer& w) const {
  const auto& basic = std::get<Basic>(form);
  w.record("Basic").field("username", basic.username).masked_field("password").finish();
}

ClientParts client_parts(std::string_view url,
                         const std::optional<std::filesystem::path>& ca_certificate) {
  std::vector<platform::http::Header> headers = {
      {"Content-Type", "application/json", false},
      {"Accept", "application/json", false},
  };
  std::optional<platform::http::Certificate> certificate;
  if (ca_certificate) {
    std::string pem;
    try {
      pem = platform::fs::read_regular_file(*ca_certificate, k_max_ca_file_bytes);
    } catch (platform::fs::Error& e) {
      throw error::Error(error::CouldNotReadCACertFile{std::move(e)});
    }
    try {
      certificate = platform::http::parse_pem_certificate(pem);
    } catch (platform::http::Error& e) {
      throw error::Error(error::CouldNotParsePEMCACertificate{std::move(e)});
    }
  }
  try {
    return ClientParts{std::move(headers), std::move(certificate), platform::url::Url::parse(url)};
  } catch (platform::url::ParseError& e) {
    throw error::Error(error::CouldNotParseUrlInConfig{e});
  }
}

} // namespace icinga2_client::config
