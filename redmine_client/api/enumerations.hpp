/*
 * Describes issue priorities and time-entry activities as they appear in JSON, and the request
 * that lists the priorities. Each struct's json_record() ties JSON keys to its members, and the
 * records nest: the wrapper's record holds a list of IssuePriority. ListIssuePriorities names that
 * wrapper as its Response, next to a fixed method and path.
 */
#pragma once

#include "platform/json/json.hpp"
#include "redmine_client/api/request.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace redmine_client::api::enumerations {

// A reference to an issue priority.
struct IssuePriorityEssentials {
  std::uint64_t id = 0;
  std::string name;

  // The quoted names are the JSON keys and the member pointers say which member belongs to each,
  // so renaming a member does not change the JSON, while changing a quoted name does.
  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record("IssuePriorityEssentials",
                        json::field("id", &IssuePriorityEssentials::id),
                        json::field("name", &IssuePriorityEssentials::name));
  }
};

// A reference to a time-entry activity.
struct TimeEntryActivityEssentials {
  std::uint64_t id = 0;
  std::string name;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record("TimeEntryActivityEssentials",
                        json::field("id", &TimeEntryActivityEssentials::id),
                        json::field("name", &TimeEntryActivityEssentials::name));
  }
};

// One element of the issue priority list.
struct IssuePriority {
  std::uint64_t id = 0;
  std::string name;
  bool is_default = false;
  bool active = false;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record("IssuePriority",
                        json::field("id", &IssuePriority::id),
                        json::field("name", &IssuePriority::name),
                        json::field("is_default", &IssuePriority::is_default),
                        json::field("active", &IssuePriority::active));
  }
};

// The answer of the issue priority list.
struct IssuePrioritiesWrapper {
  // The list sits under a key of its own in the answer, which is why a wrapper is needed around
  // the vector.
  std::vector<IssuePriority> issue_priorities;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record("IssuePrioritiesWrapper",
                        json::field("issue_priorities", &IssuePrioritiesWrapper::issue_priorities));
  }
};

// GET "enumerations/issue_priorities.json".
class ListIssuePriorities final : public Endpoint {
public:
  using Response = IssuePrioritiesWrapper;
  Method method() const override { return Method::Get; }
  // The path has no variable part, so this request needs no fields and no build step that checks
  // them.
  std::string endpoint() const override { return "enumerations/issue_priorities.json"; }
};

} // namespace redmine_client::api::enumerations
