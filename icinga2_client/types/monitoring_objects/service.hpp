/*
 * Describes the attributes of a service as a record, with `json_record` linking members to keys.
 * The attributes it shares with hosts are flattened in from `IcingaCheckable`, and the states use
 * the numeric codec for `IcingaServiceState`, so an unknown code makes the whole record fail.
 */
#pragma once

#include "icinga2_client/json_readers.hpp"
#include "icinga2_client/types/common/checkable.hpp"
#include "icinga2_client/types/enums.hpp"
#include "icinga2_client/types/names.hpp"
#include "platform/json/record.hpp"

#include <optional>
#include <string>
#include <vector>

namespace icinga2_client::types::monitoring_objects {

namespace json = platform::json;

// The attributes of one service (the "attrs" of a services query result).
struct IcingaService {
  // Any object kind is accepted; it is not compared with Service.
  enums::IcingaObjectType object_type = enums::IcingaObjectType::Service;
  // Its keys are read from the same JSON object as the service's own.
  common::IcingaCheckable checkable;
  std::string display_name;
  std::vector<names::IcingaServiceGroupName> groups;
  // Names the host this service belongs to; the host's attributes are not held here.
  names::IcingaHostName host_name;
  // The three states arrive as codes: 2 gives Critical and 99 gives Pending, while 5 is refused.
  // Ok is merely the value before reading.
  enums::IcingaServiceState last_hard_state = enums::IcingaServiceState::Ok;
  enums::IcingaServiceState last_state = enums::IcingaServiceState::Ok;
  // Times are kept for four states only; Unreachable and Pending have no member here.
  std::optional<platform::time::DateTime> last_state_critical;
  std::optional<platform::time::DateTime> last_state_ok;
  std::optional<platform::time::DateTime> last_state_unknown;
  std::optional<platform::time::DateTime> last_state_warning;
  enums::IcingaServiceState state = enums::IcingaServiceState::Ok;

  static constexpr auto json_record() {
    using O = IcingaService;
    using json_readers::OptionalTimestamp;
    return json::record(
        "IcingaService",
        json::field("type", &O::object_type).named("object_type"),
        json::flatten("checkable", &O::checkable),
        json::field("display_name", &O::display_name),
        json::field("groups", &O::groups),
        json::field("host_name", &O::host_name),
        json::field("last_hard_state", &O::last_hard_state),
        json::field("last_state", &O::last_state),
        json::field("last_state_critical", &O::last_state_critical).with<OptionalTimestamp>(),
        json::field("last_state_ok", &O::last_state_ok).with<OptionalTimestamp>(),
        json::field("last_state_unknown", &O::last_state_unknown).with<OptionalTimestamp>(),
        json::field("last_state_warning", &O::last_state_warning).with<OptionalTimestamp>(),
        json::field("state", &O::state));
  }
};

} // namespace icinga2_client::types::monitoring_objects
