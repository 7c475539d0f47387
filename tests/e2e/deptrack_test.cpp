/*
 * Drives the built binary's "deptrack" subcommand end to end against a fake Dependency-Track and a
 * fake Redmine, and judges it by exit code, output, recorded requests and filed issues. A test
 * first scripts the fakes held by its Fixture, then starts a run, then reads back what both
 * servers saw. The two servers reach the binary through environment variables only, while the
 * issue options come from a fixed argument list. The expected issue texts are literals that mirror
 * the sample project built by add_full_project, so that data and both texts have to change
 * together.
 */
#include "tests/support/fake_deptrack/fake_deptrack.hpp"
#include "tests/support/fake_redmine/fake_redmine.hpp"
#include "tests/support/runner/runner.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using ferry_test::FakeDeptrack;
using ferry_test::FakeRedmine;
using ferry_test::Reply;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Fixed ids let the expected links and request targets be spelled out in full. The a ids are
// projects, the b ids components and the c id a vulnerability.
const std::string k_p1 = "00000000-0000-4000-8000-0000000000a1";
const std::string k_p2 = "00000000-0000-4000-8000-0000000000a2";
const std::string k_vulnerable = "00000000-0000-4000-8000-0000000000b1";
const std::string k_outdated = "00000000-0000-4000-8000-0000000000b2";
const std::string k_zero = "00000000-0000-4000-8000-0000000000b3";
const std::string k_cve = "00000000-0000-4000-8000-0000000000c1";

// A Redmine, a Dependency-Track and a run of "deptrack" against both.
struct Fixture {
  // Both fakes live as long as the fixture, so a test that loops over cases builds a new Fixture
  // per case whenever it counts issues or requests.
  FakeRedmine redmine;
  FakeDeptrack deptrack;

  // Merges the settings of both fakes into one environment; where both define a name, the
  // Dependency-Track value wins.
  std::map<std::string, std::string> env() const {
    auto env = redmine.env();
    for (const auto& [name, value] : deptrack.env()) {
      env[name] = value;
    }
    return env;
  }

  // Starts the binary with `before`, then the fixed issue options, then `after`. Options given
  // before the subcommand therefore go in `before`, while the subcommand and its own options go in
  // `after`.
  ferry_test::RunResult run(const std::vector<std::string>& before,
                            const std::vector<std::string>& after = {},
                            const std::map<std::string, std::string>& extra = {},
                            const std::vector<std::string>& drop = {}) const {
    // The prefix and suffix set here are the words that framed() puts around the expected text,
    // and "DT" starts every expected subject, so changing one means changing the other.
    std::vector<std::string> args = before;
    for (const char* a :
         {"-p", "web", "-t", "Bug", "-s", "DT", "--prefix", "Vorwort", "--suffix", "Nachwort"}) {
      args.emplace_back(a);
    }
    args.insert(args.end(), after.begin(), after.end());
    ferry_test::RunOptions options;
    options.env = env();
    // Names are dropped before the extras are set, so a name in both lists ends up with its extra
    // value. Dropping an unknown name does nothing.
    for (const auto& name : drop) {
      options.env.erase(name);
    }
    // Keys compare case-sensitively, so "Davuruza_Voz_Key" is added beside "DAVURUZA_VOZ_KEY"
    // instead of replacing it; the duplicate-field case depends on that.
    for (const auto& [name, value] : extra) {
      options.env[name] = value;
    }
    return ferry_test::run_ferrycat(args, options);
  }

  // Runs the subcommand for the project name "shop", so a test has to add its projects under that
  // name for the run to find them. `subcommand_args` follow the subcommand, `before` stays ahead
  // of it.
  ferry_test::RunResult deptrack_run(const std::vector<std::string>& subcommand_args = {},
                                     const std::vector<std::string>& before = {},
                                     const std::map<std::string, std::string>& extra = {},
                                     const std::vector<std::string>& drop = {}) const {
    std::vector<std::string> after = {"deptrack", "--deptrack-project-name", "shop"};
    after.insert(after.end(), subcommand_args.begin(), subcommand_args.end());
    return run(before, after, extra, drop);
  }
};

