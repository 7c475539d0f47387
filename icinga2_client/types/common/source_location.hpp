#pragma once

#include "platform/json/record.hpp"

#include <cstdint>
#include <string>

namespace icinga2_client::types::common {

namespace json = platform::json;

// Where an object is defined in the configuration files. Also read as a five-element array.
struct IcingaSourceLocation {
  // The path text as sent: not checked, not normalised.
  std::string path;
  std::uint64_t first_line = 0;
  std::uint64_t first_column = 0;
  std::uint64_t last_line = 0;
  std::uint64_t last_column = 0;

  static constexpr auto json_record() {
    return json::record("IcingaSourceLocation",
                        json::field("path", &IcingaSourceLocation::path),
                        json::field("first_line", &IcingaSourceLocation::first_line),
                        json::field("first_column", &IcingaSourceLocation::first_column),
                        json::field("last_line", &IcingaSourceLocation::last_line),
                        json::field("last_column", &IcingaSourceLocation::last_column));
  }
  friend bool operator==(const IcingaSourceLocation&, const IcingaSourceLocation&) = default;
};

} // namespace icinga2_client::types::common
