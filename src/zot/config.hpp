#pragma once

#include "platform/env/environment.hpp"

#include <optional>
#include <string>

namespace ferrycat::zot {

// The ZOT_ settings of a run. Deliberately without a debug or text form: it holds the password.
struct ZotConfig {
  std::string api_url;
  std::optional<std::string> username;
  std::optional<std::string> password;
  std::optional<std::string> frontend_url;
};

// Reads the variables that begin with "ZOT_" from the run's environment; throws
// `platform::env::Error` ("missing value for field api_url", "duplicate field `…`").
ZotConfig read_zot_config(const platform::env::Environment& environment);

} // namespace ferrycat::zot