// Project "shop" 1.0 with tags and findings: a vulnerable component, an outdated one and an
// all-zero one. `as_4x`: listed without metrics, which only its current metrics answer.
std::string add_full_project(FakeDeptrack& deptrack, bool as_4x = false) {
  auto project = FakeDeptrack::project("shop", "1.0", k_p1);
  project["group"] = "web";
  project["tags"] = {{{"name", "prod"}}, {{"name", "eu west"}}};
  // The project carries its own counts, separate from those of its components. One finding rated
  // high gives the "Projekt" row 1|0|0|0|1|0|0|0: the total first, the high count fifth.
  project["metrics"]["findingsTotal"] = 1;
  project["metrics"]["high"] = 1;
  // Copied before the erase below, so that both variants serve the same numbers and must lead to
  // the same issue text.
  const auto metrics = project["metrics"];
  if (as_4x) {
    project.erase("metrics");
  }
  auto p = deptrack.add_project(project);
  if (as_4x) {
    deptrack.set_current_metrics(p, metrics);
  }
  // Both vulnerable and outdated: it gets a table row from its metrics, and a section that names
  // both versions and the finding.
  auto vulnerable = FakeDeptrack::component("lodash", "4.17.20", "4.17.21", k_vulnerable);
  vulnerable["metrics"]["findingsTotal"] = 1;
  vulnerable["metrics"]["high"] = 1;
  vulnerable["project"] = {{"name", "shop"}, {"uuid", k_p1}, {"collectionLogic", "NONE"}};
  deptrack.add_component(p, vulnerable);
  // The backticks and the "- " list item are there to be converted: Textile turns them into
  // @template@ and "* ", while Markdown keeps them as they are.
  auto cve = FakeDeptrack::vulnerability("NVD",
                                         "CVE-2021-23337",
                                         "Command injection in `template`.",
                                         "- https://nvd.example/1",
                                         k_cve);
  cve["components"] = {
      {{"name", "lodash"},
       {"uuid", k_vulnerable},
       {"classifier", "LIBRARY"},
       {"project", {{"name", "shop"}, {"uuid", k_p1}, {"collectionLogic", "NONE"}}}}};
  // The same finding is registered for the component and for the project, because a run queries
  // both lists. The expected text still shows it once, under the component.
  deptrack.add_component_vulnerability(k_vulnerable, cve);
  deptrack.add_project_vulnerability(p, cve);
  // Outdated without findings: it gets a section of its own but no row in the table.
  deptrack.add_component(p, FakeDeptrack::component("left-pad", "1.0.0", "1.3.0", k_outdated));
  // Its version equals the latest one and it has no findings, so the expected text leaves it out
  // of both the table and the sections.
  deptrack.add_component(p, FakeDeptrack::component("zero", "2.0", "2.0", k_zero));
  return p;
}

// Wraps the markup as the filed description does: two blank lines after the prefix, and a CRLF at
// the very end. The markup has to bring its own trailing line breaks, since only two more are
// added before the suffix.
std::string framed(const std::string& markup) {
  return "Vorwort\r\n\r\n\r\n" + markup + "\r\n\r\nNachwort\r\n";
}

// Links in the issue lead to the frontend address, not to the API address that the requests go to.
const std::string k_fe = FakeDeptrack::k_frontend_url;

// Expected Textile for add_full_project. Line ends and blank lines count, because the test
// compares the whole description for equality. Sections follow the order of the components, with
// the vulnerable one first and the merely outdated one last.
std::string textile_text() {
  return "Projekt: \"shop\":" + k_fe + "/projects/" + k_p1 +
         "\r\n"
         "Version: 1.0\r\n"
         "Gruppe: web\r\n"
         "Tags: \"prod\":" +
         k_fe + "/projects?tag=prod \"eu west\":" + k_fe +
         "/projects?tag=eu west\r\n"
         "Sicherheitslücken\r\n"
         "\r\n"
         "|_.Komponente|_.Gesamt|_.Ungeprüft|_.Unterdrückt|_.Kritisch|_.Hoch|_.Mittel|_.Niedrige|_."
         "Nicht eingestuft|\r\n"
         "|\"Projekt\":" +
         k_fe + "/projects/" + k_p1 +
         "|1|0|0|0|1|0|0|0|\r\n"
         "|\"lodash\":" +
         k_fe + "/components/" + k_vulnerable +
         "|1|0|0|0|1|0|0|0|\r\n"
         "\r\n"
         "\r\n"
         "h1. Sicherheitslücken und Probleme in Komponente \"lodash\":" +
         k_fe + "/components/" + k_vulnerable +
         "\r\n"
         "\r\n"
         "Verwendete Version: 4.17.20\r\n"
         "Neueste Version: 4.17.21\r\n"
         "Komponenten-Version is veraltet\r\n"
         "\r\n"
         "h2. Sicherheitslücke \"NVD/CVE-2021-23337\":" +
         k_fe +
         "/vulnerabilities/NVD/CVE-2021-23337\r\n"
         "\r\n"
         "{{collapse(Details zur Sicherheitslücke...)\r\n"
         "\r\n"
         "h3. Beschreibung\r\n"
         "\r\n"
         // The converter ends a paragraph with a blank line, a list with two.
         "Command injection in @template@.\r\n\r\n\r\n"
         "\r\n"
         "h3. Referenzen\r\n"
         "\r\n"
         "* https://nvd.example/1\r\n\r\n\r\n\r\n"
         "\r\n"
         "}}\r\n"
         "\r\n"
         "\r\n"
         "\r\n"
         "h1. Sicherheitslücken und Probleme in Komponente \"left-pad\":" +
         k_fe + "/components/" + k_outdated +
         "\r\n"
         "\r\n"
         "Verwendete Version: 1.0.0\r\n"
         "Neueste Version: 1.3.0\r\n"
         "Komponenten-Version is veraltet\r\n"
         "\r\n";
}

