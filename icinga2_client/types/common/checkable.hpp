/*
 * Describes how the monitoring attributes common to hosts and services are taken out of one flat
 * JSON object. Keys pass down a chain: this record claims its own, the custom variable record then
 * takes "vars", and the configuration record takes names, package, zone and the like. Values that
 * may be missing are optional members, but the JSON marks them in different ways, so the reader
 * chosen for a key must fit the way Icinga2 writes that key. A new attribute needs both a member
 * and an entry in json_record().
 */
#pragma once

#include "icinga2_client/json_readers.hpp"
#include "icinga2_client/types/common/check_result.hpp"
#include "icinga2_client/types/common/config_object.hpp"
#include "icinga2_client/types/enums.hpp"
#include "icinga2_client/types/names.hpp"
#include "platform/json/record.hpp"
#include "platform/time/time.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace icinga2_client::types::common {

namespace json = platform::json;

// The check attributes that hosts and services report alike. Never a JSON object of its own:
// its keys stand in the host's or service's attribute object, and every key it does not claim
// goes on to the custom variables.
// Fields in the order Icinga2 documents them, which the debug form follows; one record per
// object, so the padding costs nothing.
// NOLINTNEXTLINE(clang-analyzer-optin.performance.Padding)
struct IcingaCheckable {
  // Holds the rest of the chain, so the object's full name is reached as
  // custom_var.config_object.full_name.
  IcingaCustomVarObject custom_var;
  enums::IcingaAcknowledgementType acknowledgement = enums::IcingaAcknowledgementType::None;
  // Icinga2 writes 0 where it has no time to give, as the test answers do here, so this goes
  // through OptionalTimestamp and not through the plain Timestamp.
  std::optional<platform::time::DateTime> acknowledgement_expiry;
  std::optional<platform::time::DateTime> acknowledgement_last_change;
  std::optional<std::string> action_url;
  // Counts up to max_check_attempts while a problem is still soft. With a maximum of 1, as in the
  // test answers, the first failed check already gives a hard state.
  std::uint64_t check_attempt = 0;
  names::IcingaCheckCommandName check_command;
  // In seconds in the JSON: 60 is one minute. The interval, the timeout and the retry interval are
  // declared json::optional, since null can stand for an unset duration.
  std::optional<platform::time::Duration> check_interval;
  // An unset name comes as an empty string and not as null, hence EmptyStringOrParse. The same
  // holds for the endpoint, the event command and, further down the chain, the zone.
  std::optional<names::IcingaTimePeriodName> check_period;
  std::optional<platform::time::Duration> check_timeout;
  std::optional<names::IcingaEndpointName> command_endpoint;
  // A count and not a flag: overlapping downtimes add up, and 0 means that none is in effect.
  std::uint64_t downtime_depth = 0;
  bool enable_active_checks = false;
  bool enable_event_handler = false;
  bool enable_flapping = false;
  bool enable_notifications = false;
  bool enable_passive_checks = false;
  bool enable_perfdata = false;
  std::optional<names::IcingaEventCommandName> event_command;
  // Only null is accepted.
  std::optional<json_readers::Nothing> executions;
  bool flapping = false;
  double flapping_current = 0;
  // The element type covers both host and service states, because this record does not know which
  // of the two it is part of.
  std::optional<std::vector<enums::IcingaHostOrServiceState>> flapping_ignore_states;
  std::optional<platform::time::DateTime> flapping_last_change;
  double flapping_threshold = 0;
  // The two limits work as a pair. With 25 and 30, flapping starts above 30 and ends only once the
  // value is down to 25; in between, the former condition stays.
  double flapping_threshold_low = 0;
  double flapping_threshold_high = 0;
  bool force_next_check = false;
  bool force_next_notification = false;
  bool handled = false;
  std::optional<std::string> icon_image;
  std::optional<std::string> icon_image_alt;
  // Not optional, like last_hard_state_change: both are read with Timestamp and have no empty
  // state, so code using them needs no presence test. The other times in this record do need one.
  platform::time::DateTime last_check;
  // Empty while an object has no result yet, so test it before using the output or the performance
  // data.
  std::optional<IcingaCheckResult> last_check_result;
  platform::time::DateTime last_hard_state_change;
  bool last_reachable = false;
  std::optional<platform::time::DateTime> last_state_change;
  enums::IcingaStateType last_state_type = enums::IcingaStateType::Soft;
  // The one "last_state_..." time per state that both kinds share; up and down belong to hosts,
  // ok, warning, critical and unknown to services.
  std::optional<platform::time::DateTime> last_state_unreachable;
  std::uint64_t max_check_attempts = 0;
  std::optional<platform::time::DateTime> next_check;
  std::optional<platform::time::DateTime> next_update;
  std::optional<std::string> notes;
  std::optional<std::string> notes_url;
  std::optional<platform::time::DateTime> previous_state_change;
  bool problem = false;
  std::optional<platform::time::Duration> retry_interval;
  std::uint64_t severity = 0;
  enums::IcingaStateType state_type = enums::IcingaStateType::Soft;
  // The underscore is there because volatile is a C++ keyword; the JSON key has none.
  bool volatile_ = false;

