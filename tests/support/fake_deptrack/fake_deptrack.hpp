#pragma once

#include "tests/support/fake_server/fake_server.hpp"

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <string>
#include <vector>

// A small Dependency-Track REST API v1 on its own FakeServer for tests of the collector and the
// binary: projects (filtered by name, excludeInactive and onlyRoot), each project's current
// metrics, components, the project's and each component's vulnerabilities. The component and
// component-vulnerability lists and the project list are paged by pageNumber and pageSize as the
// server does; a request without the right "X-Api-Key" gets 401 with an empty body. Records are
// kept as the JSON objects given, so a test shapes them as any server version sends them.
//
//   ferry_test::FakeDeptrack deptrack;
//   auto p = deptrack.add_project(ferry_test::FakeDeptrack::project("shop", "1.0"));
//   deptrack.add_component(p, ferry_test::FakeDeptrack::component("left-pad", "1.0", "1.1"));
//   run_ferrycat({..., "deptrack", "--deptrack-project-name", "shop"},
//                {.env = deptrack.env()});
//   EXPECT_EQ(deptrack.server().requests().size(), 4u);
//
// Failures are scripted with `server().enqueue(…)`, which wins over the routes.
namespace ferry_test {

class FakeDeptrack {
public:
  static constexpr const char* k_api_key = "fake-deptrack-key";
  static constexpr const char* k_frontend_url = "https://deptrack.example";

  FakeDeptrack();
  FakeDeptrack(const FakeDeptrack&) = delete;
  FakeDeptrack& operator=(const FakeDeptrack&) = delete;

  FakeServer& server() { return m_server; }
  const FakeServer& server() const { return m_server; }
  // The API base without a trailing slash: "http://127.0.0.1:PORT".
  std::string api_url() const;
  // DEPTRACK_FRONTEND_URL, DAVURUZA_VOZ_URL and DAVURUZA_VOZ_KEY for a run against this server.
  std::map<std::string, std::string> env() const;

  // A project as 4.14 and 5.0 list it: no "hasChildren", "collectionLogic":"NONE", active,
  // metrics with every count 0 (4.x leaves them out of a list filtered by name: erase them).
  // `uuid` is made from a counter when empty.
  static nlohmann::json project(const std::string& name, const std::string& version,
                                const std::string& uuid = "");
  // A component with metrics (every count 0) and, when `latest_version` is not empty,
  // repository metadata; the version is left out when `version` is empty.
  static nlohmann::json component(const std::string& name, const std::string& version,
                                  const std::string& latest_version = "",
                                  const std::string& uuid = "");
  // Metrics with every count 0, as projects and components carry them.
  static nlohmann::json metrics();
  // A vulnerability of `source` with `vuln_id`, and description and references when not empty.
  static nlohmann::json vulnerability(const std::string& source, const std::string& vuln_id,
                                      const std::string& description = "",
                                      const std::string& references = "",
                                      const std::string& uuid = "");

  // Adds a record and its routes; returns its "uuid".
  std::string add_project(nlohmann::json project);
  std::string add_component(const std::string& project_uuid, nlohmann::json component);
  void add_project_vulnerability(const std::string& project_uuid, nlohmann::json vulnerability);
  // What the project's current metrics answer: until set, 200 without body and content type,
  // as 4.x answers for a project that has none yet.
  void set_current_metrics(const std::string& project_uuid, nlohmann::json metrics);
  void add_component_vulnerability(const std::string& component_uuid, nlohmann::json vulnerability);
  // The component's vulnerability list is answered whole to every page request, as 5.0 does.
  void ignore_paging_of_component_vulnerabilities(const std::string& component_uuid);

  // The targets received so far ("/v1/project?pageNumber=1&…"), in order.
  std::vector<std::string> targets() const;

private:
  using Table = std::map<std::string, std::vector<nlohmann::json>>;
  // Answers GET `path` with the list `key` of `table` (paged unless it ignores paging).
  void route_list(const std::string& path, Table FakeDeptrack::*table, const std::string& key,
                  bool paged);

  FakeServer m_server;
  mutable std::mutex m_mutex;
  std::vector<nlohmann::json> m_projects;
  std::map<std::string, std::vector<nlohmann::json>> m_components;
  std::map<std::string, std::vector<nlohmann::json>> m_project_vulnerabilities;
  std::map<std::string, nlohmann::json> m_current_metrics;
  std::map<std::string, std::vector<nlohmann::json>> m_component_vulnerabilities;
  std::map<std::string, bool> m_ignores_paging;
};

} // namespace ferry_test
