#include "icinga2_client/json_readers.hpp"
#include "icinga2_client/testdata/answers.hpp"
#include "platform/env/error.hpp"
#include "platform/env/variable.hpp"
#include "platform/json/json.hpp"
#include "platform/log/log.hpp"
#include "src/icinga2/branch.hpp"
#include "src/icinga2/custom_vars.hpp"
#include "src/icinga2/markup.hpp"
#include "src/redmine/testing.hpp"
#include "src/source/text_error.hpp"
#include "tests/support/expect_error/expect_error.hpp"
#include "tests/support/fake_server/fake_server.hpp"
#include "tests/support/fake_server/test_pki.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferrycat::icinga2 {
namespace {

using ferry_test::FakeServer;
using ferry_test::Reply;
using ferry_test::redmine::redmine_at;
using markup::MarkupFormat;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

template <class Result> Result read_result(const nlohmann::json& attrs, const std::string& type) {
  return platform::json::read_text<Result>(ferry_test::icinga2::result(attrs, type).dump(),
                                           icinga2_client::json_readers::k_read_options);
}

TEST(Icinga2Markup, HostTextLinksTheDisplayNameAndShowsTheLastCheck) {
  auto attrs = ferry_test::icinga2::host_attrs();
  attrs["last_check_result"]["output"] = "DOWN";
  attrs["last_check_result"]["state"] = 2;
  const auto host = read_result<HostResult>(attrs, "Host");
  std::string textile;
  write_icinga_host_as_markup(textile, MarkupFormat::Textile, "F", host);
  EXPECT_EQ(textile,
            "Host: \"web01\":F/host/show?host=web01\r\n"
            "Host check history: \"Check history for web01\":F/host/history?host=web01\r\n"
            "State: Critical\r\n"
            "Last check output:\r\n<pre>\nDOWN\n</pre>\r\n");
  std::string md;
  write_icinga_host_as_markup(md, MarkupFormat::Markdown, "F", host);
  EXPECT_THAT(md, ::testing::EndsWith("Last check output:\r\n\n```\nDOWN\n```\n\r\n"));

  // The display name goes into the URLs, blank and all; a trailing "/" is kept.
  attrs["display_name"] = "Web server";
  attrs.erase("last_check_result");
  std::string pending;
  write_icinga_host_as_markup(
      pending, MarkupFormat::Textile, "F/", read_result<HostResult>(attrs, "Host"));
  EXPECT_EQ(
      pending,
      "Host: \"Web server\":F//host/show?host=Web server\r\n"
      "Host check history: \"Check history for Web server\":F//host/history?host=Web server\r\n"
      "State: Pending\r\n"
      "Last check output:\r\n<pre>\n\n</pre>\r\n");
}

TEST(Icinga2Markup, ServiceTextNamesItsHostAndTheServicePartOfItsName) {
  struct Case {
    std::string full_name;
    std::string service_in_url;
  };
  const Case cases[] = {
      {"web01!ping", "ping"},
      {"web01!web01!ping", "ping"},
      {"db01!ping", "db01!ping"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.full_name);
    auto attrs = ferry_test::icinga2::service_attrs();
    attrs["__name"] = c.full_name;
    attrs["display_name"] = "PING";
    attrs["last_check_result"]["output"] = "OK";
    attrs["last_check_result"]["state"] = 0;
    std::string text;
    write_icinga_service_as_markup(
        text, MarkupFormat::Markdown, "F", read_result<ServiceResult>(attrs, "Service"));
    EXPECT_EQ(text,
              "Host: [web01](F/host/show?host=web01)\r\n"
              "Host check history: [Check history for web01](F/host/history?host=web01)\r\n"
              "Service: [PING](F/service/show?host=web01&service=" +
                  c.service_in_url +
                  ")\r\n"
                  "Service check history: [Check history for PING](F/service/history?host=web01&"
                  "service=" +
                  c.service_in_url +
                  ")\r\n"
                  "State: Ok\r\n"
                  "Last check output:\r\n\n```\nOK\n```\n\r\n");
  }
}

TEST(Icinga2CustomVars, OnlyABooleanPrivateFlagReplacesTheCommandLine) {
  using Map = icinga2_client::types::common::JsonMap;
  EXPECT_EQ(private_issue_custom_var(std::nullopt), std::nullopt);
  EXPECT_TRUE(create_private_issue(std::nullopt, true));
  EXPECT_FALSE(create_private_issue(Map{{"createRedmineIssuesAsPrivateIssues", false}}, true));
  EXPECT_TRUE(create_private_issue(Map{{"createRedmineIssuesAsPrivateIssues", "yes"}}, true));
  EXPECT_EQ(private_issue_custom_var(Map{{"createRedmineIssuesAsPrivateIssues", true}}), true);
  EXPECT_EQ(private_issue_custom_var(Map{{"other", true}}), std::nullopt);
}

// A fake Icinga2 (HTTPS with the test CA) and a fake Redmine that answers every look-up of
// the project "ops" (id 9).
class Icinga2Branch : public ::testing::Test {
protected:
  Icinga2Branch() {
    m_environment = platform::env::Environment{
        {"ICINGA2_URL", m_icinga2.base_url()},
        {"ICINGA2_USERNAME", "root"},
        {"ICINGA2_PASSWORD", "icinga-secret"},
        {"ICINGA2_CA_CERTIFICATE", ferry_test::test_ca_file().string()},
        {"ICINGA2_FRONTEND_URL", "https://icinga.example/icingaweb2/monitoring"},
        {"REDMINE_URL", "https://redmine.example/"},
    };
    m_options.project_id_or_name = "web";
    m_options.tracker_name = "Bug";
    m_options.issue_subject = "S";
    m_options.prefix = "P";
    m_options.suffix = "X";
    m_target = ResolvedTarget{.user_id = 1,
                              .project_id = 7,
                              .project_name = "Web",
                              .tracker_id = 2,
                              .tracker_is_inbox = false,
                              .priority_id = 4,
                              .category_id = 5,
                              .custom_fields = {{1, "CLI", "x"}},
                              .assignee_id = 6,
                              .watcher_ids = {8}};
    serve_redmine();
  }

