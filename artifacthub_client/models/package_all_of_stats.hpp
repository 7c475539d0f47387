/*
 * Reads two required counters as 32-bit signed integers. A value of 2147483648 or a floating point
 * form such as 3.0 fails the read, while -1 passes, so a negative count can reach the caller.
 */
#pragma once

#include "artifacthub_client/models/reading.hpp"

#include <cstdint>

namespace artifacthub_client::models::package_all_of_stats {

// Subscription counts of a package.
struct PackageAllOfStats {
  std::int32_t subscriptions = 0;
  std::int32_t webhooks = 0;

  static constexpr auto json_record() {
    return json::record("PackageAllOfStats",
                        json::field("subscriptions", &PackageAllOfStats::subscriptions),
                        json::field("webhooks", &PackageAllOfStats::webhooks));
  }
};

} // namespace artifacthub_client::models::package_all_of_stats

namespace artifacthub_client::models {
using package_all_of_stats::PackageAllOfStats;
} // namespace artifacthub_client::models
