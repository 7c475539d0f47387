#pragma once

#include "deptrack_client/models/reading.hpp"
#include "deptrack_client/models/uuid.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Records that nest this one in turn: declared here, defined at the end of the file.
namespace deptrack_client::models::license {
struct License;
}
namespace deptrack_client::models {
using license::License;
}

namespace deptrack_client::models::license_group {

// A named group of licenses with a risk weight.
struct LicenseGroup {
  std::optional<std::vector<models::License>> licenses;
  std::string name;
  std::optional<std::int32_t> risk_weight;
  Uuid uuid;

  static constexpr auto json_record() {
    return json::record(
        "LicenseGroup",
        json::optional("licenses", &LicenseGroup::licenses),
        json::field("name", &LicenseGroup::name),
        json::optional("riskWeight", &LicenseGroup::risk_weight).named("risk_weight"),
        json::field("uuid", &LicenseGroup::uuid));
  }
};

} // namespace deptrack_client::models::license_group

namespace deptrack_client::models {
using license_group::LicenseGroup;
} // namespace deptrack_client::models

#include "deptrack_client/models/license.hpp"
