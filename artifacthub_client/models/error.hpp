#pragma once

#include "artifacthub_client/models/reading.hpp"

#include <optional>
#include <string>

namespace artifacthub_client::models::error {

// The API's error body.
struct Error {
  std::optional<std::string> message;

  static constexpr auto json_record() {
    return json::record("Error", json::optional("message", &Error::message));
  }
};

} // namespace artifacthub_client::models::error
