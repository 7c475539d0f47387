#include "icinga2_client/api/blocking.hpp"
#include "icinga2_client/api/query.hpp"
#include "icinga2_client/testdata/answers.hpp"
#include "icinga2_client/types/query.hpp"
#include "platform/fs/fs.hpp"
#include "platform/log/log.hpp"
#include "tests/support/expect_error/expect_error.hpp"
#include "tests/support/fake_server/fake_server.hpp"
#include "tests/support/fake_server/raw_server.hpp"
#include "tests/support/fake_server/test_pki.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace icinga2_client::api::blocking {
namespace {

using ferry_test::FakeServer;
using ferry_test::Reply;
using query::monitoring_objects::host::ListHostsBuilder;
using query::monitoring_objects::service::ListServicesBuilder;
using types::enums::IcingaObjectType;
using types::filter::IcingaFilter;
using types::query::HostsAnswer;
using types::query::ServicesAnswer;

constexpr const char* k_password = "pa:ss w0rd";

Icinga2 client_for(const FakeServer& server,
                   const std::optional<std::filesystem::path>& ca = ferry_test::test_ca_file(),
                   const std::string& base = "") {
  return Icinga2::from_parts(
      base.empty() ? server.base_url() : base, ca, config::Icinga2Auth::basic("root", k_password));
}

ServicesAnswer services(Icinga2& client) {
  return client.rest<ServicesAnswer>(
      ListServicesBuilder()
          .filter(IcingaFilter{IcingaObjectType::Service, "service.state==2", {}})
          .build());
}

// The events of the exchange as "LEVEL message [url method]".
std::vector<std::string> events(const platform::log::CaptureForTest& capture) {
  std::vector<std::string> out;
  for (const auto& e : capture.events()) {
    EXPECT_EQ(e.target, k_log_target);
    std::string line(platform::log::level_name(e.level));
    line += " ";
    line += e.message;
    for (const auto& [name, value] : e.fields) {
      line.append(" ").append(name).append("=").append(value);
    }
    out.push_back(line);
  }
  return out;
}

TEST(Icinga2Exchange, SendsAFilteredQueryAsPostWithTheOverride) {
  FakeServer server(FakeServer::Scheme::Https);
  server.enqueue(
      "POST",
      "/v1/objects/services",
      Reply::json(200, ferry_test::icinga2::services_answer(ferry_test::icinga2::service_attrs())));
  auto client = client_for(server);
  platform::log::CaptureForTest capture("trace");
  const auto answer = services(client);
  ASSERT_EQ(answer.results.size(), 1U);
  EXPECT_EQ(answer.results[0].attrs.host_name.text, "web01");

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1U);
  const auto& r = requests[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, "/v1/objects/services");
  EXPECT_EQ(r.body, R"({"type":"Service","filter":"service.state==2","filter_vars":{}})");
  EXPECT_EQ(r.header("X-HTTP-Method-Override"), "GET");
  EXPECT_EQ(r.header("Content-Type"), "application/json");
  EXPECT_EQ(r.header("Accept"), "application/json");
  EXPECT_EQ(r.header("User-Agent"), "pollwren/0.5.5");
  EXPECT_EQ(r.header("Authorization"), platform::http::basic_authorization("root", k_password));
  EXPECT_EQ(r.header_values("Authorization").size(), 1U);

  const auto lines = events(capture);
  ASSERT_EQ(lines.size(), 4U);
  EXPECT_EQ(lines[0], "TRACE Sending GET request with body as POST via X-HTTP-Method-Override");
  EXPECT_EQ(lines[1],
            "TRACE Request body:\nIcingaFilter {\n    object_type: Service,\n    filter: "
            "\"service.state==2\",\n    filter_vars: {},\n}");
  EXPECT_EQ(lines[2],
            "TRACE Response body:\n" +
                ferry_test::icinga2::services_answer(ferry_test::icinga2::service_attrs()));
  EXPECT_EQ(lines[3].rfind("TRACE Parsed response body:\nResultsWrapper {\n    results: [\n", 0),
            0U);
  for (const auto& line : capture.lines()) {
    EXPECT_EQ(line.find("pa:ss"), std::string::npos) << line;
    EXPECT_EQ(line.find(r.header("Authorization").value_or("?").substr(6)), std::string::npos)
        << line;
  }
}

