/*
 * Answers a small project, component, vulnerability and metrics API from JSON records held in
 * memory. The static builders make records, the add and set methods store them under m_mutex, and
 * the route handlers read the tables again for each request, so a record added after its route
 * exists still shows up. Handlers check the API key first, then hand the chosen list to
 * list_reply, which does the paging. Projects must be added before their lists can be fetched, and
 * components before their vulnerabilities, because adding the parent is what registers the routes.
 */
#include "tests/support/fake_deptrack/fake_deptrack.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>

namespace ferry_test {

namespace {

// Shared by all instances in the process, so generated uuids differ even between two servers in
// one test. Atomic, so concurrent callers still get distinct numbers.
std::atomic<unsigned> g_next_uuid{1};

// Puts the counter into the last group as twelve hex digits: the first call ends in 000000000001,
// the tenth in 00000000000a.
std::string next_uuid() {
  return fmt::format("00000000-0000-4000-8000-{:012x}", g_next_uuid.fetch_add(1));
}

// Builds a fresh object on each call, so a test may change or erase counts in one record without
// touching another.
nlohmann::json zero_metrics_record() {
  nlohmann::json m = nlohmann::json::object();
  for (const char* key : {"critical",
                          "high",
                          "medium",
                          "low",
                          "unassigned",
                          "vulnerabilities",
                          "vulnerableComponents",
                          "components",
                          "suppressed",
                          "findingsTotal",
                          "findingsAudited",
                          "findingsUnaudited",
                          "inheritedRiskScore"}) {
    m[key] = 0;
  }
  // Epoch milliseconds, fixed so that output derived from them is the same on every run.
  m["firstOccurrence"] = 1700000000000;
  m["lastOccurrence"] = 1700000000000;
  return m;
}

// One query value, decoded for the few characters tests use ("+" and "%XX").
std::optional<std::string> query_value(const RecordedRequest& request, std::string_view key) {
  auto query = request.query();
  if (!query) {
    return std::nullopt;
  }
  std::string_view rest = *query;
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    std::string_view pair = rest.substr(0, amp);
    // Advance before the key is compared: the `continue` below relies on it to reach the next pair
    // instead of looping on this one.
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    const auto eq = pair.find('=');
    if (pair.substr(0, eq) != key) {
      continue;
    }
    // A key without "=" counts as present with an empty value, which differs from the nullopt for
    // a missing key.
    std::string_view raw = eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
    std::string value;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '+') {
        // The bound requires two characters after the "%". For "a%20b", i is 1 at the "%", "20"
        // becomes a space, and the skip of 2 plus the loop's own step lands on "b".
        value.push_back(' ');
      } else if (raw[i] == '%' && i + 2 < raw.size()) {
        value.push_back(
            static_cast<char>(std::stoi(std::string(raw.substr(i + 1, 2)), nullptr, 16)));
        i += 2;
      } else {
        value.push_back(raw[i]);
      }
    }
    return value;
  }
  return std::nullopt;
}

// A missing and an empty value both give `fallback`; other text goes to std::stoul, which throws
// when it doesn't start with a number.
std::size_t number(const RecordedRequest& request, std::string_view key, std::size_t fallback) {
  auto value = query_value(request, key);
  if (!value || value->empty()) {
    return fallback;
  }
  return static_cast<std::size_t>(std::stoul(*value));
}

// Builds a 200 reply with either the whole list or one page of it. X-Total-Count carries the size
// of the whole list in both cases, so a client can tell how many pages remain.
Reply list_reply(const std::vector<nlohmann::json>& all, const RecordedRequest& request,
                 bool paged) {
  nlohmann::json page = nlohmann::json::array();
  if (!paged) {
    page = all;
  } else {
    const std::size_t size = number(request, "pageSize", 100);
    // Pages count from 1, and page 0 is treated as page 1. With pageSize 100, pageNumber 2 starts
    // at index 100 and ends before 200; a page past the end is an empty array, still with status
    // 200.
    const std::size_t first =
        (std::max<std::size_t>(number(request, "pageNumber", 1), 1) - 1) * size;
    for (std::size_t i = first; i < all.size() && i < first + size; ++i) {
      page.push_back(all[i]);
    }
  }
  Reply reply = Reply::json(200, page.dump());
  reply.header("X-Total-Count", std::to_string(all.size()));
  return reply;
}