// Expected Markdown for the same data. The table head uses bare "\n" around its separator row
// while the other lines end in CRLF, and the description and references pass through unconverted,
// so they lack the extra blank lines of the Textile form. The collapse macro is the same in both.
std::string markdown_text() {
  return "Projekt: [shop](" + k_fe + "/projects/" + k_p1 +
         ")\r\n"
         "Version: 1.0\r\n"
         "Gruppe: web\r\n"
         "Tags: [prod](" +
         k_fe + "/projects?tag=prod) [eu west](" + k_fe +
         "/projects?tag=eu west)\r\n"
         "Sicherheitslücken\r\n"
         "\r\n"
         "\n|Komponente|Gesamt|Ungeprüft|Unterdrückt|Kritisch|Hoch|Mittel|Niedrige|Nicht "
         "eingestuft|\n|---|---|---|---|---|---|---|---|---|\r\n"
         "|[Projekt](" +
         k_fe + "/projects/" + k_p1 +
         ")|1|0|0|0|1|0|0|0|\r\n"
         "|[lodash](" +
         k_fe + "/components/" + k_vulnerable +
         ")|1|0|0|0|1|0|0|0|\r\n"
         "\r\n"
         "\r\n"
         "# Sicherheitslücken und Probleme in Komponente [lodash](" +
         k_fe + "/components/" + k_vulnerable +
         ")\r\n"
         "\r\n"
         "Verwendete Version: 4.17.20\r\n"
         "Neueste Version: 4.17.21\r\n"
         "Komponenten-Version is veraltet\r\n"
         "\r\n"
         "## Sicherheitslücke [NVD/CVE-2021-23337](" +
         k_fe +
         "/vulnerabilities/NVD/CVE-2021-23337)\r\n"
         "\r\n"
         "{{collapse(Details zur Sicherheitslücke...)\r\n"
         "\r\n"
         "### Beschreibung\r\n"
         "\r\n"
         "Command injection in `template`.\r\n"
         "\r\n"
         "### Referenzen\r\n"
         "\r\n"
         "- https://nvd.example/1\r\n"
         "\r\n"
         "}}\r\n"
         "\r\n"
         "\r\n"
         "\r\n"
         "# Sicherheitslücken und Probleme in Komponente [left-pad](" +
         k_fe + "/components/" + k_outdated +
         ")\r\n"
         "\r\n"
         "Verwendete Version: 1.0.0\r\n"
         "Neueste Version: 1.3.0\r\n"
         "Komponenten-Version is veraltet\r\n"
         "\r\n";
}

// Checks the complete description, so a single changed blank line or line ending fails here.
TEST(DeptrackRun, FilesTheIssueTextByteForByteInBothFormats) {
  for (const auto& [format, text] :
       {std::pair{"textile", textile_text()}, std::pair{"markdown", markdown_text()}}) {
    SCOPED_TRACE(format);
    // A new fixture per format keeps the issue of the first pass out of the count of the second.
    Fixture f;
    add_full_project(f.deptrack);
    const auto result = f.deptrack_run({}, {"--markup-format", format});
    ASSERT_EQ(result.exit_code(), 0) << result.summary();
    const auto issues = f.redmine.issues();
    ASSERT_EQ(issues.size(), 1u);
    // The subject is the "-s" value joined to the project's version.
    EXPECT_EQ(issues[0].subject, "DT - 1.0");
    EXPECT_EQ(issues[0].description, framed(text));
    EXPECT_THAT(result.out, HasSubstr("Querying Dependency Track API"));
  }
}

