/*
 * Runs ferrycat's `icinga2` command against a live Icinga2 server and checks which hosts and
 * services become Redmine issues, and with what text. Most tests pair that server with a fake
 * Redmine through the Icinga2Binary fixture, whose run() assembles arguments and environment; the
 * last one uses a real Redmine. The Icinga2 server is shared by all tests, so the test that
 * changes its state does so through Icinga2Api and registers the way back in Restore guards. Its
 * changes have to be visible in Icinga2 before ferrycat is started, which is why it polls in
 * between.
 */
#include "platform/fs/fs.hpp"
#include "platform/http/client.hpp"
#include "platform/http/pem.hpp"
#include "tests/support/fake_redmine/fake_redmine.hpp"
#include "tests/support/real_icinga2/real_icinga2.hpp"
#include "tests/support/real_redmine/real_redmine.hpp"
#include "tests/support/runner/runner.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Beginning of the host and service links expected in the issue texts. It is separate from
// ICINGA2_URL, the address at which the API is asked.
constexpr const char* k_frontend = "https://icinga.example/icingaweb2/monitoring";

// The settings for a working connection, used by the fixture and by the real Redmine test alike.
// The CA certificate is passed as the path of a file, not as its content.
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
    // The lookup goes by "ops" and the answer carries id 8, so an issue in project 8 shows that
    // the object's custom variable took precedence over `-p web`.
    redmine.server().route("GET", "/projects/ops.json", [](const auto&) {
      return ferry_test::Reply::json(
          200,
          R"({"project":{"id":8,"name":"Intern","identifier":"intern","status":1,)"
          R"("created_on":"2024-01-01T00:00:00Z","updated_on":"2024-01-01T00:00:00Z"}})");
    });
  }

  // `before` holds options for ferrycat as a whole, `icinga2` what follows the subcommand, and
  // `extra` settings for the one run.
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
    // Comes last so that it replaces what was set above: {"ICINGA2_PASSWORD", "wrong"} overrides
    // the working password. Inserting without overwriting would silently keep the old value.
    for (const auto& [name, value] : extra) {
      options.env[name] = value;
    }
    return ferry_test::run_ferrycat(args, options);
  }

  ferry_test::FakeRedmine redmine;
};

// The filter expression refers to `teams` by name, and --filter-var supplies its value as JSON, so
// the list needs no quoting inside the expression.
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
  // Without --markup-format the text is textile, with links written as "text":address. Prefix and
  // suffix are not given, but their line breaks stay: three stand at the start, and at the end the
  // two before the suffix and the one after it add up to three more.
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

// The dry run covers the same services first and must write nothing, so the second run starts from
// an empty Redmine and the one issue found afterwards is its own.
TEST_F(Icinga2Binary, ServicesInMarkdownWithADryRunFirst) {
  const auto dry = run({"--dry-run", "--markup-format", "markdown"}, k_services);
  ASSERT_EQ(dry.exit_code(), 0) << dry.summary();
  EXPECT_TRUE(redmine.writes().empty());
  // A service whose redmineInstance names another Redmine is left out, and the message gives both
  // addresses so that the mismatch can be seen.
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
  // The command line asks for Feature, which is not the tracker with id 1 on this fake; the value
  // comes from the service's own settings.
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
  // Both streams are searched together, so a secret is found whichever one it was written to.
  const std::string all = result.out + result.err;
  EXPECT_THAT(all, Not(HasSubstr(ferry_test::real_icinga2_password())));
  // HTTP basic authentication sends name and password in base64, so the search for the plain
  // password would not notice a logged header; its scheme name does.
  EXPECT_THAT(all, Not(HasSubstr("Basic ")));
  EXPECT_THAT(all, Not(HasSubstr(ferry_test::FakeRedmine::k_api_key)));
}

TEST_F(Icinga2Binary, SettingsAndQueryFailuresEndTheRun) {
  // Without the settings the reader's own error ends the run, before any request.
  ferry_test::RunOptions options;
  // Redmine is fully configured and the frontend address is set, so the missing Icinga2 address is
  // the first thing the settings reader has to complain about.
  options.env = redmine.env();
  options.env["ICINGA2_FRONTEND_URL"] = k_frontend;
  const auto unset = ferry_test::run_ferrycat(
      {"-p", "web", "-t", "Bug", "-s", "S", "icinga2", "host", "true"}, options);
  EXPECT_EQ(unset.exit_code(), 1);
  EXPECT_EQ(unset.err, "Error: MissingValue(\"url\")\n");

  // Here the settings are complete but the login is refused, so the failure comes from the query
  // and still has to end the run before Redmine is written to.
  const auto wrong = run({}, k_hosts, {{"ICINGA2_PASSWORD", "wrong"}});
  EXPECT_EQ(wrong.exit_code(), 1) << wrong.summary();
  EXPECT_TRUE(redmine.writes().empty());
}

