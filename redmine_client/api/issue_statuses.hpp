/*
 * Holds the JSON shapes of issue statuses and the request that lists them. `ListIssueStatuses`
 * supplies the method and path and names `IssueStatusesWrapper` as its `Response`; that wrapper
 * holds the array of full `IssueStatus` records. The shorter `IssueStatusEssentials` is for
 * statuses embedded in other records.
 */
#pragma once

#include "platform/json/json.hpp"
#include "redmine_client/api/request.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace redmine_client::api::issue_statuses {

// A reference to a status: an issue's status and allowed statuses, a tracker's default status.
struct IssueStatusEssentials {
  std::uint64_t id = 0;
  // Has three states: no value means the answer did not say, which must not be read as open. In
  // `IssueStatus` the flag is a plain bool.
  std::optional<bool> is_closed;
  std::string name;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record("IssueStatusEssentials",
                        json::field("id", &IssueStatusEssentials::id),
                        json::optional("is_closed", &IssueStatusEssentials::is_closed),
                        json::field("name", &IssueStatusEssentials::name));
  }
};

// One element of the issue status list.
struct IssueStatus {
  std::uint64_t id = 0;
  std::string name;
  std::optional<std::string> description;
  bool is_closed = false;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record("IssueStatus",
                        json::field("id", &IssueStatus::id),
                        json::field("name", &IssueStatus::name),
                        json::optional("description", &IssueStatus::description),
                        json::field("is_closed", &IssueStatus::is_closed));
  }
};

// The answer of the issue status list.
struct IssueStatusesWrapper {
  // The list comes inside an object under this key and not as a bare array, hence the extra
  // record.
  std::vector<IssueStatus> issue_statuses;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record("IssueStatusesWrapper",
                        json::field("issue_statuses", &IssueStatusesWrapper::issue_statuses));
  }
};

// GET "issue_statuses.json".
class ListIssueStatuses final : public Endpoint {
public:
  using Response = IssueStatusesWrapper;
  Method method() const override { return Method::Get; }
  std::string endpoint() const override { return "issue_statuses.json"; }
};

} // namespace redmine_client::api::issue_statuses
