#pragma once

#include "icinga2_client/json_readers.hpp"
#include "icinga2_client/types/common/checkable.hpp"
#include "icinga2_client/types/enums.hpp"
#include "icinga2_client/types/ipv6.hpp"
#include "icinga2_client/types/names.hpp"
#include "platform/json/record.hpp"

#include <optional>
#include <string>
#include <vector>

namespace icinga2_client::types::monitoring_objects {

namespace json = platform::json;

// The attributes of one host (the "attrs" of a hosts query result, or a joined host).
struct IcingaHost {
  // Any object kind is accepted; it is not compared with Host.
  enums::IcingaObjectType object_type = enums::IcingaObjectType::Host;
  common::IcingaCheckable checkable;
  // The address as configured: an IPv4 address or a host name. null or "" give not set (a host
  // without an address sends the empty string).
  std::optional<std::string> address;
  std::optional<Ipv6Address> address6;
  std::string display_name;
  std::vector<names::IcingaHostGroupName> groups;
  enums::IcingaHostState last_hard_state = enums::IcingaHostState::Up;
  enums::IcingaHostState last_state = enums::IcingaHostState::Up;
  std::optional<platform::time::DateTime> last_state_down;
  std::optional<platform::time::DateTime> last_state_up;
  enums::IcingaHostState state = enums::IcingaHostState::Up;

  static constexpr auto json_record() {
    using O = IcingaHost;
    using json_readers::EmptyStringOrParse;
    using json_readers::EmptyStringOrString;
    using json_readers::OptionalTimestamp;
    return json::record(
        "IcingaHost",
        json::field("type", &O::object_type).named("object_type"),
        json::flatten("checkable", &O::checkable),
        json::field("address", &O::address).with<EmptyStringOrString>(),
        json::field("address6", &O::address6).with<EmptyStringOrParse<Ipv6Address>>(),
        json::field("display_name", &O::display_name),
        json::field("groups", &O::groups),
        json::field("last_hard_state", &O::last_hard_state),
        json::field("last_state", &O::last_state),
        json::field("last_state_down", &O::last_state_down).with<OptionalTimestamp>(),
        json::field("last_state_up", &O::last_state_up).with<OptionalTimestamp>(),
        json::field("state", &O::state));
  }
};

} // namespace icinga2_client::types::monitoring_objects