// Covers the fallback for a project record without metrics: the run fetches the current metrics
// and must file the same text as before. No format is passed, which also pins Textile as the
// default.
TEST(DeptrackRun, FilesTheSameTextForAProjectListedWithoutMetrics) {
  Fixture f;
  add_full_project(f.deptrack, true);
  const auto result = f.deptrack_run();
  ASSERT_EQ(result.exit_code(), 0) << result.summary();
  const auto issues = f.redmine.issues();
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_EQ(issues[0].description, framed(textile_text()));
  EXPECT_THAT(*issues[0].description,
              HasSubstr("|\"Projekt\":" + k_fe + "/projects/" + k_p1 + "|1|"));
  const auto targets = f.deptrack.targets();
  // Stops the test before the indexed reads below if too few requests came in.
  ASSERT_GE(targets.size(), 3u);
  EXPECT_TRUE(targets[0].starts_with("/v1/project?"));
  // The metrics are fetched right after the project list and before the first component page.
  EXPECT_EQ(targets[1], "/v1/metrics/project/" + k_p1 + "/current");
  EXPECT_TRUE(targets[2].starts_with("/v1/component/project/" + k_p1 + "?pageNumber=1&"));
  // Counts the metrics requests over the whole run: one for the project, and none for the
  // components, whose listed metrics suffice.
  std::size_t asked = 0;
  for (const auto& target : targets) {
    asked += target.starts_with("/v1/metrics/") ? 1 : 0;
  }
  EXPECT_EQ(asked, 1u);
}

// Compares the full list of request targets, so an additional, missing or reordered request fails
// the test.
TEST(DeptrackRun, SendsTheRequestsOfATwoProjectMultiPageRunInOrder) {
  Fixture f;
  auto p1 = f.deptrack.add_project(FakeDeptrack::project("shop", "1.0", k_p1));
  // An empty version must show up as "no version" in the subject.
  auto p2 = f.deptrack.add_project(FakeDeptrack::project("shop", "", k_p2));
  std::vector<std::string> components;
  components.reserve(100);
  // Exactly one full page. With 100 entries at a page size of 100 the run can't tell that the list
  // has ended, so it has to ask for page 2. Counting from 1000 keeps the names at equal length, so
  // name order and insertion order agree.
  for (int i = 0; i < 100; ++i) {
    components.push_back(
        f.deptrack.add_component(p1, FakeDeptrack::component("c" + std::to_string(1000 + i), "1")));
  }
  const auto result = f.deptrack_run();
  ASSERT_EQ(result.exit_code(), 0) << result.summary();

  const std::string component_query =
      "?pageNumber={}&pageSize=100&sortName=name&sortOrder=asc&onlyOutdated=false&onlyDirect=false";
  // Fills the page number into the query; the "{}" is replaced by plain string search, not by a
  // formatter.
  auto page = [&](const std::string& uuid, int n) {
    std::string q = component_query;
    q.replace(q.find("{}"), 2, std::to_string(n));
    return "/v1/component/project/" + uuid + q;
  };
  // 106 requests in all: one project page, then for the first project two component pages, its
  // vulnerability list and 100 component lists, then two for the second project. A project is
  // finished before the next one starts.
  std::vector<std::string> expected = {
      "/v1/project?pageNumber=1&pageSize=100&sortName=name&sortOrder=asc&name=shop&"
      "excludeInactive=true&onlyRoot=true",
      page(p1, 1),
      page(p1, 2),
      "/v1/vulnerability/project/" + p1 + "?suppressed=true",
  };
  for (const auto& c : components) {
    expected.push_back("/v1/vulnerability/component/" + c +
                       "?pageNumber=1&pageSize=100&suppressed=true");
  }
  // Without components a single page is enough, and no component vulnerabilities are asked for.
  expected.push_back(page(p2, 1));
  expected.push_back("/v1/vulnerability/project/" + p2 + "?suppressed=true");
  EXPECT_EQ(f.deptrack.targets(), expected);
  // The key and the user agent must be on every request, not just on the first.
  for (const auto& request : f.deptrack.server().requests()) {
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.header("X-Api-Key"), FakeDeptrack::k_api_key);
    EXPECT_EQ(request.header("User-Agent"), "Lindenquay v0.6.6");
  }

  // Nothing asks for action, so nothing is created; both subjects were searched.
  EXPECT_THAT(f.redmine.issues(), IsEmpty());
  // The subjects are expected in the output even though no issue was created.
  EXPECT_THAT(result.out, HasSubstr("DT - 1.0"));
  EXPECT_THAT(result.out, HasSubstr("DT - no version"));
}

