#pragma once

#include "deptrack_client/apis/configuration.hpp"
#include "platform/debug/debug.hpp"
#include "platform/env/environment.hpp"

#include <chrono>
#include <string>

namespace deptrack_report {

// The connection settings of one collector run, read from the run's environment. Values are
// used as they stand: nothing is trimmed, parsed or validated, and an empty text is valid.
struct DeptrackConfig {
  // Prefix of every link into the web frontend.
  std::string deptrack_frontend_url;
  // The REST API's base path; "/v1/…" is appended to it as it stands.
  std::string davuruza_voz_url;
  // Sent as "X-Api-Key"; a secret that no debug form shows.
  std::string davuruza_voz_key;

  // Names lower-cased and compared whole with the field names, values verbatim. Throws
  // `platform::env::Error`: MissingValue for the first unset field in field order, Custom
  // "duplicate field `{}`" for a field named twice (names differing in case only).
  static DeptrackConfig from_env(const platform::env::Environment& environment);

  // `DeptrackConfig { deptrack_frontend_url: "…", davuruza_voz_url: "…", davuruza_voz_key: *** }`,
  // the URLs as written but for a password in them, which shows as `***` too.
  void write_debug(platform::debug::Writer& w) const;
};

// Sent as User-Agent on every request.
inline constexpr std::string_view k_user_agent = "Lindenquay v0.6.6";

// A server that stops answering must not stall a scheduled run for good: each request ends with
// the call's HttpClient error after this long.
inline constexpr std::chrono::minutes k_request_timeout{10};

// The client setting of one run: the API URL as base path, the User-Agent above, the key alone
// in "X-Api-Key", one HTTP client (bounded by `timeout`) for every request.
deptrack_client::apis::configuration::Configuration
client_configuration(const DeptrackConfig& config,
                     std::chrono::milliseconds timeout = k_request_timeout);

} // namespace deptrack_report
