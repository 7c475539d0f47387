#include "tests/support/fake_redmine/fake_redmine.hpp"
#include "tests/support/real_icinga2/real_icinga2.hpp"
#include "tests/support/real_redmine/real_redmine.hpp"
#include "tests/support/runner/runner.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* k_frontend = "https://icinga.example/icingaweb2/monitoring";

std::map<std::string, std::string> icinga2_env() {
  return {{"ICINGA2_URL", ferry_test::real_icinga2_url()},
          {"ICINGA2_USERNAME", ferry_test::real_icinga2_username()},
          {"ICINGA2_PASSWORD", ferry_test::real_icinga2_password()},
          {"ICINGA2_CA_CERTIFICATE", ferry_test::real_icinga2_ca_file().string()},
          {"ICINGA2_FRONTEND_URL", k_frontend}};
}

// The objects of the Icinga2 fixture with their "team" variable, against the fake Redmine, in
// which the host web01's project "ops" is the project Intern (8).
class Icinga2Binary : public ::testing::Test {
protected:
  Icinga2Binary() {
    redmine.server().route("GET", "/projects/ops.json", [](const auto&) {
      return ferry_test::Reply::json(
          200,
          R"({"project":{"id":8,"name":"Intern","identifier":"intern","status":1,)"
          R"("created_on":"2024-01-01T00:00:00Z","updated_on":"2024-01-01T00:00:00Z"}})");
    });
  }

  ferry_test::RunResult run(const std::vector<std::string>& before,
                            const std::vector<std::string>& icinga2,
                            const std::map<std::string, std::string>& extra = {}) const {
    std::vector<std::string> args = before;
    args.insert(args.end(), {"-p", "web", "-t", "Feature", "-s", "Monitoring", "icinga2"});
    args.insert(args.end(), icinga2.begin(), icinga2.end());
    ferry_test::RunOptions options;
    options.env = redmine.env();
    for (const auto& [name, value] : icinga2_env()) {
      options.env[name] = value;
    }
    for (const auto& [name, value] : extra) {
      options.env[name] = value;
    }
    return ferry_test::run_ferrycat(args, options);
  }

  ferry_test::FakeRedmine redmine;
};

const std::vector<std::string> k_hosts = {
    "host", "host.vars.team in teams", "--filter-var", R"(teams=["web","db","none"])"};
const std::vector<std::string> k_services = {
    "service", "service.vars.team in teams", "--filter-var", R"(teams=["web","db"])"};

TEST_F(Icinga2Binary, HostsBecomeIssuesWithTheirOverridesAndOnlyProblemsAreCreated) {
  const auto result = run({}, k_hosts);
  ASSERT_EQ(result.exit_code(), 0) << result.summary();
  EXPECT_THAT(result.out,
              HasSubstr("Skipping Icinga2 host db01 because it has custom var "
                        "createRedmineIssues=false"));
  // web01 is down (created, in the project of its custom variable); noaddr is up (not created).
  const auto issues = redmine.issues();
  ASSERT_EQ(issues.size(), 1u) << result.out;
  EXPECT_EQ(issues[0].subject, "Monitoring - Web server 01");
  EXPECT_EQ(issues[0].project_id, 8u);
  EXPECT_EQ(issues[0].tracker_id, 2u);
  const std::string f = k_frontend;
  EXPECT_EQ(issues[0].description,
            "\r\n\r\n\r\n"
            "Host: \"Web server 01\":" +
                f + "/host/show?host=Web server 01\r\n" +
                "Host check history: \"Check history for Web server 01\":" + f +
                "/host/history?host=Web server 01\r\n"
                "State: Critical\r\n"
                "Last check output:\r\n<pre>\nweb01 is down\n</pre>\r\n"
                "\r\n\r\n\r\n");
}

