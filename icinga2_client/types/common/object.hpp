/*
 * Reads a name and an object kind from one JSON object, with the key "type" filling the member
 * object_type.
 */
#pragma once

#include "icinga2_client/types/enums.hpp"
#include "platform/json/record.hpp"

#include <string>

namespace icinga2_client::types::common {

namespace json = platform::json;

// A reference to another configuration object (the "used_by" metadata).
struct IcingaObject {
  std::string name;
  // Host is merely the starting value; the kind comes from the JSON.
  enums::IcingaObjectType object_type = enums::IcingaObjectType::Host;

  static constexpr auto json_record() {
    return json::record("IcingaObject",
                        json::field("name", &IcingaObject::name),
                        json::field("type", &IcingaObject::object_type).named("object_type"));
  }
};

} // namespace icinga2_client::types::common