  void serve_redmine() {
    const auto answer = [](const std::string& body) {
      return [body](const auto&) { return Reply::json(200, body); };
    };
    m_redmine.route(
        "GET",
        "/projects/ops.json",
        answer(R"({"project":{"id":9,"name":"Ops","identifier":"ops","status":1,)"
               R"("created_on":"2024-01-01T00:00:00Z","updated_on":"2024-01-01T00:00:00Z"}})"));
    m_redmine.route(
        "GET",
        "/projects/9.json",
        answer(R"({"project":{"id":9,"name":"Ops","identifier":"ops","status":1,)"
               R"("created_on":"2024-01-01T00:00:00Z","updated_on":"2024-01-01T00:00:00Z",)"
               R"("issue_custom_fields":[{"id":21,"name":"Kunde"},{"id":22,"name":"Zone"}]}})"));
    m_redmine.route(
        "GET",
        "/trackers.json",
        answer(R"({"trackers":[{"id":1,"name":"Bug","default_status":{"id":1,"name":"Neu"},)"
               R"("enabled_standard_fields":[]},{"id":5,"name":"Inbox","default_status":)"
               R"({"id":1,"name":"Neu"},"enabled_standard_fields":[]},{"id":6,"name":"inbox",)"
               R"("default_status":{"id":1,"name":"Neu"},"enabled_standard_fields":[]}]})"));
    m_redmine.route(
        "GET",
        "/enumerations/issue_priorities.json",
        answer(
            R"({"issue_priorities":[{"id":3,"name":"High","is_default":false,"active":true}]})"));
    m_redmine.route(
        "GET",
        "/projects/9/issue_categories.json",
        answer(
            R"({"issue_categories":[{"id":11,"name":"Backup","project":{"id":9,"name":"Ops"}}]})"));
    m_redmine.route(
        "GET",
        "/projects/9/memberships.json",
        answer(
            R"({"memberships":[{"id":1,"project":{"id":9,"name":"Ops"},"user":{"id":3,"name":"Erika"},"roles":[]},)"
            R"({"id":2,"project":{"id":9,"name":"Ops"},"group":{"id":20,"name":"Ops"},"roles":[]}],)"
            R"("total_count":2,"offset":0,"limit":100})"));
  }