TEST_F(Icinga2Binary, ServicesInMarkdownWithADryRunFirst) {
  const auto dry = run({"--dry-run", "--markup-format", "markdown"}, k_services);
  ASSERT_EQ(dry.exit_code(), 0) << dry.summary();
  EXPECT_TRUE(redmine.writes().empty());
  EXPECT_THAT(dry.out,
              HasSubstr("Skipping Icinga2 service web01!load because the custom var "
                        "redmineInstance=https://other-redmine.example.org/ does not match the "
                        "configured REDMINE_URL=" +
                        redmine.base_url() + " for this run"));

  const auto result =
      run({"--markup-format", "markdown", "--prefix", "P", "--suffix", "S"}, k_services);
  ASSERT_EQ(result.exit_code(), 0) << result.summary();
  // Only disk is critical; backup is unknown and ping is ok, so they are not created.
  const auto issues = redmine.issues();
  ASSERT_EQ(issues.size(), 1u) << result.out;
  EXPECT_EQ(issues[0].subject, "Monitoring - web01 - disk");
  EXPECT_EQ(issues[0].project_id, 8u);
  EXPECT_EQ(issues[0].tracker_id, 1u);
  const std::string f = k_frontend;
  EXPECT_EQ(issues[0].description,
            "P\r\n\r\n\r\n"
            "Host: [web01](" +
                f + "/host/show?host=web01)\r\n" +
                "Host check history: [Check history for web01](" + f +
                "/host/history?host=web01)\r\n" + "Service: [disk](" + f +
                "/service/show?host=web01&service=disk)\r\n" +
                "Service check history: [Check history for disk](" + f +
                "/service/history?host=web01&service=disk)\r\n"
                "State: Critical\r\n"
                "Last check output:\r\n\n```\nDISK CRITICAL - / is 97% full\nsecond line\n```\n\r\n"
                "\r\n\r\nS\r\n");
}

TEST_F(Icinga2Binary, NoSecretReachesTheOutputAtTrace) {
  const auto result = run({"--dry-run"}, k_services, {{"FERRYCAT_LOG", "trace"}});
  ASSERT_EQ(result.exit_code(), 0) << result.summary();
  const std::string all = result.out + result.err;
  EXPECT_THAT(all, Not(HasSubstr(ferry_test::real_icinga2_password())));
  EXPECT_THAT(all, Not(HasSubstr("Basic ")));
  EXPECT_THAT(all, Not(HasSubstr(ferry_test::FakeRedmine::k_api_key)));
}

TEST_F(Icinga2Binary, SettingsAndQueryFailuresEndTheRun) {
  // Without the settings the reader's own error ends the run, before any request.
  ferry_test::RunOptions options;
  options.env = redmine.env();
  options.env["ICINGA2_FRONTEND_URL"] = k_frontend;
  const auto unset = ferry_test::run_ferrycat(
      {"-p", "web", "-t", "Bug", "-s", "S", "icinga2", "host", "true"}, options);
  EXPECT_EQ(unset.exit_code(), 1);
  EXPECT_EQ(unset.err, "Error: MissingValue(\"url\")\n");

  const auto wrong = run({}, k_hosts, {{"ICINGA2_PASSWORD", "wrong"}});
  EXPECT_EQ(wrong.exit_code(), 1) << wrong.summary();
  EXPECT_TRUE(redmine.writes().empty());
}

// The Redmine of the test command: the critical service is created in the project its custom
// variable names, and a second run finds it up to date.
TEST(Icinga2RealRedmine, CreatesTheServiceIssueThenFindsItUpToDate) {
  const std::string subject = fmt::format("icinga2 {}",
                                          std::chrono::system_clock::now().time_since_epoch() /
                                              std::chrono::microseconds(1));
  ferry_test::RunOptions options;
  options.env = icinga2_env();
  options.env["REDMINE_URL"] = ferry_test::real_redmine_url();
  options.env["REDMINE_API_KEY"] = ferry_test::real_redmine_key();
  const std::vector<std::string> args = {
      "-p", "web", "-t", "Bug", "-s", subject, "icinga2", "service", "service.name==\"disk\""};
  const auto first = ferry_test::run_ferrycat(args, options);
  ASSERT_EQ(first.exit_code(), 0) << first.summary();
  EXPECT_THAT(first.out, HasSubstr("successfully created"));
  const auto second = ferry_test::run_ferrycat(args, options);
  ASSERT_EQ(second.exit_code(), 0) << second.summary();
  EXPECT_THAT(second.out, HasSubstr("is up to date"));
  EXPECT_THAT(second.out, Not(HasSubstr("successfully created")));
}

} // namespace
