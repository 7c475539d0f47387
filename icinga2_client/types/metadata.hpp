#pragma once

#include "icinga2_client/types/common/object.hpp"
#include "icinga2_client/types/common/source_location.hpp"
#include "platform/json/record.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace icinga2_client::types::metadata {

namespace json = platform::json;

// The metadata kinds a query can ask for.
enum class IcingaMetadataType { UsedBy, Location };

// The word written into a request: "used_by" or "location".
constexpr std::string_view word(IcingaMetadataType kind) {
  return kind == IcingaMetadataType::UsedBy ? "used_by" : "location";
}

// The metadata of one result.
struct IcingaMetadata {
  std::optional<std::vector<common::IcingaObject>> used_by;
  std::optional<common::IcingaSourceLocation> location;

  static constexpr auto json_record() {
    return json::record("IcingaMetadata",
                        json::optional("used_by", &IcingaMetadata::used_by),
                        json::optional("location", &IcingaMetadata::location));
  }
};

} // namespace icinga2_client::types::metadata
