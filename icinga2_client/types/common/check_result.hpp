/*
 * Maps one check result between its JSON keys and a plain struct. The members hold the values, and
 * json_record() lists for the JSON layer which key fills which member and through which reader.
 * Times and the time to live go through readers of their own, while the command, the performance
 * data and the states bring their own JSON mapping with their types. The result is in turn a
 * member of the attributes that hosts and services share.
 */
#pragma once

#include "icinga2_client/json_readers.hpp"
#include "icinga2_client/types/common/command.hpp"
#include "icinga2_client/types/common/config_object.hpp"
#include "icinga2_client/types/common/performance_data.hpp"
#include "icinga2_client/types/enums.hpp"
#include "platform/json/record.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace icinga2_client::types::common {

namespace json = platform::json;

// The outcome of the latest check of a host or service (hosts use the service states too).
// Also read as a seventeen-element array.
struct IcingaCheckResult {
  bool active = false;
  std::string check_source;
  std::optional<IcingaCommandLine> command;
  // The run of the plugin itself, which lies within the scheduled span below. In the test answers
  // the run takes 0.1 s (from .0 to .1) and the span 0.3 s (from 9.9 to 10.2 in the last digits).
  platform::time::DateTime execution_start;
  platform::time::DateTime execution_end;
  // Unsigned, so a negative exit code has no representation here.
  std::uint64_t exit_status = 0;
  // The plugin output unchanged, line feeds included.
  std::string output;
  // An empty optional and an empty list are different values; code that walks the items must test
  // for the optional first.
  std::optional<std::vector<IcingaPerformanceData>> performance_data;
  enums::IcingaServiceState previous_hard_state = enums::IcingaServiceState::Ok;
  platform::time::DateTime schedule_start;
  platform::time::DateTime schedule_end;
  std::string scheduling_source;
  // Ok is also the value of a result that was built without reading, so it proves a passed check
  // only after a successful read.
  enums::IcingaServiceState state = enums::IcingaServiceState::Ok;
  std::optional<platform::time::Duration> ttl;
  // Any object kind is accepted.
  enums::IcingaObjectType object_type = enums::IcingaObjectType::CheckResult;
  std::optional<JsonMap> vars_before;
  std::optional<JsonMap> vars_after;

  static constexpr auto json_record() {
    using O = IcingaCheckResult;
    using json_readers::SecondsDuration;
    using json_readers::Timestamp;
    // The order of the entries is part of the format: in the array form an element has no key and
    // is known by its position, such as "active" first and "execution_start" fourth. Adding,
    // removing or moving an entry shifts those after it.
    return json::record("IcingaCheckResult",
                        json::field("active", &O::active),
                        json::field("check_source", &O::check_source),
                        json::optional("command", &O::command),
                        json::field("execution_start", &O::execution_start).with<Timestamp>(),
                        json::field("execution_end", &O::execution_end).with<Timestamp>(),
                        json::field("exit_status", &O::exit_status),
                        json::field("output", &O::output),
                        json::optional("performance_data", &O::performance_data),
                        json::field("previous_hard_state", &O::previous_hard_state),
                        json::field("schedule_start", &O::schedule_start).with<Timestamp>(),
                        json::field("schedule_end", &O::schedule_end).with<Timestamp>(),
                        json::field("scheduling_source", &O::scheduling_source),
                        json::field("state", &O::state),
                        json::optional("ttl", &O::ttl).with<SecondsDuration>(),
                        json::field("type", &O::object_type).named("object_type"),
                        json::optional("vars_before", &O::vars_before),
                        json::optional("vars_after", &O::vars_after));
  }
};

} // namespace icinga2_client::types::common