  // Runs the branch on one host (or service) whose custom variables are `vars`.
  std::vector<PotentialIssue> run(const nlohmann::json& vars, bool service = false) {
    auto attrs = service ? ferry_test::icinga2::service_attrs() : ferry_test::icinga2::host_attrs();
    attrs["vars"] = vars;
    m_icinga2.enqueue("POST",
                      service ? "/v1/objects/services" : "/v1/objects/hosts",
                      Reply::json(200,
                                  service ? ferry_test::icinga2::services_answer(attrs)
                                          : ferry_test::icinga2::hosts_answer(attrs)));
    const options::Icinga2Options icinga2 =
        service ? options::Icinga2Options(options::Icinga2ServiceOptions{"service.state==2", {}})
                : options::Icinga2Options(options::Icinga2HostOptions{"host.state==1", {}});
    return collect(icinga2, m_environment);
  }

  std::vector<PotentialIssue> collect(const options::Icinga2Options& icinga2,
                                      const platform::env::Environment& environment) {
    const auto redmine = redmine_at(m_redmine);
    const RunContext context{environment, platform::time::system_clock()};
    std::vector<PotentialIssue> issues;
    collect_icinga2_issues({context, m_options, false, m_target, redmine}, icinga2, issues);
    return issues;
  }

  FakeServer m_icinga2{FakeServer::Scheme::Https};
  FakeServer m_redmine;
  platform::env::Environment m_environment;
  options::RedmineOptions m_options;
  ResolvedTarget m_target;
};

TEST_F(Icinga2Branch, AnObjectWithoutCustomVariablesGetsTheCommandLineTarget) {
  for (const nlohmann::json& vars : {nlohmann::json(nullptr), nlohmann::json::object()}) {
    SCOPED_TRACE(vars.dump());
    const auto issues = run(vars);
    ASSERT_EQ(issues.size(), 1u);
    const PotentialIssue& issue = issues[0];
    EXPECT_EQ(issue.project_id, 7u);
    EXPECT_EQ(issue.tracker_id, 2u);
    EXPECT_FALSE(issue.tracker_is_inbox);
    EXPECT_EQ(issue.user_id, 1u);
    EXPECT_EQ(issue.subject, "S - web01");
    EXPECT_EQ(issue.priority_id, 4u);
    EXPECT_EQ(issue.category_id, 5u);
    EXPECT_EQ(issue.custom_fields, m_target.custom_fields);
    EXPECT_EQ(issue.assignee_id, 6u);
    EXPECT_THAT(issue.watcher_ids, ElementsAre(8));
    EXPECT_FALSE(issue.create_private_issue);
    // The check result of the fixture is Critical, neither acknowledged nor in downtime.
    EXPECT_TRUE(issue.create_if_missing);
    EXPECT_THAT(issue.text, ::testing::StartsWith("P\r\n\r\n\r\nHost: \"web01\":"));
    EXPECT_THAT(issue.text, ::testing::EndsWith("</pre>\r\n\r\n\r\nX\r\n"));
  }
  // Nothing was asked of Redmine.
  EXPECT_TRUE(m_redmine.requests().empty());
}

TEST_F(Icinga2Branch, EveryOverrideReplacesItsPartOfTheTarget) {
  const auto issues = run({{"redmineProject", "ops"},
                           {"redmineTracker", "Inbox"},
                           {"redmineIssuePriority", "High"},
                           {"redmineIssueCategory", "Backup"},
                           {"redmineIssueCustomFields", {{"Zone", "eu"}, {"Kunde", "k"}}},
                           {"redmineAssignee", "Ops"},
                           {"redmineIssueWatchers", {"Erika", "Ops", "Erika"}},
                           {"redmineIssueDescriptionPrefix", "a\nb\r\nc"},
                           {"redmineIssueDescriptionSuffix", "d\ne"},
                           {"createRedmineIssuesAsPrivateIssues", true}},
                          true);
  ASSERT_EQ(issues.size(), 1u);
  const PotentialIssue& issue = issues[0];
  EXPECT_EQ(issue.project_id, 9u);
  EXPECT_EQ(issue.tracker_id, 5u);
  EXPECT_TRUE(issue.tracker_is_inbox);
  EXPECT_EQ(issue.priority_id, 3u);
  EXPECT_EQ(issue.category_id, 11u);
  using CustomField = redmine_client::api::custom_fields::CustomField;
  EXPECT_THAT(issue.custom_fields,
              ElementsAre(CustomField{21, "Kunde", "k"}, CustomField{22, "Zone", "eu"}));
  EXPECT_EQ(issue.assignee_id, 20u);
  EXPECT_THAT(issue.watcher_ids, ElementsAre(3, 20, 3));
  EXPECT_TRUE(issue.create_private_issue);
  EXPECT_EQ(issue.subject, "S - web01 - disk");
  // The custom texts get CR LF for every LF, also one that already follows a CR.
  EXPECT_THAT(issue.text, ::testing::StartsWith("P\r\n\r\n\r\na\r\nb\r\r\nc\r\n\r\n\r\nHost: "));
  EXPECT_THAT(issue.text, ::testing::EndsWith("</pre>\r\n\r\n\r\nd\r\ne\r\n\r\n\r\nX\r\n"));
}

TEST_F(Icinga2Branch, OverridesOfAnotherTypeCountAsAbsentAndEmptyOnesKeepTheCommandLine) {
  const auto issues = run({{"redmineProject", 9},
                           {"redmineIssuePriority", nullptr},
                           {"redmineIssueCustomFields", nlohmann::json::object()},
                           {"redmineIssueWatchers", nlohmann::json::array()},
                           {"createRedmineIssues", "false"},
                           {"redmineTracker", "inbox"}});
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_EQ(issues[0].project_id, 7u);
  EXPECT_EQ(issues[0].tracker_id, 6u);
  EXPECT_FALSE(issues[0].tracker_is_inbox);
  EXPECT_EQ(issues[0].custom_fields, m_target.custom_fields);
  EXPECT_EQ(issues[0].priority_id, 4u);
  EXPECT_TRUE(issues[0].watcher_ids.empty());
}

TEST_F(Icinga2Branch, SkipsObjectsThatSwitchIssuesOffOrNameAnotherRedmine) {
  platform::log::CaptureForTest log("ferrycat=info");
  EXPECT_TRUE(run({{"createRedmineIssues", false}, {"redmineInstance", "elsewhere"}}).empty());
  EXPECT_TRUE(run({{"redmineInstance", "https://redmine.example"}}).empty());
  EXPECT_EQ(run({{"redmineInstance", "https://redmine.example/"}}).size(), 1u);
  EXPECT_THAT(log.lines(),
              ElementsAre("INFO ferrycat: Querying Icinga2 API",
                          "INFO ferrycat: Skipping Icinga2 host web01 because it has custom var "
                          "createRedmineIssues=false",
                          "INFO ferrycat: Querying Icinga2 API",
                          "INFO ferrycat: Skipping Icinga2 host web01 because the custom var "
                          "redmineInstance=https://redmine.example does not match the configured "
                          "REDMINE_URL=https://redmine.example/ for this run",
                          "INFO ferrycat: Querying Icinga2 API"));
}

TEST_F(Icinga2Branch, LogsTheTwelveVariablesOfEveryObject) {
  platform::log::CaptureForTest log("ferrycat=debug");
  run({{"createRedmineIssues", false}, {"redmineIssueWatchers", {"a", 5}}});
  std::vector<std::string> has;
  for (const auto& line : log.lines()) {
    if (line.starts_with("DEBUG ferrycat: Icinga2 host web01 has ")) {
      has.push_back(
          line.substr(std::string_view("DEBUG ferrycat: Icinga2 host web01 has ").size()));
    }
  }
  EXPECT_THAT(has,
              ElementsAre("redmine instance: None",
                          "redmine project: None",
                          "redmine tracker: None",
                          "redmine issue priority: None",
                          "redmine issue category: None",
                          "redmine issue custom fields: None",
                          "redmine assignee: None",
                          "redmine watchers: Some([Some(\"a\"), None])",
                          "redmine issue description prefix: None",
                          "redmine issue description suffix: None",
                          "create redmine issues: Some(false)",
                          "create redmine issues as private issues: None"));
}

TEST_F(Icinga2Branch, LookUpFailuresEndTheRunWithTheirTexts) {
  struct Case {
    nlohmann::json vars;
    std::string display;
  };
  const Case cases[] = {
      {{{"redmineProject", "nope"}}, "Could not resolve the project id nope"},
      {{{"redmineTracker", "Nope"}}, "Could not resolve the tracker id Nope"},
      {{{"redmineIssuePriority", "Nope"}}, "Could not resolve issue priority id Nope"},
      {{{"redmineProject", "ops"}, {"redmineIssueCategory", "Nope"}},
       "Could not resolve issue category id for category name Nope in project 9 (Ops)"},
      {{{"redmineProject", "ops"}, {"redmineIssueCustomFields", {{"Nope", 5}}}},
       "Could not resolve custom field id for name Nope in project 9 (Ops)"},
      {{{"redmineProject", "ops"}, {"redmineIssueCustomFields", {{"Zone", 5}}}},
       "Value for custom field Zone is not a string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vars.dump());
    FERRY_EXPECT_THROW_MSG(run(c.vars), TextError, c.display);
  }
}

TEST_F(Icinga2Branch, AnUnknownAssigneeOrWatcherEndsTheRunDirectly) {
  struct Case {
    nlohmann::json vars;
    std::string text;
  };
  // A name from a custom variable may hold U+0000; standard error gets every byte after it.
  const std::string with_nul("No\0body", 7);
  const Case cases[] = {
      {{{"redmineProject", "ops"}, {"redmineAssignee", "Nobody"}},
       "Could not find assignee Nobody in project 9 (Ops)"},
      {{{"redmineProject", "ops"}, {"redmineIssueWatchers", {"Erika", "Nobody"}}},
       "Could not find watcher Nobody in project 9 (Ops)"},
      {{{"redmineProject", "ops"}, {"redmineIssueWatchers", {"Erika", 5}}},
       "Watcher from LDAP was not a string"},
      {{{"redmineProject", "ops"}, {"redmineAssignee", with_nul}},
       "Could not find assignee " + with_nul + " in project 9 (Ops)"},
      {{{"redmineProject", "ops"}, {"redmineIssueWatchers", {with_nul}}},
       "Could not find watcher " + with_nul + " in project 9 (Ops)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vars.dump());
    platform::log::CaptureForTest log("ferrycat=error");
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(run(c.vars), DirectExit);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.text + "\n");
    EXPECT_THAT(log.lines(), ElementsAre("ERROR ferrycat: " + c.text));
  }
}

TEST_F(Icinga2Branch, CreatesOnlyForAnUnhandledWarningCriticalOrUnreachableCheck) {
  struct Case {
    int state;
    int acknowledgement;
    int downtime_depth;
    bool has_result;
    bool create;
  };
  const Case cases[] = {
      {1, 0, 0, true, true},
      {2, 0, 0, true, true},
      {4, 0, 0, true, true},
      {0, 0, 0, true, false},
      {3, 0, 0, true, false},
      {99, 0, 0, true, false},
      {2, 2, 0, true, false},
      {2, 1, 0, true, false},
      {2, 0, 1, true, false},
      {2, 0, 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.state << " ack " << c.acknowledgement << " downtime "
                                    << c.downtime_depth << " result " << c.has_result);
    auto attrs = ferry_test::icinga2::service_attrs();
    attrs["last_check_result"]["state"] = c.state;
    attrs["acknowledgement"] = c.acknowledgement;
    attrs["downtime_depth"] = c.downtime_depth;
    if (!c.has_result) {
      attrs["last_check_result"] = nullptr;
    }
    m_icinga2.enqueue("POST",
                      "/v1/objects/services",
                      Reply::json(200, ferry_test::icinga2::services_answer(attrs)));
    const auto issues = collect(options::Icinga2ServiceOptions{"x", {}}, m_environment);
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].create_if_missing, c.create);
  }
}

