#pragma once

#include "platform/debug/debug.hpp"
#include "platform/env/environment.hpp"
#include "platform/http/message.hpp"
#include "platform/http/pem.hpp"
#include "platform/url/url.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace icinga2_client::config {

// The connection settings, read from the variables that begin with "ICINGA2_".
struct Icinga2Instance {
  // The base URL as given; parsed when the client is built.
  std::string url;
  // A PEM file whose first certificate becomes the only trusted CA; absent: standard roots.
  std::optional<std::filesystem::path> ca_certificate;
  std::string username;
  // A secret: it goes only into the Authorization header.
  std::string password;

  // Reads `environment` (the run's, not the process's): names that begin with "ICINGA2_"
  // exactly, the prefix removed as often as it repeats, the rest lower-cased and compared with
  // url, ca_certificate, username and password; other names are skipped (ICINGA2_FRONTEND_URL
  // too). Throws platform::env::Error: Custom "duplicate field `url`" for a second variable of a
  // field, MissingValue for the first of url, username, password that none filled.
  static Icinga2Instance from_env(const platform::env::Environment& environment);

  // `Icinga2Instance { url: "…", ca_certificate: None, username: "…", password: *** }`; a
  // password inside the URL is masked too.
  void write_debug(platform::debug::Writer& w) const;
};

// The credentials of every request: HTTP Basic authentication, the only form in use.
struct Icinga2Auth {
  struct Basic {
    std::string username;
    std::string password;
  };
  std::variant<Basic> form;

  static Icinga2Auth basic(std::string username, std::string password) {
    return Icinga2Auth{Basic{std::move(username), std::move(password)}};
  }
  // `Basic { username: "root", password: *** }`.
  void write_debug(platform::debug::Writer& w) const;
};

// What the HTTP client is built from.
struct ClientParts {
  // "Content-Type" then "Accept", both "application/json".
  std::vector<platform::http::Header> headers;
  std::optional<platform::http::Certificate> ca_certificate;
  platform::url::Url url;
};

// Reads and checks, in this order, so that a bad CA file is reported before a bad URL: the
// default headers, the CA file (CouldNotReadCACertFile: "failed to open file `{}`: …" or
// "failed to read from file `{}`: …", whose reason is "not a regular file" or "larger than
// 1 MiB" for anything but a regular file of at most 1 MiB), its first PEM certificate
// (CouldNotParsePEMCACertificate), the URL (CouldNotParseUrlInConfig). Throws
// icinga2_client::error::Error.
ClientParts client_parts(std::string_view url,
                         const std::optional<std::filesystem::path>& ca_certificate);

} // namespace icinga2_client::config