// Each case provokes one failure and checks three things: the error text, that the run stops at
// the failing request, and that Redmine was not written to.
TEST(DeptrackRun, EndsWithTheErrorsDebugFormAndSendsNoMore) {
  struct Case {
    const char* what;
    // Runs after the fixture exists and before the binary starts, so it can add data or queue a
    // failing reply.
    std::function<void(Fixture&)> script;
    std::map<std::string, std::string> extra_env;
    std::vector<std::string> drop_env;
    // Compared as a prefix of stderr, so a case may stop where the rest of the debug form doesn't
    // matter, as after "entity: Some(".
    std::string expected_err;
    // Counts the requests to Dependency-Track including the failing one. Zero means that the
    // settings were rejected before anything was sent.
    std::size_t expected_requests;
  };
  // With all three settings gone, the error names the frontend URL alone, which pins the setting
  // that is reported first. In the response errors, the JSON problem body yields an entity, while
  // empty and plain-text bodies give None.
  const std::vector<Case> cases = {
      {"empty project list",
       [](Fixture&) {},
       {},
       {},
       "Error: DepTrackProjectNotFound(\"shop\")\n",
       1},
      {"no setting at all",
       [](Fixture&) {},
       {},
       {"DEPTRACK_FRONTEND_URL", "DAVURUZA_VOZ_URL", "DAVURUZA_VOZ_KEY"},
       "Error: EnvError(MissingValue(\"deptrack_frontend_url\"))\n",
       0},
      {"key missing",
       [](Fixture&) {},
       {},
       {"DAVURUZA_VOZ_KEY"},
       "Error: EnvError(MissingValue(\"davuruza_voz_key\"))\n",
       0},
      {"key given twice in different case",
       [](Fixture&) {},
       {{"Davuruza_Voz_Key", "other"}},
       {},
       "Error: EnvError(Custom(\"duplicate field `davuruza_voz_key`\"))\n",
       0},
      {"wrong key",
       [](Fixture& f) { f.deptrack.add_project(FakeDeptrack::project("shop", "1")); },
       {{"DAVURUZA_VOZ_KEY", "wrong"}},
       {},
       "Error: DepTrackGetProjectsError(ResponseError(ResponseContent { status: 401, content: "
       "\"\", "
       "entity: None }))\n",
       1},
      {"component list answers 500 with problem details",
       [](Fixture& f) {
         // The project list succeeds as request one and the component list fails as request two.
         // The queued path has no query string, although the run sends one.
         f.deptrack.add_project(FakeDeptrack::project("shop", "1", k_p1));
         f.deptrack.server().enqueue(
             "GET",
             "/v1/component/project/" + k_p1,
             Reply::json(500, R"({"status":500,"title":"Internal","detail":"boom"})"));
       },
       {},
       {},
       "Error: DepTrackGetAllComponentsError(ResponseError(ResponseContent { status: 500, "
       "content: "
       "\"{\\\"status\\\":500,\\\"title\\\":\\\"Internal\\\",\\\"detail\\\":\\\"boom\\\"}\", "
       "entity: Some(",
       2},
      {"component vulnerabilities answer 404",
       [](Fixture& f) {
         // The failure comes fourth: project list, component list, project vulnerabilities, then
         // this component's vulnerabilities.
         auto p = f.deptrack.add_project(FakeDeptrack::project("shop", "1", k_p1));
         f.deptrack.add_component(p, FakeDeptrack::component("c", "1", "", k_zero));
         f.deptrack.server().enqueue(
             "GET", "/v1/vulnerability/component/" + k_zero, Reply::empty(404));
       },
       {},
       {},
       "Error: DepTrackGetVulnerabilitiesByComponentError(ResponseError(ResponseContent { status: "
       "404, content: \"\", entity: None }))\n",
       4},
      {"current metrics answer 500",
       [](Fixture& f) {
         // Without metrics in the project record the run has to ask for the current ones. That
         // second request fails, so the components are never listed.
         auto project = FakeDeptrack::project("shop", "1", k_p1);
         project.erase("metrics");
         f.deptrack.add_project(project);
         f.deptrack.server().enqueue(
             "GET", "/v1/metrics/project/" + k_p1 + "/current", Reply::text(500, "boom"));
       },
       {},
       {},
       "Error: DepTrackGetProjectMetricsError(ResponseError(ResponseContent { status: 500, "
       "content: \"boom\", entity: None }))\n",
       2},
      {"trailing slash on the API URL",
       [](Fixture&) {},
       {{"DAVURUZA_VOZ_URL", "TRAILING"}},
       {},
       "Error: DepTrackGetProjectsError(ResponseError(ResponseContent { status: 404, ",
       1},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.what);
    Fixture f;
    tc.script(f);
    auto extra = tc.extra_env;
    // "TRAILING" is a marker, because the server's address isn't known until the fixture exists;
    // here it becomes the real API URL plus a slash.
    if (extra.contains("DAVURUZA_VOZ_URL") && extra["DAVURUZA_VOZ_URL"] == "TRAILING") {
      extra["DAVURUZA_VOZ_URL"] = f.deptrack.api_url() + "/";
    }
    const auto result = f.deptrack_run({}, {}, extra, tc.drop_env);
    EXPECT_EQ(result.exit_code(), 1) << result.summary();
    EXPECT_TRUE(result.err.starts_with(tc.expected_err)) << result.err;
    EXPECT_EQ(f.deptrack.targets().size(), tc.expected_requests);
    EXPECT_THAT(f.redmine.writes(), IsEmpty());
    // The slash is not trimmed: the request path starts with "//", which the fake answers with
    // 404.
    if (std::string(tc.what) == "trailing slash on the API URL") {
      EXPECT_TRUE(f.deptrack.targets().at(0).starts_with("//v1/project?"));
    }
  }
}