TEST_F(Icinga2Branch, SendsTheFilterWithTheLastValueOfARepeatedVariable) {
  m_icinga2.enqueue("POST", "/v1/objects/hosts", Reply::json(200, R"({"results":[]})"));
  const auto issues = collect(
      options::Icinga2HostOptions{"host.name==n", {{"n", 1}, {"m", "x"}, {"n", 2}}}, m_environment);
  EXPECT_TRUE(issues.empty());
  const auto request = m_icinga2.requests().at(0);
  EXPECT_EQ(request.body,
            R"({"type":"Host","filter":"host.name==n","filter_vars":{"m":"x","n":2}})");
}

// The environment of the fixture without the variable `name`.
platform::env::Environment without(const platform::env::Environment& environment,
                                   std::string_view name) {
  std::vector<platform::env::Variable> kept;
  for (const auto& variable : environment.variables()) {
    if (variable.name != name) {
      kept.push_back(variable);
    }
  }
  return platform::env::Environment(std::move(kept));
}

TEST_F(Icinga2Branch, SettingsFailuresEndTheRunBeforeAnyRequest) {
  // The settings reader's own error, not wrapped.
  EXPECT_EQ(ferry_test::debug_of<platform::env::Error>([&] {
              collect(options::Icinga2HostOptions{}, without(m_environment, "ICINGA2_URL"));
            }),
            "MissingValue(\"url\")");
  EXPECT_EQ(ferry_test::debug_of<platform::env::VarError>([&] {
              collect(options::Icinga2HostOptions{},
                      without(m_environment, "ICINGA2_FRONTEND_URL"));
            }),
            "NotPresent");
  EXPECT_TRUE(m_icinga2.requests().empty());
}

