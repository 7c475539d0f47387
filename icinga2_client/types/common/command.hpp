#pragma once

#include "icinga2_client/json_readers.hpp"
#include "icinga2_client/types/common/config_object.hpp"
#include "icinga2_client/types/common/function.hpp"
#include "platform/json/record.hpp"
#include "platform/json/untagged.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace icinga2_client::types::common {

namespace json = platform::json;

// One element of a command line given as an array: tried as text, boolean, signed integer.
struct IcingaCommandParameter : std::variant<std::string, bool, std::int64_t> {
  using variant::variant;
  static constexpr auto json_untagged() {
    return json::untagged("IcingaCommandParameter", "String", "Boolean", "Integer");
  }
};

// A command line: one text, a function, or the program and its arguments.
struct IcingaCommandLine
    : std::variant<std::string, IcingaFunction, std::vector<IcingaCommandParameter>> {
  using variant::variant;
  static constexpr auto json_untagged() {
    return json::untagged("IcingaCommandLine", "Shell", "Function", "Exec");
  }
};

// The condition of a command argument: a text or a function.
struct IcingaArgumentCondition : std::variant<std::string, IcingaFunction> {
  using variant::variant;
  static constexpr auto json_untagged() {
    return json::untagged("IcingaArgumentCondition", "String", "Function");
  }
};

// The full form of a command argument: every key optional, objects only.
struct IcingaCommandArgumentFullDescription {
  std::optional<std::string> description;
  std::optional<std::string> value;
  std::optional<std::string> key;
  std::optional<bool> skip_key;
  std::optional<bool> repeat_key;
  std::optional<IcingaArgumentCondition> set_if;
  std::optional<bool> required;
  std::optional<std::uint64_t> order;
  std::optional<std::string> separator;

  static constexpr auto json_record() {
    using O = IcingaCommandArgumentFullDescription;
    return json::record("FullDescription",
                        json::optional("description", &O::description),
                        json::optional("value", &O::value),
                        json::optional("key", &O::key),
                        json::optional("skip_key", &O::skip_key),
                        json::optional("repeat_key", &O::repeat_key),
                        json::optional("set_if", &O::set_if),
                        json::optional("required", &O::required),
                        json::optional("order", &O::order),
                        json::optional("separator", &O::separator))
        .expecting("struct variant IcingaCommandArgumentDescription::FullDescription")
        .objects_only();
  }
};

// One entry of a command's argument map: a text, a function or a full description.
struct IcingaCommandArgumentDescription
    : std::variant<std::string, IcingaFunction, IcingaCommandArgumentFullDescription> {
  using variant::variant;
  static constexpr auto json_untagged() {
    return json::untagged(
        "IcingaCommandArgumentDescription", "String", "Function", "FullDescription");
  }
};

// The attributes that check and event commands share.
struct IcingaCommand {
  IcingaCustomVarObject custom_var;
  std::optional<std::map<std::string, IcingaCommandArgumentDescription>> arguments;
  std::optional<IcingaCommandLine> command;
  std::optional<std::map<std::string, std::string>> env;
  IcingaFunction execute;
  std::optional<platform::time::Duration> timeout;

  static constexpr auto json_record() {
    using O = IcingaCommand;
    return json::record(
        "IcingaCommand",
        json::flatten("custom_var", &O::custom_var),
        json::optional("arguments", &O::arguments),
        json::optional("command", &O::command),
        json::optional("env", &O::env),
        json::field("execute", &O::execute),
        json::optional("timeout", &O::timeout).with<json_readers::SecondsDuration>());
  }
};

} // namespace icinga2_client::types::common