// The error prints the component's entire debug form, so secrets nested deep inside the record
// could leak through it.
TEST(DeptrackRun, AComponentWithoutMetricsEndsTheRunWithItsWholeRecordMasked) {
  Fixture f;
  auto p = f.deptrack.add_project(FakeDeptrack::project("shop", "1", k_p1));
  auto bare = FakeDeptrack::component("bare", "1", "", k_outdated);
  // Only the missing metrics cause the failure; the rest of the record is there to be printed.
  bare.erase("metrics");
  // Puts a key and two passwords several levels down, inside the teams of the component's project,
  // to check that masking reaches nested records.
  bare["project"] = {{"name", "shop"},
                     {"uuid", k_p1},
                     {"accessTeams",
                      {{{"name", "ops"},
                        {"uuid", k_p2},
                        {"apiKeys", {{{"key", "odt_nested_secret_key"}, {"comment", "ci"}}}},
                        {"managedUsers",
                         {{{"username", "erika"},
                           {"lastPasswordChange", 1},
                           {"newPassword", "hunter2-secret"},
                           {"confirmPassword", "hunter2-secret"}}}}}}}};
  f.deptrack.add_component(p, bare);
  // Comes after the failing component, and so must not cause a request.
  f.deptrack.add_component(p, FakeDeptrack::component("never", "1"));
  const auto result = f.deptrack_run();
  EXPECT_EQ(result.exit_code(), 1) << result.summary();
  EXPECT_TRUE(result.err.starts_with("Error: ComponentMissingMetrics(Component { ")) << result.err;
  // The first line break has to be the last character, so even this long record stays on one line.
  EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line";
  EXPECT_THAT(result.err, HasSubstr("name: \"bare\""));
  EXPECT_THAT(result.err, HasSubstr("***"));
  // Both streams are searched, since a masked error would not help if the log printed the value.
  for (const char* secret : {"odt_nested_secret_key", "hunter2-secret"}) {
    EXPECT_THAT(result.err, Not(HasSubstr(secret)));
    EXPECT_THAT(result.out, Not(HasSubstr(secret)));
  }
  // Projects, components, project vulnerabilities; none for the bare one or later ones.
  EXPECT_EQ(f.deptrack.targets().size(), 3u);
}

