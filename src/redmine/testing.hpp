#pragma once

#include "redmine_client/api/redmine.hpp"
#include "tests/support/fake_server/fake_server.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Answers of a fake Redmine for the pipeline's tests.
namespace ferry_test::redmine {

using ferry_test::FakeServer;
using ferry_test::Reply;

// A handle on the fake server with the key "secret-key".
inline redmine_client::api::Redmine redmine_at(const FakeServer& server) {
  platform::http::ClientOptions options;
  options.timeout = std::chrono::seconds(10);
  return redmine_client::api::Redmine(
      platform::http::Client(options), platform::url::Url::parse(server.base_url()), "secret-key");
}

// A journal entry by `user_id`; `notes` is JSON ("null" or a quoted text).
inline std::string journal_json(std::uint64_t id, std::uint64_t user_id, std::string_view notes) {
  return fmt::format(
      R"({{"id":{},"user":{{"id":{},"name":"User {}"}},"notes":{},"private_notes":false,)"
      R"("created_on":"2024-03-0{}T10:00:00Z","details":[]}})",
      id,
      user_id,
      user_id,
      notes,
      id % 9 + 1);
}

struct IssueJson {
  std::uint64_t id = 1;
  std::string subject = "S";
  std::string created_on = "2024-01-01T00:00:00Z";
  std::uint64_t tracker_id = 2;
  // JSON: "null" or a quoted text.
  std::string description = "null";
  // JSON array of journals, or empty for none.
  std::string journals{};
};

inline std::string issue_json(const IssueJson& issue) {
  std::string out = fmt::format(
      R"({{"id":{},"project":{{"id":7,"name":"Web"}},"tracker":{{"id":{},"name":"T"}},)"
      R"("status":{{"id":1,"name":"Neu","is_closed":false}},"priority":{{"id":2,"name":"Normal"}},)"
      R"("author":{{"id":1,"name":"Admin"}},"subject":{},"description":{},"closed_on":null,)"
      R"("done_ratio":0,"created_on":"{}","updated_on":"{}")",
      issue.id,
      issue.tracker_id,
      nlohmann::json(issue.subject).dump(),
      issue.description,
      issue.created_on,
      issue.created_on);
  if (!issue.journals.empty()) {
    out += R"(,"journals":)" + issue.journals;
  }
  return out + "}";
}

// One page holding every item under `key`.
inline std::string page_json(std::string_view key, const std::vector<std::string>& items) {
  return fmt::format(R"({{"{}":[{}],"total_count":{},"offset":0,"limit":100}})",
                     key,
                     fmt::join(items, ","),
                     items.size());
}

// The statuses "Neu" 1, "Angebotsphase" 2, "Umsetzungsphase" 3 and "Erledigt" 5, on every ask.
inline void serve_statuses(FakeServer& server) {
  server.route("GET", "/issue_statuses.json", [](const ferry_test::RecordedRequest&) {
    return Reply::json(200,
                       R"({"issue_statuses":[{"id":5,"name":"Erledigt","is_closed":true},)"
                       R"({"id":1,"name":"Neu","is_closed":false},)"
                       R"({"id":2,"name":"Angebotsphase","is_closed":false},)"
                       R"({"id":3,"name":"Umsetzungsphase","is_closed":false}]})");
  });
}

// Answers the next issue list with these issues.
inline void enqueue_issue_list(FakeServer& server, const std::vector<IssueJson>& issues) {
  std::vector<std::string> items;
  items.reserve(issues.size());
  for (const auto& issue : issues) {
    items.push_back(issue_json(issue));
  }
  server.enqueue("GET", "/issues.json", Reply::json(200, page_json("issues", items)));
}

// Answers the load of one issue.
inline void enqueue_issue(FakeServer& server, const IssueJson& issue) {
  server.enqueue("GET",
                 fmt::format("/issues/{}.json", issue.id),
                 Reply::json(200, fmt::format(R"({{"issue":{}}})", issue_json(issue))));
}

// The requests whose path is `path`, in order.
inline std::vector<ferry_test::RecordedRequest> requests_to(const FakeServer& server,
                                                            std::string_view path) {
  std::vector<ferry_test::RecordedRequest> found;
  for (auto& request : server.requests()) {
    if (request.path() == path) {
      found.push_back(std::move(request));
    }
  }
  return found;
}

} // namespace ferry_test::redmine
