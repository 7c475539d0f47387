/*
 * Maps the JSON keys of a weakness to a record whose two members may both be empty, so a missing
 * number is distinct from 0.
 */
#pragma once

#include "deptrack_client/models/reading.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace deptrack_client::models::cwe {

// A weakness class of a vulnerability.
struct Cwe {
  std::optional<std::int32_t> cwe_id;
  std::optional<std::string> name;

  static constexpr auto json_record() {
    return json::record("Cwe",
                        json::optional("cweId", &Cwe::cwe_id).named("cwe_id"),
                        json::optional("name", &Cwe::name));
  }
};

} // namespace deptrack_client::models::cwe

namespace deptrack_client::models {
using cwe::Cwe;
} // namespace deptrack_client::models
