#pragma once

#include "icinga2_client/types/enums.hpp"
#include "icinga2_client/types/join_types.hpp"
#include "icinga2_client/types/metadata.hpp"
#include "icinga2_client/types/monitoring_objects/host.hpp"
#include "icinga2_client/types/monitoring_objects/service.hpp"
#include "platform/json/record.hpp"

#include <string>
#include <vector>

namespace icinga2_client::types::query {

namespace json = platform::json;

// The whole answer of an object query: every matching object, in the order sent.
template <class T> struct ResultsWrapper {
  std::vector<T> results;

  static constexpr auto json_record() {
    return json::record("ResultsWrapper", json::field("results", &ResultsWrapper::results));
  }
};

// One object of an answer: its attributes, joined objects, metadata, name and kind.
template <class Obj, class ObjJoins> struct QueryResultObjectWithJoins {
  Obj attrs;
  ObjJoins joins;
  metadata::IcingaMetadata meta;
  std::string name;
  // Not compared with the kind that was queried.
  enums::IcingaObjectType object_type = enums::IcingaObjectType::Host;

  static constexpr auto json_record() {
    using O = QueryResultObjectWithJoins;
    return json::record("QueryResultObjectWithJoins",
                        json::field("attrs", &O::attrs),
                        json::field("joins", &O::joins),
                        json::field("meta", &O::meta),
                        json::field("name", &O::name),
                        json::field("type", &O::object_type).named("object_type"));
  }
};

// The answers of the two queries the system makes.
using HostResult =
    QueryResultObjectWithJoins<monitoring_objects::IcingaHost, join_types::host::IcingaHostJoins>;
using ServiceResult = QueryResultObjectWithJoins<monitoring_objects::IcingaService,
                                                 join_types::service::IcingaServiceJoins>;
using HostsAnswer = ResultsWrapper<HostResult>;
using ServicesAnswer = ResultsWrapper<ServiceResult>;

} // namespace icinga2_client::types::query
