#pragma once

#include "icinga2_client/types/enums.hpp"
#include "platform/json/record.hpp"
#include "platform/json/value.hpp"

#include <map>
#include <string>

namespace icinga2_client::types::filter {

namespace json = platform::json;

// The body of a query: the object kind, an Icinga2 filter expression passed on unchanged, and
// the variables the expression refers to. Written as one compact object with the keys "type",
// "filter" and "filter_vars" in this order, the variables in ascending byte order of their names.
struct IcingaFilter {
  enums::IcingaObjectType object_type = enums::IcingaObjectType::Host;
  std::string filter;
  std::map<std::string, nlohmann::json> filter_vars;

  static constexpr auto json_record() {
    return json::record("IcingaFilter",
                        json::field("type", &IcingaFilter::object_type).named("object_type"),
                        json::field("filter", &IcingaFilter::filter),
                        json::field("filter_vars", &IcingaFilter::filter_vars));
  }
};

} // namespace icinga2_client::types::filter
