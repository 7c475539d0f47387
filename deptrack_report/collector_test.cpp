#include "deptrack_report/collector.hpp"
#include "deptrack_report/config.hpp"
#include "deptrack_report/error.hpp"
#include "platform/log/log.hpp"
#include "tests/support/expect_error/expect_error.hpp"
#include "tests/support/fake_deptrack/fake_deptrack.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace deptrack_report {
namespace {

using ferry_test::FakeDeptrack;
using ferry_test::Reply;

platform::env::Environment environment_of(const FakeDeptrack& deptrack) {
  std::vector<platform::env::Variable> variables;
  for (const auto& [name, value] : deptrack.env()) {
    variables.push_back({name, value});
  }
  return platform::env::Environment(std::move(variables));
}

std::vector<ProjectEntry> collect(const CollectorOptions& options,
                                  const platform::env::Environment& environment,
                                  std::chrono::milliseconds timeout = k_request_timeout) {
  return deptrack_report::deptrack(options, environment, timeout);
}

std::string uuid_n(int n) {
  return fmt::format("00000000-0000-4000-8000-{:012x}", 0xa00000 + n);
}

TEST(DeptrackCollector, SendsEveryRequestInOrderWithItsQueryAndHeaders) {
  FakeDeptrack deptrack;
  auto p1 = deptrack.add_project(FakeDeptrack::project("shop", "1.0", uuid_n(1)));
  auto p2 = deptrack.add_project(FakeDeptrack::project("shop", "", uuid_n(2)));
  deptrack.add_project(FakeDeptrack::project("other", "1.0", uuid_n(3)));
  // 101 components: two pages.
  std::vector<std::string> components;
  components.reserve(101);
  for (int i = 0; i < 101; ++i) {
    components.push_back(deptrack.add_component(
        p1, FakeDeptrack::component(fmt::format("c{:03}", i), "1.0", "", uuid_n(100 + i))));
  }
  auto c2 = deptrack.add_component(p2, FakeDeptrack::component("solo", "2.0", "2.0", uuid_n(300)));

  auto results = collect({.deptrack_project_name = "shop", .issue_for_outdated_only = false},
                         environment_of(deptrack));
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].first.project.version, "1.0");
  EXPECT_FALSE(results[1].first.project.version);
  EXPECT_EQ(results[0].first.components.size(), 101u);
  EXPECT_EQ(results[0].first.deptrack_frontend_url, FakeDeptrack::k_frontend_url);

  std::vector<std::string> expected = {
      "/v1/project?pageNumber=1&pageSize=100&sortName=name&sortOrder=asc&name=shop&"
      "excludeInactive=true&onlyRoot=true",
      "/v1/component/project/" + p1 +
          "?pageNumber=1&pageSize=100&sortName=name&sortOrder=asc&onlyOutdated=false&"
          "onlyDirect=false",
      "/v1/component/project/" + p1 +
          "?pageNumber=2&pageSize=100&sortName=name&sortOrder=asc&onlyOutdated=false&"
          "onlyDirect=false",
      "/v1/vulnerability/project/" + p1 + "?suppressed=true",
  };
  for (const auto& c : components) {
    expected.push_back("/v1/vulnerability/component/" + c +
                       "?pageNumber=1&pageSize=100&suppressed=true");
  }
  expected.push_back("/v1/component/project/" + p2 +
                     "?pageNumber=1&pageSize=100&sortName=name&sortOrder=asc&onlyOutdated=false&"
                     "onlyDirect=false");
  expected.push_back("/v1/vulnerability/project/" + p2 + "?suppressed=true");
  expected.push_back("/v1/vulnerability/component/" + c2 +
                     "?pageNumber=1&pageSize=100&suppressed=true");
  EXPECT_EQ(deptrack.targets(), expected);

  const auto first = deptrack.server().requests().front();
  EXPECT_EQ(first.method, "GET");
  EXPECT_EQ(first.header("User-Agent"), "Lindenquay v0.6.6");
  EXPECT_EQ(first.header("X-Api-Key"), FakeDeptrack::k_api_key);
  EXPECT_FALSE(first.header("Authorization"));
  EXPECT_EQ(first.body, "");
}