// An issue is created when a component has findings, or when one is outdated and the option is
// given; a dry run suppresses it either way.
TEST(DeptrackRun, CreatesOnlyWhatAsksForAction) {
  struct Case {
    const char* what;
    // An empty string stands for no known latest version, so the component does not count as
    // outdated; "2.0" against the used "1.0" does.
    std::string latest;
    int findings;
    bool option;
    bool dry_run;
    std::size_t expected_issues;
  };
  const std::vector<Case> cases = {
      {"outdated alone without the option", "2.0", 0, false, false, 0},
      {"outdated alone with the option", "2.0", 0, true, false, 1},
      {"vulnerable without the option", "", 1, false, false, 1},
      {"current and clean with the option", "", 0, true, false, 0},
      {"dry run writes nothing", "", 1, false, true, 0},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.what);
    Fixture f;
    auto p = f.deptrack.add_project(FakeDeptrack::project("shop", "3.1"));
    auto c = FakeDeptrack::component("c", "1.0", tc.latest);
    // Only the metrics are set and no vulnerability is added, so the decision to create an issue
    // has to come from this count.
    c["metrics"]["findingsTotal"] = tc.findings;
    f.deptrack.add_component(p, c);
    std::vector<std::string> subcommand_args;
    if (tc.option) {
      subcommand_args.emplace_back("--issue-for-outdated-only");
    }
    std::vector<std::string> before;
    if (tc.dry_run) {
      // Goes ahead of the subcommand, unlike the outdated option, which belongs after it.
      before.emplace_back("--dry-run");
    }
    const auto result = f.deptrack_run(subcommand_args, before);
    ASSERT_EQ(result.exit_code(), 0) << result.summary();
    EXPECT_EQ(f.redmine.issues().size(), tc.expected_issues);
    if (tc.expected_issues == 1) {
      EXPECT_EQ(f.redmine.issues()[0].subject, "DT - 3.1");
    }
    if (tc.dry_run) {
      // Looks at every write, which is stricter than finding no issue.
      EXPECT_THAT(f.redmine.writes(), IsEmpty());
      EXPECT_THAT(result.out, HasSubstr("--dry-run"));
    }
  }
}

// Some servers return the whole list whatever page is asked for. Reading on by page number must
// then neither loop nor list a finding twice.
TEST(DeptrackRun, ReadsAComponentVulnerabilityListThatIgnoresPagingOnce) {
  // 150 entries exceed the page size of 100, so the first answer already gives the server away.
  // Exactly 100 look like an ordinary full page, and only a second request shows the repetition.
  for (std::size_t n : {std::size_t{150}, std::size_t{100}}) {
    SCOPED_TRACE(n);
    Fixture f;
    auto p = f.deptrack.add_project(FakeDeptrack::project("shop", "1"));
    auto c = FakeDeptrack::component("c", "1", "", k_vulnerable);
    // A count above zero makes the run file an issue, whose text is inspected below.
    c["metrics"]["findingsTotal"] = static_cast<int>(n);
    f.deptrack.add_component(p, c);
    f.deptrack.ignore_paging_of_component_vulnerabilities(k_vulnerable);
    for (std::size_t i = 0; i < n; ++i) {
      f.deptrack.add_component_vulnerability(
          k_vulnerable, FakeDeptrack::vulnerability("NVD", "CVE-" + std::to_string(i)));
    }
    const auto result = f.deptrack_run();
    ASSERT_EQ(result.exit_code(), 0) << result.summary();
    std::size_t asked = 0;
    for (const auto& target : f.deptrack.targets()) {
      asked += target.starts_with("/v1/vulnerability/component/") ? 1 : 0;
    }
    // One request for 150 entries, two for 100.
    EXPECT_EQ(asked, n == 150 ? 1u : 2u);
    ASSERT_EQ(f.redmine.issues().size(), 1u);
    const auto& text = *f.redmine.issues()[0].description;
    std::size_t blocks = 0;
    // Each vulnerability has one "h2. " heading, so the headings count the findings listed. With n
    // = 100 the second answer repeats the first, and 200 here would mean that the repeats were
    // kept.
    for (auto at = text.find("h2. "); at != std::string::npos; at = text.find("h2. ", at + 1)) {
      ++blocks;
    }
    EXPECT_EQ(blocks, n);
  }
}

