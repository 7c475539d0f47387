/*
 * Maps an exploit prediction object to a record. The members may be empty one by one, so a missing
 * score or percentile is not mistaken for 0, which is a valid value for both.
 */
#pragma once

#include "deptrack_client/models/reading.hpp"

#include <optional>
#include <string>

namespace deptrack_client::models::epss {

// The exploit prediction score of a vulnerability.
struct Epss {
  std::optional<std::string> cve;
  std::optional<double> percentile;
  std::optional<double> score;

  static constexpr auto json_record() {
    return json::record("Epss",
                        json::optional("cve", &Epss::cve),
                        json::optional("percentile", &Epss::percentile),
                        json::optional("score", &Epss::score));
  }
};

} // namespace deptrack_client::models::epss

namespace deptrack_client::models {
using epss::Epss;
} // namespace deptrack_client::models