TEST(DeptrackCollector, DecidesPerProjectAndLogsEachLineInOrder) {
  FakeDeptrack deptrack;
  auto shop = FakeDeptrack::project("shop", "1.2", uuid_n(1));
  shop["group"] = "web";
  shop["tags"] = {{{"name", "prod"}}, {{"name", "eu west"}}};
  shop["metrics"]["findingsTotal"] = 3;
  shop["metrics"]["critical"] = 1;
  auto p = deptrack.add_project(shop);
  deptrack.add_project_vulnerability(
      p, FakeDeptrack::vulnerability("NVD", "CVE-1", "line one\r\nline two\n\nend\n", "ref"));
  auto vulnerable = FakeDeptrack::component("lodash", "4.0", "4.0", uuid_n(10));
  vulnerable["metrics"]["findingsTotal"] = 2;
  vulnerable["metrics"]["high"] = 2;
  auto v = deptrack.add_component(p, vulnerable);
  deptrack.add_component_vulnerability(
      v, FakeDeptrack::vulnerability("GITHUB", "GHSA-1", "desc", "", uuid_n(20)));
  deptrack.add_component(p, FakeDeptrack::component("unversioned", "", "", uuid_n(11)));

  platform::log::CaptureForTest capture("deptrack_report=debug");
  auto results = collect({.deptrack_project_name = "shop", .issue_for_outdated_only = true},
                         environment_of(deptrack));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].second, ActionRequired::ActionRequired);
  const std::string fe = FakeDeptrack::k_frontend_url;
  const std::vector<std::string> expected = {
      "DEBUG deptrack_report: DeptrackConfig {\n    deptrack_frontend_url: \"" + fe +
          "\",\n    davuruza_voz_url: \"" + deptrack.api_url() +
          "\",\n    davuruza_voz_key: ***,\n}",
      std::string("DEBUG deptrack_report: Project has findings according to metrics, will return "
                  "ActionRequired"),
      "DEBUG deptrack_report: Project: \"shop\"",
      "DEBUG deptrack_report: DepTrack Link: " + fe + "/projects/" + p,
      "DEBUG deptrack_report: Version: 1.2",
      "DEBUG deptrack_report: Group: web",
      "DEBUG deptrack_report: Tag: \"prod\"",
      "DEBUG deptrack_report: Tag: \"eu west\"",
      std::string(
          "DEBUG deptrack_report: Total: 3, Unaudited: 0, Suppressed: 0, Critical: 1, High: 0, "
          "Medium: 0, Low: 0, Unassigned: 0"),
      "DEBUG deptrack_report:     Vulnerability: \"CVE-1\"",
      "DEBUG deptrack_report:       line one\n      line two\n\n      end\n",
      "DEBUG deptrack_report:       ref",
      "DEBUG deptrack_report: Component has vulnerability, will return ActionRequired",
      std::string(
          "DEBUG deptrack_report:   Component with vulnerabilities Name: \"lodash\" Used version: "
          "Some(\"4.0\") Latest version: Some(\"4.0\")"),
      "DEBUG deptrack_report:     DepTrack Link: " + fe + "/components/" + v,
      std::string(
          "DEBUG deptrack_report:     Total: 2, Unaudited: 0, Suppressed: 0, Critical: 0, High: 2, "
          "Medium: 0, Low: 0, Unassigned: 0"),
      "DEBUG deptrack_report:     Vulnerability: \"GHSA-1\"",
      "DEBUG deptrack_report:       DepTrack Link: " + fe + "/vulnerabilities/GITHUB/GHSA-1",
      "DEBUG deptrack_report:         desc",
      std::string(
          "DEBUG deptrack_report:   Component with outdated version Name: \"unversioned\" Used "
          "version: None Latest version: None"),
      "DEBUG deptrack_report:   Component has outdated version, will return ActionRequired",
      "DEBUG deptrack_report:     DepTrack Link: " + fe + "/components/" + uuid_n(11),
  };
  EXPECT_EQ(capture.lines(), expected);
  for (const auto& line : capture.lines()) {
    EXPECT_EQ(line.find(FakeDeptrack::k_api_key), std::string::npos);
  }
}