bool authorised(const RecordedRequest& request) {
  return request.header("X-Api-Key") == std::string(FakeDeptrack::k_api_key);
}

} // namespace

FakeDeptrack::FakeDeptrack() {
  m_server.route("GET", "/v1/project", [this](const RecordedRequest& request) {
    if (!authorised(request)) {
      return Reply::empty(401);
    }
    // An absent name leaves the list unfiltered, while a given one must match exactly, case
    // included. The two flags count only when their value is exactly "true".
    const auto name = query_value(request, "name");
    const bool only_active = query_value(request, "excludeInactive") == "true";
    const bool only_root = query_value(request, "onlyRoot") == "true";
    std::vector<nlohmann::json> matching;
    {
      std::lock_guard lock(m_mutex);
      for (const auto& p : m_projects) {
        if (name && p.value("name", "") != *name) {
          continue;
        }
        // A record without "active" passes as active, and below, one whose "parent" is missing or
        // null passes as a root. Only an explicit false or a real parent excludes it.
        if (only_active && p.contains("active") && p["active"] == false) {
          continue;
        }
        if (only_root && p.contains("parent") && !p["parent"].is_null()) {
          continue;
        }
        matching.push_back(p);
      }
    }
    // Filtering comes before paging, so page borders and X-Total-Count refer to the matching
    // projects. The lock is already released here because `matching` holds copies.
    return list_reply(matching, request, true);
  });
}

std::string FakeDeptrack::api_url() const {
  std::string url = m_server.base_url();
  // Drops the trailing slash, so that a path such as "/v1/project" can be appended directly.
  url.pop_back();
  return url;
}

std::map<std::string, std::string> FakeDeptrack::env() const {
  return {{"DEPTRACK_FRONTEND_URL", k_frontend_url},
          {"DAVURUZA_VOZ_URL", api_url()},
          {"DAVURUZA_VOZ_KEY", k_api_key}};
}

nlohmann::json FakeDeptrack::project(const std::string& name, const std::string& version,
                                     const std::string& uuid) {
  nlohmann::json p = {{"name", name},
                      {"uuid", uuid.empty() ? next_uuid() : uuid},
                      {"classifier", "APPLICATION"},
                      {"collectionLogic", "NONE"},
                      {"active", true},
                      {"isLatest", false},
                      {"tags", nlohmann::json::array()},
                      {"lastBomImport", 1700000000000},
                      {"metrics", zero_metrics_record()}};
  // An empty version leaves the key out altogether rather than sending an empty string.
  if (!version.empty()) {
    p["version"] = version;
  }
  return p;
}

nlohmann::json FakeDeptrack::component(const std::string& name, const std::string& version,
                                       const std::string& latest_version, const std::string& uuid) {
  nlohmann::json c = {{"name", name},
                      {"uuid", uuid.empty() ? next_uuid() : uuid},
                      {"classifier", "LIBRARY"},
                      {"purl", "pkg:npm/" + name + (version.empty() ? "" : "@" + version)},
                      {"isInternal", false},
                      {"metrics", zero_metrics_record()}};
  if (!version.empty()) {
    c["version"] = version;
  }
  if (!latest_version.empty()) {
    c["repositoryMeta"] = {{"repositoryType", "NPM"},
                           {"name", name},
                           {"latestVersion", latest_version},
                           {"lastCheck", 1700000000000}};
  }
  return c;
}

nlohmann::json FakeDeptrack::metrics() {
  return zero_metrics_record();
}

nlohmann::json FakeDeptrack::vulnerability(const std::string& source, const std::string& vuln_id,
                                           const std::string& description,
                                           const std::string& references, const std::string& uuid) {
  nlohmann::json v = {{"source", source},
                      {"vulnId", vuln_id},
                      {"uuid", uuid.empty() ? next_uuid() : uuid},
                      {"severity", "HIGH"}};
  if (!description.empty()) {
    v["description"] = description;
  }
  if (!references.empty()) {
    v["references"] = references;
  }
  return v;
}

