#pragma once

#include "icinga2_client/json_readers.hpp"
#include "icinga2_client/types/common/source_location.hpp"
#include "icinga2_client/types/enums.hpp"
#include "icinga2_client/types/names.hpp"
#include "platform/json/record.hpp"
#include "platform/json/value.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace icinga2_client::types::common {

namespace json = platform::json;

// A map of free JSON values (custom variables, original attributes), ordered by key; a key
// repeated inside the object keeps its last value.
using JsonMap = std::map<std::string, nlohmann::json>;

// The attributes every configuration object carries. Never a JSON object of its own: it takes
// its keys from those that the records it is flattened into leave.
struct IcingaConfigObject {
  std::string full_name;
  std::string name;
  std::optional<bool> active;
  std::optional<enums::HAMode> ha_mode;
  std::optional<JsonMap> original_attributes;
  names::IcingaPackageName package;
  std::optional<bool> paused;
  IcingaSourceLocation source_location;
  std::vector<names::IcingaTemplateName> templates;
  std::optional<platform::time::DateTime> version;
  std::optional<names::IcingaZoneName> zone;

  static constexpr auto json_record() {
    using O = IcingaConfigObject;
    namespace r = json_readers;
    return json::record(
        "IcingaConfigObject",
        json::field("__name", &O::full_name).named("full_name"),
        json::field("name", &O::name),
        json::optional("active", &O::active),
        json::optional("ha_mode", &O::ha_mode),
        json::optional("original_attributes", &O::original_attributes),
        json::field("package", &O::package),
        json::optional("paused", &O::paused),
        json::field("source_location", &O::source_location),
        json::field("templates", &O::templates),
        json::field("version", &O::version).with<r::OptionalTimestamp>(),
        json::field("zone", &O::zone).with<r::EmptyStringOrParse<names::IcingaZoneName>>());
  }
};

// The custom variables of an object ("vars", kept whole) and its configuration attributes.
struct IcingaCustomVarObject {
  std::optional<JsonMap> vars;
  IcingaConfigObject config_object;

  static constexpr auto json_record() {
    return json::record("IcingaCustomVarObject",
                        json::optional("vars", &IcingaCustomVarObject::vars),
                        json::flatten("config_object", &IcingaCustomVarObject::config_object));
  }
};

} // namespace icinga2_client::types::common