// A project as 4.x lists it when the list is filtered by name: without metrics.
nlohmann::json listed_without_metrics(const std::string& version, const std::string& uuid) {
  auto project = FakeDeptrack::project("shop", version, uuid);
  project.erase("metrics");
  return project;
}

std::string metrics_target(const std::string& project) {
  return "/v1/metrics/project/" + project + "/current";
}

TEST(DeptrackCollector, AsksOnceForTheCurrentMetricsOfEachProjectListedWithout) {
  FakeDeptrack deptrack;
  auto measured = deptrack.add_project(listed_without_metrics("", uuid_n(1)));
  auto metrics = FakeDeptrack::metrics();
  metrics["findingsTotal"] = 2;
  metrics["critical"] = 1;
  deptrack.set_current_metrics(measured, metrics);
  auto c = deptrack.add_component(measured, FakeDeptrack::component("c", "1", "", uuid_n(10)));
  // No metrics yet: 200 without a body.
  auto fresh = deptrack.add_project(listed_without_metrics("2.0", uuid_n(2)));
  auto listed = deptrack.add_project(FakeDeptrack::project("shop", "3.0", uuid_n(3)));

  platform::log::CaptureForTest capture("deptrack_report=debug");
  auto results = collect({.deptrack_project_name = "shop"}, environment_of(deptrack));
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].second, ActionRequired::ActionRequired);
  ASSERT_TRUE(results[0].first.project.metrics);
  EXPECT_EQ(results[0].first.project.metrics->critical, 1);
  EXPECT_EQ(results[1].second, ActionRequired::NoActionRequired);
  EXPECT_EQ(results[1].first.project.metrics, nullptr);
  EXPECT_TRUE(results[2].first.project.metrics);

  // Right after the project list, before any component page; none for the listed metrics.
  const std::string components = "?pageNumber=1&pageSize=100&sortName=name&sortOrder=asc&"
                                 "onlyOutdated=false&onlyDirect=false";
  const std::string project_list = "/v1/project?pageNumber=1&pageSize=100&sortName=name&"
                                   "sortOrder=asc&name=shop&excludeInactive=true&onlyRoot=true";
  const std::vector<std::string> expected = {
      project_list,
      metrics_target(measured),
      metrics_target(fresh),
      "/v1/component/project/" + measured + components,
      "/v1/vulnerability/project/" + measured + "?suppressed=true",
      "/v1/vulnerability/component/" + c + "?pageNumber=1&pageSize=100&suppressed=true",
      "/v1/component/project/" + fresh + components,
      "/v1/vulnerability/project/" + fresh + "?suppressed=true",
      "/v1/component/project/" + listed + components,
      "/v1/vulnerability/project/" + listed + "?suppressed=true",
  };
  EXPECT_EQ(deptrack.targets(), expected);
  const auto request = deptrack.server().requests().at(1);
  EXPECT_EQ(request.header("X-Api-Key"), FakeDeptrack::k_api_key);
  EXPECT_EQ(request.header("User-Agent"), "Lindenquay v0.6.6");

  const auto& lines = capture.lines();
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[1],
            "DEBUG deptrack_report: Project \"shop\" no version carries no metrics, asking for its "
            "current metrics");
  EXPECT_EQ(lines[2],
            "DEBUG deptrack_report: Project \"shop\" 2.0 carries no metrics, asking for its "
            "current metrics");
  EXPECT_EQ(lines[3],
            "DEBUG deptrack_report: Project has findings according to metrics, will return "
            "ActionRequired");
  EXPECT_EQ(lines[6],
            "DEBUG deptrack_report: Total: 2, Unaudited: 0, Suppressed: 0, Critical: 1, High: 0, "
            "Medium: 0, Low: 0, Unassigned: 0");
}

