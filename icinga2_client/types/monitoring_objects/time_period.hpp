/*
 * Describes a joined time period as a record: its kind, flattened custom-variable attributes, the
 * configured ranges and the names of other periods it includes or excludes. Values with no fixed
 * type here stay as raw JSON, so reading does not interpret them.
 */
#pragma once

#include "icinga2_client/types/common/config_object.hpp"
#include "icinga2_client/types/common/function.hpp"
#include "icinga2_client/types/enums.hpp"
#include "icinga2_client/types/names.hpp"
#include "platform/json/record.hpp"
#include "platform/json/value.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace icinga2_client::types::monitoring_objects {

namespace json = platform::json;

// A joined time period.
struct IcingaTimePeriod {
  // Any object kind is accepted.
  enums::IcingaObjectType object_type = enums::IcingaObjectType::TimePeriod;
  common::IcingaCustomVarObject custom_var;
  std::string display_name;
  // Keys and values are both kept as unparsed text. The map sorts by key, so the order in the JSON
  // is lost.
  std::map<std::string, std::string> ranges;
  common::IcingaFunction update;
  std::optional<bool> prefer_includes;
  // Excluded and included periods are held by name only; finding the periods themselves is left to
  // the caller.
  std::vector<names::IcingaTimePeriodName> excludes;
  std::vector<names::IcingaTimePeriodName> includes;
  // Both limits stay raw JSON, so check the kind of value before treating one as a time.
  std::optional<nlohmann::json> valid_begin;
  std::optional<nlohmann::json> valid_end;
  // The list must be an array, but its elements may be any JSON.
  std::optional<std::vector<nlohmann::json>> segments;
  std::optional<bool> is_inside;

  static constexpr auto json_record() {
    using O = IcingaTimePeriod;
    return json::record("IcingaTimePeriod",
                        json::field("type", &O::object_type).named("object_type"),
                        json::flatten("custom_var", &O::custom_var),
                        json::field("display_name", &O::display_name),
                        json::field("ranges", &O::ranges),
                        json::field("update", &O::update),
                        json::optional("prefer_includes", &O::prefer_includes),
                        json::field("excludes", &O::excludes),
                        json::field("includes", &O::includes),
                        json::optional("valid_begin", &O::valid_begin),
                        json::optional("valid_end", &O::valid_end),
                        json::optional("segments", &O::segments),
                        json::optional("is_inside", &O::is_inside));
  }
};

} // namespace icinga2_client::types::monitoring_objects
