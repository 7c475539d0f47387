/*
 * Accepts a performance data item in either of two shapes and keeps which one it was. A text such
 * as "disk=95%;80;90" stays unparsed in the string alternative, while an object fills the struct,
 * so users must handle both.
 */
#pragma once

#include "icinga2_client/json_readers.hpp"
#include "icinga2_client/types/enums.hpp"
#include "platform/json/record.hpp"
#include "platform/json/untagged.hpp"

#include <optional>
#include <string>
#include <variant>

namespace icinga2_client::types::common {

namespace json = platform::json;

// A structured performance data item (objects only).
struct IcingaPerfDataValue {
  // Any object kind is accepted.
  enums::IcingaObjectType object_type = enums::IcingaObjectType::PerfdataValue;
  bool counter = false;
  double value = 0;
  // Null marks a missing limit, whereas a missing label or unit is an empty string; hence the two
  // kinds of declaration below.
  std::optional<double> crit;
  std::optional<double> warn;
  std::optional<std::string> label;
  std::optional<double> min;
  std::optional<double> max;
  std::optional<std::string> unit;

  static constexpr auto json_record() {
    using O = IcingaPerfDataValue;
    using json_readers::EmptyStringOrString;
    // Without objects_only() an array could be read by position too, as it can for a check result.
    return json::record("PerfDataValue",
                        json::field("type", &O::object_type).named("object_type"),
                        json::field("counter", &O::counter),
                        json::field("value", &O::value),
                        json::optional("crit", &O::crit),
                        json::optional("warn", &O::warn),
                        json::field("label", &O::label).with<EmptyStringOrString>(),
                        json::optional("min", &O::min),
                        json::optional("max", &O::max),
                        json::field("unit", &O::unit).with<EmptyStringOrString>())
        .expecting("struct variant IcingaPerformanceData::PerfDataValue")
        .objects_only();
  }
};

// One performance data item: the text exactly as Icinga2 sent it, or the structured form.
struct IcingaPerformanceData : std::variant<std::string, IcingaPerfDataValue> {
  using variant::variant;
  static constexpr auto json_untagged() {
    // The labels follow the order of the variant's alternatives, so both lists must change
    // together.
    return json::untagged("IcingaPerformanceData", "String", "PerfDataValue");
  }
};

} // namespace icinga2_client::types::common