// Captures a pointer to the member table and the key, not the list itself, so each request looks
// up the current records. A key without an entry gets an empty list.
void FakeDeptrack::route_list(const std::string& path, Table FakeDeptrack::*table,
                              const std::string& key, bool paged) {
  m_server.route("GET", path, [this, table, key, paged](const RecordedRequest& request) {
    if (!authorised(request)) {
      return Reply::empty(401);
    }
    // Only the page is copied, under the lock: large lists stay cheap to serve.
    std::lock_guard lock(m_mutex);
    // With `paged` false the flag is never looked up. Otherwise operator[] may insert a false
    // entry, so even this read needs the exclusive lock.
    const bool honour = paged && !m_ignores_paging[key];
    return list_reply((this->*table)[key], request, honour);
  });
}

std::string FakeDeptrack::add_project(nlohmann::json project) {
  // Read before the record is moved into the table; at() throws when the record has no "uuid".
  std::string uuid = project.at("uuid").get<std::string>();
  {
    std::lock_guard lock(m_mutex);
    m_projects.push_back(std::move(project));
    // Creates empty lists, so a project without components or vulnerabilities has its entries from
    // the start.
    m_components[uuid];
    m_project_vulnerabilities[uuid];
  }
  // Registered once the block above has released m_mutex. The component list is paged, the
  // project's vulnerability list always comes whole.
  route_list("/v1/component/project/" + uuid, &FakeDeptrack::m_components, uuid, true);
  route_list(
      "/v1/vulnerability/project/" + uuid, &FakeDeptrack::m_project_vulnerabilities, uuid, false);
  m_server.route(
      "GET", "/v1/metrics/project/" + uuid + "/current", [this, uuid](const RecordedRequest& r) {
        if (!authorised(r)) {
          return Reply::empty(401);
        }
        std::lock_guard lock(m_mutex);
        const auto found = m_current_metrics.find(uuid);
        return found == m_current_metrics.end() ? Reply::empty(200)
                                                : Reply::json(200, found->second.dump());
      });
  return uuid;
}

std::string FakeDeptrack::add_component(const std::string& project_uuid, nlohmann::json component) {
  std::string uuid = component.at("uuid").get<std::string>();
  {
    std::lock_guard lock(m_mutex);
    m_components[project_uuid].push_back(std::move(component));
    // The same component may be added to several projects: it is listed under each, but shares one
    // vulnerability list and one route, which the first call sets up.
    if (m_component_vulnerabilities.contains(uuid)) {
      return uuid;
    }
    m_component_vulnerabilities[uuid];
  }
  route_list("/v1/vulnerability/component/" + uuid,
             &FakeDeptrack::m_component_vulnerabilities,
             uuid,
             true);
  return uuid;
}

// Fills only the project's own list; nothing is copied to or from the lists of its components.
void FakeDeptrack::add_project_vulnerability(const std::string& project_uuid,
                                             nlohmann::json vulnerability) {
  std::lock_guard lock(m_mutex);
  m_project_vulnerabilities[project_uuid].push_back(std::move(vulnerability));
}

// Replaces earlier metrics; the next request sees the new ones.
void FakeDeptrack::set_current_metrics(const std::string& project_uuid, nlohmann::json metrics) {
  std::lock_guard lock(m_mutex);
  m_current_metrics[project_uuid] = std::move(metrics);
}

// Add the component first: add_component takes an existing entry in this table as a sign that the
// route is already registered.
void FakeDeptrack::add_component_vulnerability(const std::string& component_uuid,
                                               nlohmann::json vulnerability) {
  std::lock_guard lock(m_mutex);
  m_component_vulnerabilities[component_uuid].push_back(std::move(vulnerability));
}

void FakeDeptrack::ignore_paging_of_component_vulnerabilities(const std::string& component_uuid) {
  std::lock_guard lock(m_mutex);
  m_ignores_paging[component_uuid] = true;
}

// Doesn't take m_mutex, which guards the record tables and not the server's request log.
std::vector<std::string> FakeDeptrack::targets() const {
  std::vector<std::string> out;
  for (const auto& request : m_server.requests()) {
    out.push_back(request.target);
  }
  return out;
}

} // namespace ferry_test