// The fixture's own API, through which a test handles a problem the way an operator would.
class Icinga2Api {
public:
  // options() is static, so it can be called here before any member exists.
  Icinga2Api() : m_client(options()) {}

  // POSTs an action; throws unless Icinga2 answers 200 (or 404, "No objects found.", when
  // `none_found_is_fine`).
  void action(const std::string& name, const nlohmann::json& body,
              bool none_found_is_fine = false) {
    const auto answer = send(platform::http::Method::Post, "actions/" + name, body.dump());
    if (answer.status != 200 && !(none_found_is_fine && answer.status == 404)) {
      throw std::runtime_error(fmt::format("{}: {} {}", name, answer.status, answer.body));
    }
  }

  // The acknowledgement and the downtime depth of one object ("hosts", "web01").
  std::pair<int, int> handling(const std::string& kind, const std::string& name) {
    const auto answer =
        send(platform::http::Method::Get,
             fmt::format("objects/{}/{}?attrs=acknowledgement&attrs=downtime_depth", kind, name),
             std::nullopt);
    // at() throws when a key or the first result is absent, so an unknown object or an error
    // answer ends the test instead of passing for "not handled".
    const auto attrs = nlohmann::json::parse(answer.body).at("results").at(0).at("attrs");
    return {attrs.at("acknowledgement").get<int>(), attrs.at("downtime_depth").get<int>()};
  }

  // `handling` once it equals `expected`, or after five seconds.
  std::pair<int, int> eventually(const std::string& kind, const std::string& name,
                                 std::pair<int, int> expected) {
    auto now = handling(kind, name);
    // Reads once at once and then up to 50 more times, 100 ms apart. The last reading is returned
    // even when it doesn't match, so the caller has to compare it; a failed comparison then prints
    // the actual state.
    for (int i = 0; i < 50 && now != expected; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      now = handling(kind, name);
    }
    return now;
  }

private:
  static platform::http::ClientOptions options() {
    platform::http::ClientOptions o;
    o.timeout = std::chrono::seconds(10);
    // The fixture's server certificate is checked against this CA, which has to be given to the
    // client explicitly.
    o.ca_certificate = platform::http::parse_pem_certificate(
        platform::fs::read_file(ferry_test::real_icinga2_ca_file()));
    return o;
  }

  platform::http::Response send(platform::http::Method method, const std::string& path,
                                std::optional<std::string> body) {
    // "v1/" is appended directly, so the configured address must end in a slash.
    platform::http::Request request(method, ferry_test::real_icinga2_url() + "v1/" + path);
    request.header("Accept", "application/json")
        .basic_auth(ferry_test::real_icinga2_username(), ferry_test::real_icinga2_password());
    // A GET passes no body and then gets no content type either.
    if (body) {
      request.body_bytes("application/json", std::move(*body));
    }
    return m_client.send(request);
  }

  platform::http::Client m_client;
};

// Undoes a change of the shared fixture once: when asked, or at the end of its scope however
// the test ends, so that the tests after it find the fixture as it was.
class Restore {
public:
  explicit Restore(std::function<void()> undo) : m_undo(std::move(undo)) {}
  // A copy would hold the same undo and run it a second time.
  Restore(const Restore&) = delete;
  Restore& operator=(const Restore&) = delete;
  // An exception that leaves a destructor ends the whole program, so a failed undo is reported as
  // a test failure here and the remaining tests still run. A direct call of now() lets the
  // exception through.
  ~Restore() {
    try {
      now();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the Icinga2 fixture was not restored: " << e.what();
    }
  }

  void now() {
    // The member is emptied before the undo runs, so the destructor does nothing after an explicit
    // now(), not even when that call threw.
    if (auto undo = std::exchange(m_undo, nullptr)) {
      undo();
    }
  }

private:
  std::function<void()> m_undo;
};