// Uses enum values and omissions that differ between server versions; the run has to read them all
// without an error and still report both components.
TEST(DeptrackRun, ReadsWhatNewerServersSend) {
  Fixture f;
  // A 5.0 collection project that aggregates nothing, with a "model_card" reference.
  auto collection = FakeDeptrack::project("shop", "5");
  collection["collectionLogic"] = "AGGREGATE_DIRECT_CHILDREN";
  collection["classifier"] = "NONE";
  collection["hasChildren"] = false;
  // The occurrence times are left out, so the metrics have to be readable without them.
  collection["metrics"].erase("firstOccurrence");
  collection["metrics"].erase("lastOccurrence");
  collection["metrics"]["findingsTotal"] = 2;
  collection["externalReferences"] = {{{"type", "model_card"}, {"url", "https://m.example"}}};
  auto p = f.deptrack.add_project(collection);
  // 4.13 and 4.14 classify components as projects, "NONE" included; 5.0 sends legacy
  // components without a classifier.
  auto classified_none = FakeDeptrack::component("unclassified-4x", "1", "", k_vulnerable);
  classified_none["classifier"] = "NONE";
  classified_none["metrics"]["findingsTotal"] = 1;
  auto legacy = FakeDeptrack::component("legacy-5x", "1", "", k_outdated);
  legacy.erase("classifier");
  legacy["metrics"]["findingsTotal"] = 1;
  f.deptrack.add_component(p, classified_none);
  f.deptrack.add_component(p, legacy);
  const auto result = f.deptrack_run();
  ASSERT_EQ(result.exit_code(), 0) << result.summary();
  ASSERT_EQ(f.redmine.issues().size(), 1u);
  EXPECT_EQ(f.redmine.issues()[0].subject, "DT - 5");
  const auto& text = *f.redmine.issues()[0].description;
  // Checks each row up to its total, which shows that neither the "NONE" classifier nor a missing
  // one drops the component from the table.
  EXPECT_THAT(text,
              HasSubstr("|\"unclassified-4x\":" + k_fe + "/components/" + k_vulnerable + "|1|"));
  EXPECT_THAT(text, HasSubstr("|\"legacy-5x\":" + k_fe + "/components/" + k_outdated + "|1|"));
}

// Trace is the most talkative level and prints the settings, so it is where a key would be most
// likely to show.
TEST(DeptrackRun, NoKeyAppearsInTheOutputAtTrace) {
  Fixture f;
  add_full_project(f.deptrack);
  const auto result = f.deptrack_run({}, {}, {{"FERRYCAT_LOG", "trace"}});
  ASSERT_EQ(result.exit_code(), 0) << result.summary();
  // These two lines prove that the settings and debug output were really printed; without them the
  // checks for absent keys could pass on an empty log.
  EXPECT_THAT(result.out, HasSubstr("davuruza_voz_key: ***"));
  EXPECT_THAT(result.out, HasSubstr("DEBUG deptrack_report: Project: \"shop\""));
  for (const std::string& key :
       {std::string(FakeDeptrack::k_api_key), std::string(FakeRedmine::k_api_key)}) {
    EXPECT_THAT(result.out, Not(HasSubstr(key)));
    EXPECT_THAT(result.err, Not(HasSubstr(key)));
  }
}

// A password can also sit inside the API URL. It has to be masked there in unusual spellings of
// the scheme too, while the user name and host stay readable.
TEST(DeptrackRun, ShowsTheApiUrlAtTraceWithItsPasswordMasked) {
  Fixture f;
  add_full_project(f.deptrack);
  const std::string rest = f.deptrack.api_url().substr(std::string_view("http://").size());
  struct Case {
    std::string scheme;
    // Differs from `scheme` only where escaping applies: the two backslashes of the third case are
    // printed as four.
    std::string shown; // as the debug form quotes it
  };
  // The run reads each spelling as "http://bot:S3cretPW@…" and sends its credentials.
  const Case cases[] = {{"http://", "http://"},
                        {"http:/", "http:/"},
                        {R"(HTTP:\\)", R"(HTTP:\\\\)"},
                        {"http:", "http:"}};
  // All spellings share one fixture, which is fine here because only the exit code and the output
  // are checked, not counts of issues or requests.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scheme);
    const auto result = f.deptrack_run(
        {},
        {},
        {{"FERRYCAT_LOG", "trace"}, {"DAVURUZA_VOZ_URL", c.scheme + "bot:S3cretPW@" + rest}});
    // Success shows that the odd spelling was usable as an address, so the masking is checked on a
    // run that really connected.
    ASSERT_EQ(result.exit_code(), 0) << result.summary();
    EXPECT_THAT(result.out, HasSubstr("davuruza_voz_url: \"" + c.shown + "bot:***@127.0.0.1:"));
    EXPECT_THAT(result.out, Not(HasSubstr("S3cretPW")));
    EXPECT_THAT(result.err, Not(HasSubstr("S3cretPW")));
  }
}

} // namespace