TEST(Icinga2Exchange, SendsAQueryWithoutFilterAsPlainGet) {
  FakeServer server(FakeServer::Scheme::Https);
  server.enqueue("GET", "/icinga/v1/objects/hosts", Reply::json(200, R"({"results":[]})"));
  // User information of the base URL goes neither on the wire nor into the log.
  auto client = client_for(server,
                           ferry_test::test_ca_file(),
                           "https://someone:urlsecret@127.0.0.1:" + std::to_string(server.port()) +
                               "/icinga/");
  platform::log::CaptureForTest capture("trace");
  EXPECT_TRUE(client.rest<HostsAnswer>(ListHostsBuilder().build()).results.empty());
  const auto r = server.requests().at(0);
  EXPECT_EQ(r.method, "GET");
  EXPECT_EQ(r.body, "");
  EXPECT_FALSE(r.header("X-HTTP-Method-Override"));
  EXPECT_EQ(r.header("Authorization"), platform::http::basic_authorization("root", k_password));
  for (const auto& line : capture.lines()) {
    EXPECT_EQ(line.find("urlsecret"), std::string::npos) << line;
    EXPECT_EQ(line.find("someone"), std::string::npos) << line;
  }
  EXPECT_EQ(events(capture),
            (std::vector<std::string>{
                "TRACE Response body:\n{\"results\":[]}",
                "TRACE Parsed response body:\nResultsWrapper {\n    results: [],\n}"}));
}

