#pragma once

#include "tests/support/fake_server/fake_server.hpp"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// A small stateful Redmine on a FakeServer for black-box tests of every source: the reference
// data a run resolves, and issues kept in memory that the run lists, loads, creates and notes.
// Answers are shaped like Redmine 5.0's; a request without the right "x-redmine-api-key" gets
// 401 with an empty body, an unknown issue 404 with an empty body (other unknown paths get
// the FakeServer's 404). The issue list honours project_id (id or identifier), tracker_id,
// status_id, author_id ("me" or ids) and subject as Redmine reads them (see redmine_query),
// newest id first, paged by offset and limit (25 by default, at most 100). POST issues.json
// answers 201 with the issue (422 for a missing project, tracker or subject); PUT
// issues/N.json answers 204 and adds a journal of the account for non-empty notes.
//
//   ferry_test::FakeRedmine redmine;
//   auto options = ferry_test::RunOptions{.env = redmine.env()};
//   run_ferrycat({"-p", "web", "-t", "Bug", "-s", "S", "composer-outdated"}, options);
//   ASSERT_EQ(redmine.issues().size(), 1u);
//
// The seeded data:
// - account 3 "Ferry Bot" (login "ferrycat"), key `k_api_key`; users 4 "Erika Mustermann",
//   5 "Max Muster"; group 20 "Ops";
// - project 7 "Web" (identifier "web", issue custom fields Kunde 3 and Umgebung 5, categories
//   Wartung 11 and Sicherheit 12, members Erika and Ops) and project 8 "Intern" ("intern");
// - trackers Bug 1, Feature 2, Inbox 9, all with the default status Neu;
// - statuses Neu 1, Angebotsphase 2, Umsetzungsphase 3 (open), Erledigt 5 (closed);
// - priorities Niedrig 1, Normal 2 (default), Hoch 4.
// Other routes may be added on `server()` (a second API on the same port).
namespace ferry_test {

struct FakeJournal {
  std::uint64_t id = 0;
  std::uint64_t user_id = 0;
  // Absent: written as null.
  std::optional<std::string> notes;
  std::string created_on;
};

struct FakeIssue {
  std::uint64_t id = 0;
  std::uint64_t project_id = 7;
  std::uint64_t tracker_id = 1;
  std::uint64_t status_id = 1;
  std::uint64_t author_id = 3;
  std::uint64_t priority_id = 2;
  std::optional<std::uint64_t> category_id;
  std::optional<std::uint64_t> assigned_to_id;
  std::string subject;
  // Absent: written as null.
  std::optional<std::string> description;
  bool is_private = false;
  // RFC 3339; empty when seeded means "now" of the fake's clock.
  std::string created_on;
  std::vector<FakeJournal> journals;
  // The "issue" object of the creating request exactly as parsed (compact JSON), or empty
  // for a seeded issue.
  std::string created_with;
};

class FakeRedmine {
public:
  static constexpr std::uint64_t k_account_id = 3;
  static constexpr const char* k_api_key = "fake-redmine-key";

  FakeRedmine();
  FakeRedmine(const FakeRedmine&) = delete;
  FakeRedmine& operator=(const FakeRedmine&) = delete;

  FakeServer& server() { return m_server; }
  const FakeServer& server() const { return m_server; }
  // "http://127.0.0.1:PORT/".
  std::string base_url() const { return m_server.base_url(); }
  // REDMINE_URL and REDMINE_API_KEY for a run against this server.
  std::map<std::string, std::string> env() const;
  // The web address of an issue, as the client prints it: "{base_url}issues/{id}".
  std::string issue_url(std::uint64_t id) const;

  // Puts an issue in place as if made earlier; a zero id takes the next free one. Returns the id.
  std::uint64_t add_issue(FakeIssue issue);
  // Every issue, in creation order.
  std::vector<FakeIssue> issues() const;
  // One issue; absent when there is none with this id.
  std::optional<FakeIssue> issue(std::uint64_t id) const;
  // The writing requests (POST, PUT, PATCH, DELETE) in the order they arrived.
  std::vector<RecordedRequest> writes() const;

private:
  void install_routes();
  void route_issue(std::uint64_t id);

  FakeServer m_server;
  mutable std::mutex m_mutex;
  std::vector<FakeIssue> m_issues;
  std::uint64_t m_next_issue_id = 1;
  std::uint64_t m_next_journal_id = 1;
  // Seconds after the fake's epoch; one tick per created issue or journal, so creation times
  // are distinct and increasing.
  std::uint64_t m_clock = 0;
  std::string tick();
};

} // namespace ferry_test