TEST_F(Icinga2Branch, URLsInTheLogShowNoPassword) {
  auto variables = without(m_environment, "REDMINE_URL").variables();
  variables.push_back({"REDMINE_URL", "http://bot:S3cretPW@redmine.example/"});
  m_environment = platform::env::Environment(std::move(variables));
  platform::log::CaptureForTest log("trace");
  EXPECT_TRUE(run({{"redmineInstance", "http://ops:0therPW@Other.example:80"}}).empty());
  // The run's own password appears nowhere, not even at trace.
  EXPECT_EQ(log.text().find("S3cretPW"), std::string::npos);
  // The lines about the custom variable mask it as written: no normalisation of case or port.
  // (The answer's body at trace holds the variable as the server sent it.)
  EXPECT_THAT(log.lines(),
              ::testing::Contains("DEBUG ferrycat: Icinga2 host web01 has redmine instance: "
                                  "Some(\"http://ops:***@Other.example:80\")"));
  EXPECT_THAT(
      log.lines(),
      ::testing::Contains("INFO ferrycat: Skipping Icinga2 host web01 because the custom "
                          "var redmineInstance=http://ops:***@Other.example:80 does not "
                          "match the configured REDMINE_URL=http://bot:***@redmine.example/ "
                          "for this run"));
}

} // namespace
} // namespace ferrycat::icinga2