// An acknowledged problem and a problem in downtime are handled: neither becomes an issue while
// it is so, and both do once it is handled no more.
TEST_F(Icinga2Binary, AnAcknowledgedServiceAndAHostInDowntimeAreNotCreated) {
  // Declared ahead of the guards, as is `author`: their lambdas hold references to both and may
  // run in the destructors, and locals are destroyed in reverse order.
  Icinga2Api icinga2;
  const std::pair<int, int> unhandled{0, 0};
  // The rest makes sense only if both objects start without acknowledgement and downtime. Stopping
  // here leaves a fixture in another state untouched, since no guard exists yet.
  ASSERT_EQ(icinga2.handling("services", "web01!disk"), unhandled);
  ASSERT_EQ(icinga2.handling("hosts", "web01"), unhandled);
  const std::string author = "ferrycat peer test";

  // Each guard is in place before its change, so that a change half made is undone too.
  Restore acknowledgement([&] {
    icinga2.action("remove-acknowledgement", {{"type", "Service"}, {"service", "web01!disk"}});
  });
  icinga2.action("acknowledge-problem",
                 {{"type", "Service"},
                  {"service", "web01!disk"},
                  {"author", author},
                  {"comment", "being looked at"}});
  // Removing by author touches no downtime but the test's own, and finds none when scheduling
  // failed.
  Restore downtime([&] {
    icinga2.action(
        "remove-downtime",
        {{"type", "Downtime"}, {"filter", fmt::format(R"(downtime.author=="{}")", author)}},
        true);
  });
  // Icinga2 takes the times as seconds since the epoch. A fixed downtime that starts now and lasts
  // 3600 seconds is in force at once and doesn't run out during the test.
  const auto start = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  icinga2.action("schedule-downtime",
                 {{"type", "Host"},
                  {"host", "web01"},
                  {"author", author},
                  {"comment", "maintenance"},
                  {"start_time", start},
                  {"end_time", start + 3600},
                  {"fixed", true}});
  // ferrycat must not ask before the changes show in Icinga2, or it would see unhandled problems
  // and create issues. The service is to be acknowledged only, {1, 0}, and the host in downtime
  // only, {0, 1}, so each reason is tested by itself.
  ASSERT_EQ(icinga2.eventually("services", "web01!disk", {1, 0}), std::make_pair(1, 0));
  ASSERT_EQ(icinga2.eventually("hosts", "web01", {0, 1}), std::make_pair(0, 1));

  // Each query matches one object, so no other problem of the fixture can add an issue to the
  // count.
  const std::vector<std::string> disk = {"service", R"(service.name=="disk")"};
  const std::vector<std::string> web01 = {"host", R"(host.name=="web01")"};
  for (const auto& [query, subject] : {std::pair(disk, "Monitoring - web01 - disk"),
                                       std::pair(web01, "Monitoring - Web server 01")}) {
    SCOPED_TRACE(subject);
    const auto result = run({}, query);
    ASSERT_EQ(result.exit_code(), 0) << result.summary();
    EXPECT_THAT(result.out,
                HasSubstr(std::string("No existing issue found for potential issue and tool "
                                      "indicates we should not create one: ") +
                          subject));
  }
  EXPECT_TRUE(redmine.writes().empty());

  // Undone here rather than at the end of the scope, because the second half needs both problems
  // unhandled again.
  acknowledgement.now();
  downtime.now();
  EXPECT_EQ(icinga2.eventually("services", "web01!disk", unhandled), unhandled);
  EXPECT_EQ(icinga2.eventually("hosts", "web01", unhandled), unhandled);
  // The service goes first, which fixes the order in which the two issues are compared below.
  for (const auto& query : {disk, web01}) {
    const auto result = run({}, query);
    ASSERT_EQ(result.exit_code(), 0) << result.summary();
  }
  const auto issues = redmine.issues();
  ASSERT_EQ(issues.size(), 2u);
  EXPECT_EQ(issues[0].subject, "Monitoring - web01 - disk");
  EXPECT_EQ(issues[1].subject, "Monitoring - Web server 01");
}

// The Redmine of the test command: the critical service is created in the project its custom
// variable names, and a second run finds it up to date.
TEST(Icinga2RealRedmine, CreatesTheServiceIssueThenFindsItUpToDate) {
  // The microseconds since the epoch make the subject new for every run, so issues left on the
  // server by earlier runs are not found in its place.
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
  // The second run has the same arguments and subject; it must recognise the issue by them and
  // leave it as it is.
  EXPECT_THAT(second.out, HasSubstr("is up to date"));
  EXPECT_THAT(second.out, Not(HasSubstr("successfully created")));
}

} // namespace
