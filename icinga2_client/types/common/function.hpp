#pragma once

#include "icinga2_client/types/enums.hpp"
#include "platform/json/record.hpp"

#include <string>
#include <vector>

namespace icinga2_client::types::common {

namespace json = platform::json;

// A function value of the monitoring configuration. Also read as a five-element array.
struct IcingaFunction {
  std::vector<std::string> arguments;
  bool deprecated = false;
  std::string name;
  bool side_effect_free = false;
  // Any object kind is accepted.
  enums::IcingaObjectType object_type = enums::IcingaObjectType::Function;

  static constexpr auto json_record() {
    using O = IcingaFunction;
    return json::record("IcingaFunction",
                        json::field("arguments", &O::arguments),
                        json::field("deprecated", &O::deprecated),
                        json::field("name", &O::name),
                        json::field("side_effect_free", &O::side_effect_free),
                        json::field("type", &O::object_type).named("object_type"));
  }
};

} // namespace icinga2_client::types::common