  static constexpr auto json_record() {
    using O = IcingaCheckable;
    using json_readers::EmptyStringOrParse;
    using json_readers::EmptyStringOrString;
    using json_readers::NullOnly;
    using json_readers::OptionalTimestamp;
    using json_readers::SecondsDuration;
    using json_readers::Timestamp;
    // A key listed here is no longer passed on. Listing "zone", for example, would take it away
    // from the configuration record, which needs it. flatten() has no key in the JSON:
    // "custom_var" does not occur in an answer.
    return json::record(
        "IcingaCheckable",
        json::flatten("custom_var", &O::custom_var),
        json::field("acknowledgement", &O::acknowledgement),
        json::field("acknowledgement_expiry", &O::acknowledgement_expiry).with<OptionalTimestamp>(),
        json::field("acknowledgement_last_change", &O::acknowledgement_last_change)
            .with<OptionalTimestamp>(),
        json::field("action_url", &O::action_url).with<EmptyStringOrString>(),
        json::field("check_attempt", &O::check_attempt),
        json::field("check_command", &O::check_command),
        json::optional("check_interval", &O::check_interval).with<SecondsDuration>(),
        json::field("check_period", &O::check_period)
            .with<EmptyStringOrParse<names::IcingaTimePeriodName>>(),
        json::optional("check_timeout", &O::check_timeout).with<SecondsDuration>(),
        json::field("command_endpoint", &O::command_endpoint)
            .with<EmptyStringOrParse<names::IcingaEndpointName>>(),
        json::field("downtime_depth", &O::downtime_depth),
        json::field("enable_active_checks", &O::enable_active_checks),
        json::field("enable_event_handler", &O::enable_event_handler),
        json::field("enable_flapping", &O::enable_flapping),
        json::field("enable_notifications", &O::enable_notifications),
        json::field("enable_passive_checks", &O::enable_passive_checks),
        json::field("enable_perfdata", &O::enable_perfdata),
        json::field("event_command", &O::event_command)
            .with<EmptyStringOrParse<names::IcingaEventCommandName>>(),
        json::optional("executions", &O::executions).with<NullOnly>(),
        json::field("flapping", &O::flapping),
        json::field("flapping_current", &O::flapping_current),
        json::optional("flapping_ignore_states", &O::flapping_ignore_states),
        json::field("flapping_last_change", &O::flapping_last_change).with<OptionalTimestamp>(),
        json::field("flapping_threshold", &O::flapping_threshold),
        json::field("flapping_threshold_low", &O::flapping_threshold_low),
        json::field("flapping_threshold_high", &O::flapping_threshold_high),
        json::field("force_next_check", &O::force_next_check),
        json::field("force_next_notification", &O::force_next_notification),
        json::field("handled", &O::handled),
        json::field("icon_image", &O::icon_image).with<EmptyStringOrString>(),
        json::field("icon_image_alt", &O::icon_image_alt).with<EmptyStringOrString>(),
        json::field("last_check", &O::last_check).with<Timestamp>(),
        json::optional("last_check_result", &O::last_check_result),
        json::field("last_hard_state_change", &O::last_hard_state_change).with<Timestamp>(),
        json::field("last_reachable", &O::last_reachable),
        json::field("last_state_change", &O::last_state_change).with<OptionalTimestamp>(),
        json::field("last_state_type", &O::last_state_type),
        json::field("last_state_unreachable", &O::last_state_unreachable).with<OptionalTimestamp>(),
        json::field("max_check_attempts", &O::max_check_attempts),
        json::field("next_check", &O::next_check).with<OptionalTimestamp>(),
        json::field("next_update", &O::next_update).with<OptionalTimestamp>(),
        json::field("notes", &O::notes).with<EmptyStringOrString>(),
        json::field("notes_url", &O::notes_url).with<EmptyStringOrString>(),
        json::field("previous_state_change", &O::previous_state_change).with<OptionalTimestamp>(),
        json::field("problem", &O::problem),
        json::optional("retry_interval", &O::retry_interval).with<SecondsDuration>(),
        json::field("severity", &O::severity),
        json::field("state_type", &O::state_type),
        json::field("volatile", &O::volatile_).named("volatile"));
  }
};

} // namespace icinga2_client::types::common
