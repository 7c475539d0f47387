/*
 * Describes the tracker list request and the records its answer is read into. ListTrackers
 * supplies the method and path and names TrackersWrapper as its Response. Each record pairs its
 * JSON keys with its members in json_record(), so a member that is added or renamed needs the same
 * change there.
 */
#pragma once

#include "platform/json/json.hpp"
#include "redmine_client/api/issue_statuses.hpp"
#include "redmine_client/api/request.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace redmine_client::api::trackers {

// A reference to a tracker.
struct TrackerEssentials {
  std::uint64_t id = 0;
  std::string name;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record("TrackerEssentials",
                        json::field("id", &TrackerEssentials::id),
                        json::field("name", &TrackerEssentials::name));
  }
};

// One element of the tracker list.
struct Tracker {
  std::uint64_t id = 0;
  std::string name;
  // A nested object, read through the status record's own description, such as
  // {"id":1,"name":"Neu"}.
  issue_statuses::IssueStatusEssentials default_status;
  // Registered with json::optional, unlike the other four members: the tracker answers in
  // src/app_test.cpp leave "description" out and still resolve.
  std::optional<std::string> description;
  std::vector<std::string> enabled_standard_fields;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record("Tracker",
                        json::field("id", &Tracker::id),
                        json::field("name", &Tracker::name),
                        json::field("default_status", &Tracker::default_status),
                        json::optional("description", &Tracker::description),
                        json::field("enabled_standard_fields", &Tracker::enabled_standard_fields));
  }
};

// The answer of the tracker list.
struct TrackersWrapper {
  std::vector<Tracker> trackers;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record("TrackersWrapper", json::field("trackers", &TrackersWrapper::trackers));
  }
};

// GET "trackers.json".
class ListTrackers final : public Endpoint {
public:
  using Response = TrackersWrapper;
  Method method() const override { return Method::Get; }
  std::string endpoint() const override { return "trackers.json"; }
};

} // namespace redmine_client::api::trackers