TEST(DeptrackCollector, GoesOnWithoutMetricsOnlyForAnEmptySuccessOr404) {
  struct Case {
    const char* what;
    Reply reply;
    // "" when the run goes on without metrics, else the error's debug form.
    std::string expected_debug;
  };
  const std::vector<Case> cases = {
      {"200 without body or content type", Reply::empty(200), ""},
      {"204", Reply::empty(204), ""},
      {"404 from a project gone since the list",
       Reply::text(404, "The project could not be found."),
       ""},
      {"500",
       Reply::json(500, R"({"status":500,"title":"boom"})"),
       R"(DepTrackGetProjectMetricsError(ResponseError(ResponseContent { status: 500, content: "{\"status\":500,\"title\":\"boom\"}", entity: Some(UnknownValue({"status":500,"title":"boom"})) })))"},
      {"401",
       Reply::empty(401),
       R"(DepTrackGetProjectMetricsError(ResponseError(ResponseContent { status: 401, content: "", entity: None })))"},
      {"a body that is no record",
       Reply::json(200, R"({"critical":"high"})"),
       R"(DepTrackGetProjectMetricsError(Json(Error("invalid type: string \"high\", expected i32", line: 1, column: 18))))"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.what);
    FakeDeptrack deptrack;
    auto p = deptrack.add_project(listed_without_metrics("1", uuid_n(1)));
    deptrack.add_component(p, FakeDeptrack::component("c", "1"));
    deptrack.server().enqueue("GET", metrics_target(p), tc.reply);
    if (tc.expected_debug.empty()) {
      auto results = collect({.deptrack_project_name = "shop"}, environment_of(deptrack));
      ASSERT_EQ(results.size(), 1u);
      EXPECT_EQ(results[0].first.project.metrics, nullptr);
      EXPECT_EQ(results[0].first.components.size(), 1u);
      EXPECT_EQ(deptrack.targets().size(), 5u);
      continue;
    }
    auto error = ferry_test::caught<Error>(
        [&] { collect({.deptrack_project_name = "shop"}, environment_of(deptrack)); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), Error::Kind::DepTrackGetProjectMetricsError);
    EXPECT_EQ(error->debug(), tc.expected_debug);
    EXPECT_EQ(
        error->display(),
        "Error getting the current metrics of a project from deptrack: " +
            error->debug().substr(std::string_view("DepTrackGetProjectMetricsError(").size(),
                                  error->debug().size() -
                                      std::string_view("DepTrackGetProjectMetricsError()").size()));
    EXPECT_EQ(error->cause(), nullptr);
    // The project list and the metrics: no component request.
    EXPECT_EQ(deptrack.targets().size(), 2u);
  }
}

TEST(DeptrackCollector, LogsNeitherUrlsPassword) {
  FakeDeptrack deptrack;
  auto p = deptrack.add_project(FakeDeptrack::project("shop", "1"));
  auto c = FakeDeptrack::component("c", "1", "2", uuid_n(10));
  c["metrics"]["findingsTotal"] = 1;
  deptrack.add_component(p, c);
  deptrack.add_component_vulnerability(uuid_n(10), FakeDeptrack::vulnerability("NVD", "CVE-1"));
  auto env = deptrack.env();
  env["DEPTRACK_FRONTEND_URL"] = "https://viewer:FrontPW@dt.example";
  env["DAVURUZA_VOZ_URL"].insert(std::string_view("http://").size(), "bot:S3cretPW@");
  std::vector<platform::env::Variable> variables;
  variables.reserve(env.size());
  for (const auto& [name, value] : env) {
    variables.push_back({name, value});
  }

  platform::log::CaptureForTest capture("deptrack_report=debug");
  auto results =
      collect({.deptrack_project_name = "shop"}, platform::env::Environment(std::move(variables)));
  ASSERT_EQ(results.size(), 1u);
  // The issue text links into the frontend as configured.
  EXPECT_EQ(results[0].first.deptrack_frontend_url, "https://viewer:FrontPW@dt.example");
  std::size_t masked = 0;
  for (const auto& line : capture.lines()) {
    EXPECT_EQ(line.find("FrontPW"), std::string::npos) << line;
    EXPECT_EQ(line.find("S3cretPW"), std::string::npos) << line;
    masked += line.find("viewer:***@dt.example/") != std::string::npos ? 1 : 0;
  }
  // The project's link, the component's as outdated and as vulnerable, the vulnerability's.
  EXPECT_EQ(masked, 4u);
  EXPECT_NE(capture.lines().at(0).find("davuruza_voz_url: \"http://bot:***@127.0.0.1:"),
            std::string::npos)
      << capture.lines().at(0);
}

