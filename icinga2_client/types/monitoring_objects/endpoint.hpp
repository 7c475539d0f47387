/*
 * Describes a joined endpoint as a plain record whose `json_record` ties each member to its JSON
 * key. The object kind and the shared configuration attributes come first, followed by connection
 * settings, log positions and traffic figures. Members that need conversion name a reader from
 * `json_readers`; the rest use the codec of their own type. A join falls back to its partial form
 * when an object does not read as this record.
 */
#pragma once

#include "icinga2_client/json_readers.hpp"
#include "icinga2_client/types/common/config_object.hpp"
#include "icinga2_client/types/enums.hpp"
#include "platform/json/record.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace icinga2_client::types::monitoring_objects {

namespace json = platform::json;

// A joined endpoint. Note the key "messages_send_per_second" (with "send").
struct IcingaEndpoint {
  // Any object kind is accepted.
  enums::IcingaObjectType object_type = enums::IcingaObjectType::Endpoint;
  // Flattened, so its keys sit beside the endpoint's own keys and not in a nested object.
  common::IcingaConfigObject config_object;
  // An empty string is read as not set, so code using this need not test for "" as well.
  std::optional<std::string> host;
  // Kept as text, unlike the numeric members below; convert it before using it as a number.
  std::string port;
  std::optional<platform::time::Duration> log_duration;
  // Both log positions go through `OptionalTimestamp`, so test for a value before using them as
  // times.
  std::optional<platform::time::DateTime> local_log_position;
  std::optional<platform::time::DateTime> remote_log_position;
  std::optional<std::uint64_t> icinga_version;
  std::optional<std::uint64_t> capabilities;
  std::optional<bool> connecting;
  std::optional<bool> syncing;
  std::optional<bool> connected;
  std::optional<platform::time::DateTime> last_message_sent;
  std::optional<platform::time::DateTime> last_message_received;
  std::optional<double> messages_send_per_second;
  std::optional<double> messages_received_per_second;
  std::optional<double> bytes_sent_per_second;
  std::optional<double> bytes_received_per_second;

  static constexpr auto json_record() {
    using O = IcingaEndpoint;
    using json_readers::EmptyStringOrString;
    using json_readers::OptionalTimestamp;
    using json_readers::SecondsDuration;
    // Two kinds of optional member meet here: those bound by `json::field` leave it to their
    // reader to decide what counts as not set, while `json::optional` members use the plain codec
    // of the inner type. Keep the matching form when adding a member.
    return json::record(
        "IcingaEndpoint",
        json::field("type", &O::object_type).named("object_type"),
        json::flatten("config_object", &O::config_object),
        json::field("host", &O::host).with<EmptyStringOrString>(),
        json::field("port", &O::port),
        json::field("log_duration", &O::log_duration).with<SecondsDuration>(),
        json::field("local_log_position", &O::local_log_position).with<OptionalTimestamp>(),
        json::field("remote_log_position", &O::remote_log_position).with<OptionalTimestamp>(),
        json::optional("icinga_version", &O::icinga_version),
        json::optional("capabilities", &O::capabilities),
        json::optional("connecting", &O::connecting),
        json::optional("syncing", &O::syncing),
        json::optional("connected", &O::connected),
        json::field("last_message_sent", &O::last_message_sent).with<OptionalTimestamp>(),
        json::field("last_message_received", &O::last_message_received).with<OptionalTimestamp>(),
        json::optional("messages_send_per_second", &O::messages_send_per_second),
        json::optional("messages_received_per_second", &O::messages_received_per_second),
        json::optional("bytes_sent_per_second", &O::bytes_sent_per_second),
        json::optional("bytes_received_per_second", &O::bytes_received_per_second));
  }
};

} // namespace icinga2_client::types::monitoring_objects
