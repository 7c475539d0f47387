#pragma once

#include "icinga2_client/types/common/command.hpp"
#include "icinga2_client/types/enums.hpp"
#include "platform/json/record.hpp"

namespace icinga2_client::types::monitoring_objects {

namespace json = platform::json;

// A joined check command: its kind and the command attributes.
struct IcingaCheckCommand {
  // Any object kind is accepted.
  enums::IcingaObjectType object_type = enums::IcingaObjectType::CheckCommand;
  common::IcingaCommand command;

  static constexpr auto json_record() {
    return json::record("IcingaCheckCommand",
                        json::field("type", &IcingaCheckCommand::object_type).named("object_type"),
                        json::flatten("command", &IcingaCheckCommand::command));
  }
};

// A joined event command, read as a check command is.
struct IcingaEventCommand {
  enums::IcingaObjectType object_type = enums::IcingaObjectType::EventCommand;
  common::IcingaCommand command;

  static constexpr auto json_record() {
    return json::record("IcingaEventCommand",
                        json::field("type", &IcingaEventCommand::object_type).named("object_type"),
                        json::flatten("command", &IcingaEventCommand::command));
  }
};

} // namespace icinga2_client::types::monitoring_objects
