/*
 * Maps a data classification object to a record, with the flow direction read through the text
 * table in json_enum. Both members may be empty.
 */
#pragma once

#include "deptrack_client/models/reading.hpp"
#include "platform/json/enumeration.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace deptrack_client::models::data_classification {

// Which way data flows.
enum class Direction : std::uint8_t {
  Inbound,
  Outbound,
  BiDirectional,
  Unknown,
};
// Rows tie each enumerator to its JSON text; "BI_DIRECTIONAL" has an underscore that the
// enumerator's name doesn't show.
constexpr auto json_enum(Direction) {
  return json::enumeration(
      "Direction",
      json::variant(Direction::Inbound, "Inbound", "INBOUND"),
      json::variant(Direction::Outbound, "Outbound", "OUTBOUND"),
      json::variant(Direction::BiDirectional, "BiDirectional", "BI_DIRECTIONAL"),
      json::variant(Direction::Unknown, "Unknown", "UNKNOWN"));
}

// One kind of data a service exchanges.
struct DataClassification {
  // An empty value means no direction was given, which is different from Unknown, read from the
  // text "UNKNOWN".
  std::optional<Direction> direction;
  std::optional<std::string> name;

  static constexpr auto json_record() {
    return json::record("DataClassification",
                        json::optional("direction", &DataClassification::direction),
                        json::optional("name", &DataClassification::name));
  }
};

} // namespace deptrack_client::models::data_classification

namespace deptrack_client::models {
using data_classification::DataClassification;
} // namespace deptrack_client::models