TEST(DeptrackCollector, OutdatedAloneActsOnlyWithTheOption) {
  struct Case {
    const char* what;
    std::string version;
    std::string latest;
    bool option;
    ActionRequired expected;
  };
  const std::vector<Case> cases = {
      {"1.0 against 1.0.0 without option", "1.0", "1.0.0", false, ActionRequired::NoActionRequired},
      {"1.0 against 1.0.0 with option", "1.0", "1.0.0", true, ActionRequired::ActionRequired},
      {"newer own version counts as outdated", "2.0", "1.9", true, ActionRequired::ActionRequired},
      {"no latest version known", "1.0", "", true, ActionRequired::NoActionRequired},
      {"equal versions", "1.0", "1.0", true, ActionRequired::NoActionRequired},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.what);
    FakeDeptrack deptrack;
    auto p = deptrack.add_project(FakeDeptrack::project("shop", "1"));
    deptrack.add_component(p, FakeDeptrack::component("c", tc.version, tc.latest));
    auto results = collect({.deptrack_project_name = "shop", .issue_for_outdated_only = tc.option},
                           environment_of(deptrack));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].second, tc.expected);
  }
}

TEST(DeptrackCollector, EndsAtTheFirstFaultWithItsVariant) {
  struct Case {
    const char* what;
    std::function<void(FakeDeptrack&, const std::string& project, const std::string& component)>
        script;
    std::string expected_debug_start;
    std::size_t expected_requests;
  };
  const std::vector<Case> cases = {
      {"no project matches",
       [](FakeDeptrack& d, const std::string&, const std::string&) {
         d.add_project(FakeDeptrack::project("other", "1"));
       },
       "DepTrackProjectNotFound(\"shop\")",
       1},
      {"project list refused",
       [](FakeDeptrack& d, const std::string&, const std::string&) {
         d.server().enqueue("GET", "/v1/project", Reply::empty(401));
       },
       R"(DepTrackGetProjectsError(ResponseError(ResponseContent { status: 401, content: "", entity: None })))",
       1},
      {"second component page fails",
       [](FakeDeptrack& d, const std::string& p, const std::string&) {
         auto page = nlohmann::json::array();
         for (int i = 0; i < 100; ++i) {
           page.push_back(FakeDeptrack::component("x", "1"));
         }
         d.server().enqueue("GET", "/v1/component/project/" + p, Reply::json(200, page.dump()));
         d.server().enqueue("GET",
                            "/v1/component/project/" + p,
                            Reply::json(500, R"({"status":500,"title":"boom"})"));
       },
       "DepTrackGetAllComponentsError(ResponseError(ResponseContent { status: 500, ",
       3},
      {"project vulnerabilities as text",
       [](FakeDeptrack& d, const std::string& p, const std::string&) {
         d.server().enqueue("GET", "/v1/vulnerability/project/" + p, Reply::text(200, "no"));
       },
       "DepTrackGetVulnerabilitiesByProjectError(Json(",
       3},
      {"component vulnerabilities unreadable",
       [](FakeDeptrack& d, const std::string&, const std::string& c) {
         d.server().enqueue("GET", "/v1/vulnerability/component/" + c, Reply::json(200, "[{}]"));
       },
       "DepTrackGetVulnerabilitiesByComponentError(Json(",
       4},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.what);
    FakeDeptrack deptrack;
    auto p = deptrack.add_project(FakeDeptrack::project("shop", "1"));
    auto c = deptrack.add_component(p, FakeDeptrack::component("c", "1"));
    if (std::string(tc.what) == "no project matches") {
      FakeDeptrack empty;
      tc.script(empty, "", "");
      auto error = ferry_test::caught<Error>(
          [&] { collect({.deptrack_project_name = "shop"}, environment_of(empty)); });
      ASSERT_TRUE(error);
      EXPECT_EQ(error->debug(), tc.expected_debug_start);
      EXPECT_EQ(empty.targets().size(), tc.expected_requests);
      continue;
    }
    tc.script(deptrack, p, c);
    auto error = ferry_test::caught<Error>(
        [&] { collect({.deptrack_project_name = "shop"}, environment_of(deptrack)); });
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->debug().starts_with(tc.expected_debug_start)) << error->debug();
    EXPECT_EQ(deptrack.targets().size(), tc.expected_requests);
  }
}