TEST(Icinga2Exchange, ReportsErrorStatusesParsingFailuresAndTheValueAtThePath) {
  FakeServer server(FakeServer::Scheme::Https);
  auto bad = ferry_test::icinga2::service_attrs();
  bad["last_check_result"]["state"] = 5;
  const auto good = ferry_test::icinga2::result(ferry_test::icinga2::service_attrs(), "Service");
  const std::string third_bad =
      nlohmann::json{{"results", {good, good, ferry_test::icinga2::result(bad, "Service")}}}.dump();
  const std::string url = server.url("/v1/objects/services");
  const std::string fields = " url=" + url + " method=GET";
  struct Case {
    const char* what;
    Reply reply;
    std::vector<std::string> errors;
    std::string display;
  };
  const std::vector<Case> cases = {
      {"404 with an error object",
       Reply::json(404, R"({"error":404,"status":"No objects found."})"),
       {"ERROR Icinga2 status error (client error): 404" + fields,
        "ERROR Parsing failed at path .: missing field `results` at line 1 column 42",
        R"(ERROR Value in location path references is: {"error":404,"status":"No objects found."})"},
       "error in json serialization/deserialization: missing field `results` at line 1 column 42"},
      {"500 whose body reads",
       Reply::json(500, R"({"results":[]})"),
       {"ERROR Icinga2 status error (server error): 500" + fields},
       "error response with status: 500 Internal Server Error"},
      {"503 with an empty body",
       Reply::empty(503),
       {"ERROR Icinga2 status error (server error): 503" + fields},
       "empty response body with status: 503 Service Unavailable"},
      {"200 with an empty body", Reply::empty(200), {}, "empty response body with status: 200 OK"},
      {"a body that breaks off",
       Reply::json(200, R"({"results":[{"attrs":)"),
       {"ERROR Parsing failed at path results[0].attrs: EOF while parsing a value at line 1 "
        "column 21"},
       "error in json serialization/deserialization: results[0].attrs: EOF while parsing a "
       "value at line 1 column 21"},
      {"a bad state in the third result",
       Reply::json(200, third_bad),
       {"ERROR Parsing failed at path results[2].attrs: invalid value: 5, expected one of: 0, 1, "
        "2, 3, 4, 99 at line 1 column " +
            std::to_string(third_bad.find(",\"joins\"", third_bad.rfind("\"attrs\""))),
        "ERROR Value in location path references is: " + bad.dump()},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server.enqueue("POST", "/v1/objects/services", c.reply);
    auto client = client_for(server);
    platform::log::CaptureForTest capture("error");
    const auto error = ferry_test::caught<error::Error>([&] { services(client); });
    ASSERT_TRUE(error);
    if (!c.display.empty()) {
      EXPECT_EQ(error->display(), c.display);
    }
    EXPECT_EQ(events(capture), c.errors);
  }
}

TEST(Icinga2Exchange, LogsABodyThatIsNotUtf8AsEscapedBytes) {
  FakeServer server(FakeServer::Scheme::Https);
  server.enqueue("POST", "/v1/objects/services", Reply::json(200, "{\"results\":[]}\xff\n"));
  server.enqueue("POST", "/v1/objects/services", Reply::json(200, "{\"results\":[\"\xff\"]}"));
  auto client = client_for(server);
  platform::log::CaptureForTest capture("trace");
  EXPECT_TRUE(services(client).results.empty());
  EXPECT_TRUE(ferry_test::caught<error::Error>([&] { services(client); }));
  const auto lines = events(capture);
  EXPECT_EQ(lines.at(2),
            "TRACE Response body that could not be parsed as utf8 because of invalid utf-8 "
            "sequence of 1 bytes from index 14:\nb\"{\\\"results\\\":[]}\\xff\\n\"");
}

TEST(Icinga2Exchange, ARefusedConnectionIsASendError) {
  int port = 0;
  {
    FakeServer gone(FakeServer::Scheme::Https);
    port = gone.port();
  }
  auto client = Icinga2::from_parts("https://127.0.0.1:" + std::to_string(port) + "/",
                                    ferry_test::test_ca_file(),
                                    config::Icinga2Auth::basic("root", k_password));
  platform::log::CaptureForTest capture("trace");
  const auto error = ferry_test::caught<error::Error>([&] { services(client); });
  ASSERT_TRUE(error);
  ASSERT_TRUE(error->get_if<error::HttpClientError>());
  EXPECT_EQ(error->display().rfind("curl error: ", 0), 0U);
  const auto lines = events(capture);
  ASSERT_EQ(lines.size(), 3U);
  EXPECT_EQ(lines[2].rfind("ERROR Icinga2 send error: Connect {", 0), 0U);
  EXPECT_NE(lines[2].find(" url=https://127.0.0.1:" + std::to_string(port) +
                          "/v1/objects/services method=GET"),
            std::string::npos);
}

TEST(Icinga2Exchange, AnAnswerCutOffInsideItsHeadIsASendError) {
  ferry_test::RawServer server("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n");
  auto client = Icinga2::from_parts(
      server.url("/"), std::nullopt, config::Icinga2Auth::basic("root", k_password));
  platform::log::CaptureForTest capture("trace");
  const std::string url = server.url("/v1/objects/services");
  EXPECT_EQ(ferry_test::display_of<error::Error>([&] { services(client); }),
            "curl error: error sending request for url (" + url +
                "): the answer ended inside its header block");
  const auto lines = events(capture);
  ASSERT_EQ(lines.size(), 3U);
  EXPECT_EQ(lines[2],
            "ERROR Icinga2 send error: Send { url: \"" + url +
                "\", message: \"the answer ended inside its header block\" } url=" + url +
                " method=GET");
}

// The configured CA is the only root: another CA's server is refused, only the first
// certificate of the file counts, and the OpenSSL environment variables add nothing.
TEST(Icinga2Exchange, TrustsTheConfiguredCaAndNothingElse) {
  FakeServer server(FakeServer::Scheme::Https);
  server.route("POST", "/v1/objects/services", [](const ferry_test::RecordedRequest&) {
    return Reply::json(200, R"({"results":[]})");
  });
  platform::fs::TempDir dir{"ferry-test-"};
  const auto test_first = dir.path() / "test-first.pem";
  const auto other_first = dir.path() / "other-first.pem";
  std::ofstream(test_first) << ferry_test::test_ca_pem() << ferry_test::other_ca_pem();
  std::ofstream(other_first) << ferry_test::other_ca_pem() << ferry_test::test_ca_pem();

  const auto outcome = [&](const std::filesystem::path& ca) {
    auto client = client_for(server, ca);
    return ferry_test::outcome_of<error::Error>(
        [&] { services(client); },
        "trusted",
        [](const error::Error& e) {
          const auto* http = e.get_if<error::HttpClientError>();
          return http && http->value.kind() == platform::http::Error::Kind::Tls
                     ? std::string("refused")
                     : e.debug();
        });
  };
  EXPECT_EQ(outcome(ferry_test::test_ca_file()), "trusted");
  EXPECT_EQ(outcome(test_first), "trusted");
  EXPECT_EQ(outcome(ferry_test::other_ca_file()), "refused");
  EXPECT_EQ(outcome(other_first), "refused");

  ::setenv("SSL_CERT_FILE", ferry_test::test_ca_file().c_str(), 1);
  ::setenv("SSL_CERT_DIR", ferry_test::test_ca_file().parent_path().c_str(), 1);
  EXPECT_EQ(outcome(ferry_test::other_ca_file()), "refused");
  ::unsetenv("SSL_CERT_FILE");
  ::unsetenv("SSL_CERT_DIR");
}

} // namespace
} // namespace icinga2_client::api::blocking
