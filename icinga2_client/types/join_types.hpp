#pragma once

#include "icinga2_client/types/monitoring_objects/commands.hpp"
#include "icinga2_client/types/monitoring_objects/endpoint.hpp"
#include "icinga2_client/types/monitoring_objects/host.hpp"
#include "icinga2_client/types/monitoring_objects/time_period.hpp"
#include "platform/json/record.hpp"
#include "platform/json/untagged.hpp"
#include "platform/json/value.hpp"

#include <fmt/format.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace icinga2_client::types::join_types {

namespace json = platform::json;

// One joined object: the full record when the joined JSON object reads as `T`, else every key
// of the object with its value (the partial form). Other JSON kinds fail.
template <class T>
struct IcingaJoinResult : std::variant<T, std::map<std::string, nlohmann::json>> {
  using Base = std::variant<T, std::map<std::string, nlohmann::json>>;
  using Base::Base;
  static constexpr auto json_untagged() {
    return json::untagged("IcingaJoinResult", "Full", "Partial");
  }
};

// A join selection of a query, over the query's join types.
struct NoJoins {};
struct AllJoins {};
template <class J> struct SpecificJoins {
  // Join these objects whole, in this order.
  std::vector<J> full;
  // Join only these fields of these objects, in join-type order.
  std::map<J, std::vector<std::string>> partial;
};
template <class J> using IcingaJoins = std::variant<NoJoins, SpecificJoins<J>, AllJoins>;

namespace host {

// The objects that can be joined to a host, in their number order.
enum class IcingaHostJoinTypes { CheckCommand, CheckPeriod, EventCommand, CommandEndpoint };

// The word of a join type, its display form and what a request carries ("check_command").
constexpr std::string_view word(IcingaHostJoinTypes type) {
  switch (type) {
  case IcingaHostJoinTypes::CheckCommand:
    return "check_command";
  case IcingaHostJoinTypes::CheckPeriod:
    return "check_period";
  case IcingaHostJoinTypes::EventCommand:
    return "event_command";
  case IcingaHostJoinTypes::CommandEndpoint:
    return "command_endpoint";
  }
  return {};
}

// The variant's name, the debug form ("CheckCommand").
constexpr std::string_view name(IcingaHostJoinTypes type) {
  switch (type) {
  case IcingaHostJoinTypes::CheckCommand:
    return "CheckCommand";
  case IcingaHostJoinTypes::CheckPeriod:
    return "CheckPeriod";
  case IcingaHostJoinTypes::EventCommand:
    return "EventCommand";
  case IcingaHostJoinTypes::CommandEndpoint:
    return "CommandEndpoint";
  }
  return {};
}

// The objects joined to a host result.
struct IcingaHostJoins {
  std::optional<IcingaJoinResult<monitoring_objects::IcingaCheckCommand>> check_command;
  std::optional<IcingaJoinResult<monitoring_objects::IcingaTimePeriod>> check_period;
  std::optional<IcingaJoinResult<monitoring_objects::IcingaEventCommand>> event_command;
  std::optional<IcingaJoinResult<monitoring_objects::IcingaEndpoint>> command_endpoint;

  static constexpr auto json_record() {
    using O = IcingaHostJoins;
    return json::record("IcingaHostJoins",
                        json::optional("check_command", &O::check_command),
                        json::optional("check_period", &O::check_period),
                        json::optional("event_command", &O::event_command),
                        json::optional("command_endpoint", &O::command_endpoint));
  }
};

} // namespace host

namespace service {

// The objects that can be joined to a service, in their number order.
enum class IcingaServiceJoinTypes {
  Host,
  CheckCommand,
  CheckPeriod,
  EventCommand,
  CommandEndpoint
};

constexpr std::string_view word(IcingaServiceJoinTypes type) {
  switch (type) {
  case IcingaServiceJoinTypes::Host:
    return "host";
  case IcingaServiceJoinTypes::CheckCommand:
    return "check_command";
  case IcingaServiceJoinTypes::CheckPeriod:
    return "check_period";
  case IcingaServiceJoinTypes::EventCommand:
    return "event_command";
  case IcingaServiceJoinTypes::CommandEndpoint:
    return "command_endpoint";
  }
  return {};
}

constexpr std::string_view name(IcingaServiceJoinTypes type) {
  switch (type) {
  case IcingaServiceJoinTypes::Host:
    return "Host";
  case IcingaServiceJoinTypes::CheckCommand:
    return "CheckCommand";
  case IcingaServiceJoinTypes::CheckPeriod:
    return "CheckPeriod";
  case IcingaServiceJoinTypes::EventCommand:
    return "EventCommand";
  case IcingaServiceJoinTypes::CommandEndpoint:
    return "CommandEndpoint";
  }
  return {};
}

// The objects joined to a service result.
struct IcingaServiceJoins {
  std::optional<IcingaJoinResult<monitoring_objects::IcingaHost>> host;
  std::optional<IcingaJoinResult<monitoring_objects::IcingaCheckCommand>> check_command;
  std::optional<IcingaJoinResult<monitoring_objects::IcingaTimePeriod>> check_period;
  std::optional<IcingaJoinResult<monitoring_objects::IcingaEventCommand>> event_command;
  std::optional<IcingaJoinResult<monitoring_objects::IcingaEndpoint>> command_endpoint;

  static constexpr auto json_record() {
    using O = IcingaServiceJoins;
    return json::record("IcingaServiceJoins",
                        json::optional("host", &O::host),
                        json::optional("check_command", &O::check_command),
                        json::optional("check_period", &O::check_period),
                        json::optional("event_command", &O::event_command),
                        json::optional("command_endpoint", &O::command_endpoint));
  }
};

} // namespace service

} // namespace icinga2_client::types::join_types

namespace platform::debug {
template <> struct Debug<icinga2_client::types::join_types::host::IcingaHostJoinTypes> {
  static void write(Writer& w, icinga2_client::types::join_types::host::IcingaHostJoinTypes type) {
    w.raw(icinga2_client::types::join_types::host::name(type));
  }
};
template <> struct Debug<icinga2_client::types::join_types::service::IcingaServiceJoinTypes> {
  static void write(Writer& w,
                    icinga2_client::types::join_types::service::IcingaServiceJoinTypes type) {
    w.raw(icinga2_client::types::join_types::service::name(type));
  }
};
} // namespace platform::debug