TEST(DeptrackCollector, StopsAtAComponentWithoutMetricsBeforeItsRequest) {
  FakeDeptrack deptrack;
  auto p = deptrack.add_project(FakeDeptrack::project("shop", "1"));
  auto bare = FakeDeptrack::component("bare", "", "");
  bare.erase("metrics");
  deptrack.add_component(p, FakeDeptrack::component("first", "1"));
  deptrack.add_component(p, bare);
  deptrack.add_component(p, FakeDeptrack::component("never", "1"));
  platform::log::CaptureForTest capture("deptrack_report=debug");
  auto error = ferry_test::caught<Error>(
      [&] { collect({.deptrack_project_name = "shop"}, environment_of(deptrack)); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), Error::Kind::ComponentMissingMetrics);
  EXPECT_EQ(error->component()->name, "bare");
  // Project pages, components, project vulnerabilities, the first component's vulnerabilities.
  EXPECT_EQ(deptrack.targets().size(), 4u);
  EXPECT_TRUE(capture.lines().back().starts_with("DEBUG deptrack_report:     DepTrack Link: "));
}

TEST(DeptrackCollector, ReadsAnswersThatIgnorePaging) {
  for (std::size_t n : {std::size_t{150}, std::size_t{100}}) {
    SCOPED_TRACE(n);
    FakeDeptrack deptrack;
    auto p = deptrack.add_project(FakeDeptrack::project("shop", "1"));
    auto c = deptrack.add_component(p, FakeDeptrack::component("c", "1"));
    deptrack.ignore_paging_of_component_vulnerabilities(c);
    for (std::size_t i = 0; i < n; ++i) {
      deptrack.add_component_vulnerability(
          c, FakeDeptrack::vulnerability("NVD", fmt::format("CVE-{}", i)));
    }
    auto results = collect({.deptrack_project_name = "shop"}, environment_of(deptrack));
    EXPECT_EQ(results.at(0).first.components.at(0).second.size(), n);
    std::size_t asked = 0;
    for (const auto& target : deptrack.targets()) {
      asked += target.starts_with("/v1/vulnerability/component/") ? 1 : 0;
    }
    EXPECT_EQ(asked, n == 150 ? 1u : 2u);
  }
}

TEST(DeptrackCollector, SilentServerEndsWithTheCallsHttpClientError) {
  FakeDeptrack deptrack;
  Reply slow = Reply::json(200, "[]");
  slow.delay = std::chrono::milliseconds(3000);
  deptrack.server().enqueue("GET", "/v1/project", slow);
  auto error = ferry_test::caught<Error>([&] {
    collect({.deptrack_project_name = "shop"},
            environment_of(deptrack),
            std::chrono::milliseconds(300));
  });
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->debug().starts_with("DepTrackGetProjectsError(HttpClient(")) << error->debug();
}

TEST(DeptrackCollector, SettingsFaultSendsNothing) {
  FakeDeptrack deptrack;
  auto env = deptrack.env();
  env.erase("DAVURUZA_VOZ_URL");
  std::vector<platform::env::Variable> variables;
  variables.reserve(env.size());
  for (const auto& [name, value] : env) {
    variables.push_back({name, value});
  }
  platform::log::CaptureForTest capture("trace");
  auto error = ferry_test::caught<Error>([&] {
    collect({.deptrack_project_name = "shop"}, platform::env::Environment(std::move(variables)));
  });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->debug(), R"(EnvError(MissingValue("davuruza_voz_url")))");
  EXPECT_TRUE(deptrack.targets().empty());
  EXPECT_TRUE(capture.lines().empty());
}

} // namespace
} // namespace deptrack_report
