#include "platform/log/log.hpp"
#include "redmine_client/api/my_account.hpp"
#include "redmine_client/api/redmine.hpp"
#include "redmine_client/tests/support.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace redmine_client::api {
namespace {

using ferry_test::FakeServer;
using ferry_test::Reply;
using ferry_test::redmine_api::redmine_at;
using platform::env::Environment;
using platform::log::CapturedEvent;
using platform::log::CaptureForTest;
using platform::log::Level;
using ::testing::HasSubstr;
using ::testing::Not;

std::vector<CapturedEvent> at_level(const CaptureForTest& capture, Level level) {
  std::vector<CapturedEvent> out;
  for (auto& event : capture.events()) {
    if (event.level == level) {
      out.push_back(event);
    }
  }
  return out;
}

std::string field(const CapturedEvent& event, std::string_view name) {
  for (const auto& [key, value] : event.fields) {
    if (key == name) {
      return value;
    }
  }
  return "<missing>";
}

platform::http::Client client() {
  return platform::http::Client();
}

TEST(FromEnv, ReadsBothVariablesInAnyCase) {
  const Redmine redmine = Redmine::from_env(
      client(),
      Environment{
          {"redmine_URL", "https://r.example/redmine/"}, {"REDMINE_API_KEY", ""}, {"OTHER", "x"}});
  EXPECT_EQ(redmine.redmine_url().href(), "https://r.example/redmine/");
  EXPECT_EQ(platform::debug::to_string(redmine),
            R"(Redmine { redmine_url: Url("https://r.example/redmine/"), api_key: *** })");
}

TEST(FromEnv, Failures) {
  struct Case {
    const char* name;
    Environment environment;
    std::string display;
  };
  const Case cases[] = {
      {"only the url",
       Environment{{"REDMINE_URL", "https://r.example/"}},
       "error when reading environment variables: missing value for field redmine_api_key"},
      {"nothing",
       Environment{},
       "error when reading environment variables: missing value for field redmine_api_key"},
      {"only the key",
       Environment{{"REDMINE_API_KEY", "k"}},
       "error when reading environment variables: missing value for field redmine_url"},
      {"bare host",
       Environment{{"REDMINE_API_KEY", "k"}, {"REDMINE_URL", "redmine.example"}},
       "error when reading environment variables: relative URL without a base"},
      {"both spellings",
       Environment{{"REDMINE_API_KEY", "k"},
                   {"REDMINE_URL", "https://a.example/"},
                   {"redmine_url", "https://b.example/"}},
       "error when reading environment variables: duplicate field `redmine_url`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto error = ferry_test::caught<Error>([&] { Redmine::from_env(client(), c.environment); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), Error::Kind::EnvError);
    EXPECT_EQ(error->display(), c.display);
  }
}

TEST(FromEnv, HostWithPortParsesButNoRequestCanBeResolved) {
  const Redmine redmine = Redmine::from_env(
      client(), Environment{{"REDMINE_API_KEY", "k"}, {"REDMINE_URL", "redmine:3000"}});
  CaptureForTest capture("trace");
  auto error = ferry_test::caught<Error>(
      [&] { redmine.rest(Method::Get, "my/account.json", {}, std::nullopt); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), Error::Kind::UrlParseError);
  EXPECT_TRUE(capture.events().empty());
}

TEST(Rest, ResolvesBelowThePrefixEncodesTheQueryAndSendsTheKey) {
  FakeServer server;
  server.route("GET", "/redmine/issues.json", [](const auto&) { return Reply::json(200, "{}"); });
  server.route("GET", "/issues.json", [](const auto&) { return Reply::json(200, "{}"); });
  server.route(
      "GET", "/redmine/my/account.json", [](const auto&) { return Reply::json(200, "{}"); });

  const Redmine with_slash = redmine_at(server.url("/redmine/"));
  QueryParams params;
  params.push("subject", std::string("Disk full, 100%!~")).push("ids", std::string("1,2"));
  const RestAnswer answer = with_slash.rest(Method::Get, "issues.json", params, std::nullopt);
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, "{}");
  with_slash.rest(Method::Get, "my/account.json", {}, std::nullopt);
  redmine_at(server.url("/redmine")).rest(Method::Get, "issues.json", {}, std::nullopt);

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].target, "/redmine/issues.json?subject=Disk+full%2C+100%25%21%7E&ids=1%2C2");
  EXPECT_EQ(requests[0].header("x-redmine-api-key"), "secret-key");
  EXPECT_EQ(requests[1].target, "/redmine/my/account.json?");
  // Without the trailing slash the last segment of the prefix is replaced.
  EXPECT_EQ(requests[2].target, "/issues.json?");
}

TEST(Rest, SendsTheBodyWithItsMediaTypeAndLogsIt) {
  FakeServer server;
  server.enqueue("POST", "/issues.json", Reply::json(201, R"({"issue":{}})"));
  const Redmine redmine = redmine_at(server.base_url());
  CaptureForTest capture("trace");
  redmine.rest(Method::Post,
               "issues.json",
               {},
               platform::http::Body{"application/json", R"({"issue":{"project_id":1}})"});

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].body, R"({"issue":{"project_id":1}})");
  EXPECT_EQ(requests[0].header("content-type"), "application/json");
  const auto traces = at_level(capture, Level::Trace);
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_EQ(traces[0].message,
            "Request body (Content-Type: application/json):\n{\"issue\":{\"project_id\":1}}");
  EXPECT_EQ(traces[1].message, "Response body:\n{\"issue\":{}}");
  const auto debugs = at_level(capture, Level::Debug);
  ASSERT_EQ(debugs.size(), 1u);
  EXPECT_EQ(debugs[0].target, "redmine_client::api");
  EXPECT_EQ(debugs[0].message, "Calling redmine");
  EXPECT_EQ(field(debugs[0], "url"), server.url("/issues.json?"));
  EXPECT_EQ(field(debugs[0], "method"), "POST");
}

TEST(Rest, NonUtf8BodiesAreLoggedAsBytes) {
  FakeServer server;
  server.enqueue("POST", "/x.json", Reply::text(200, std::string("a\xff\"b", 4)));
  const Redmine redmine = redmine_at(server.base_url());
  CaptureForTest capture("trace");
  redmine.rest(Method::Post, "x.json", {}, platform::http::Body{"application/json", "\xc3"});
  const auto traces = at_level(capture, Level::Trace);
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_EQ(traces[0].message,
            "Request body (Content-Type: application/json) could not be parsed as UTF-8:\n[195]");
  EXPECT_EQ(traces[1].message,
            "Response body that could not be parsed as utf8 because of invalid "
            "utf-8 sequence of 1 bytes from index 1:\nb\"a\\xff\\\"b\"");
}

TEST(Rest, ErrorStatusesAreLoggedAndReturned) {
  struct Case {
    int status;
    std::string body;
    std::string message;
    std::string display;
  };
  const Case cases[] = {
      {404,
       "",
       "Redmine status error (client error): 404 response: Ok(\"\")",
       "HTTP Error response: 404 Not Found"},
      {422,
       R"({"errors":["Subject cannot be blank"]})",
       R"(Redmine status error (client error): 422 response: Ok("{\"errors\":[\"Subject cannot be blank\"]}"))",
       "HTTP Error response: 422 Unprocessable Entity"},
      {503,
       "\xfe",
       "Redmine status error (server error): 503 response: "
       "Err(Utf8Error { valid_up_to: 0, error_len: Some(1) })",
       "HTTP Error response: 503 Service Unavailable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    FakeServer server;
    server.enqueue("GET", "/issues/5.json", Reply::text(c.status, c.body));
    const Redmine redmine = redmine_at(server.base_url());
    CaptureForTest capture("info");
    auto error = ferry_test::caught<Error>(
        [&] { redmine.rest(Method::Get, "issues/5.json", {}, std::nullopt); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), Error::Kind::HttpErrorResponse);
    EXPECT_EQ(error->status(), c.status);
    EXPECT_EQ(error->display(), c.display);
    const auto errors = at_level(capture, Level::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, c.message);
    EXPECT_EQ(field(errors[0], "url"), server.url("/issues/5.json?"));
    EXPECT_EQ(field(errors[0], "method"), "GET");
  }
}

TEST(Rest, OtherStatusesAreSuccessAndRedirectsAreNotFollowed) {
  FakeServer server;
  server.enqueue("PUT", "/issues/1.json", Reply::empty(204));
  server.enqueue(
      "GET", "/old.json", Reply::empty(302).header("Location", server.url("/elsewhere.json")));
  const Redmine redmine = redmine_at(server.base_url());
  EXPECT_EQ(redmine.rest(Method::Put, "issues/1.json", {}, std::nullopt).status, 204);
  EXPECT_EQ(redmine.rest(Method::Get, "old.json", {}, std::nullopt).status, 302);
  EXPECT_EQ(server.requests().size(), 2u);
}

TEST(Rest, SendFailureIsLoggedWithAMaskedPassword) {
  // A port that was listening and is closed again: the connection is refused.
  std::string url;
  {
    FakeServer gone;
    url = "http://user:hunter2@127.0.0.1:" + std::to_string(gone.port()) + "/";
  }
  const Redmine redmine = redmine_at(url);
  CaptureForTest capture("trace");
  auto error = ferry_test::caught<Error>(
      [&] { redmine.rest(Method::Get, "my/account.json", {}, std::nullopt); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), Error::Kind::HttpClientError);
  EXPECT_THAT(error->debug(), Not(HasSubstr("hunter2")));
  const auto errors = at_level(capture, Level::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0].message, HasSubstr("Redmine send error: Connect"));
  for (const auto& event : capture.events()) {
    EXPECT_THAT(event.message, Not(HasSubstr("hunter2")));
    EXPECT_THAT(field(event, "url"), Not(HasSubstr("hunter2")));
  }
  EXPECT_THAT(field(errors[0], "url"), HasSubstr("user:***@127.0.0.1"));
}

TEST(Rest, PasswordOfTheBaseUrlIsSentButNeverLogged) {
  FakeServer server;
  server.enqueue("GET", "/missing.json", Reply::empty(404));
  const std::string base = "http://ops:hunter2@127.0.0.1:" + std::to_string(server.port()) + "/";
  const Redmine redmine = redmine_at(base);
  CaptureForTest capture("trace");
  ferry_test::caught<Error>([&] { redmine.rest(Method::Get, "missing.json", {}, std::nullopt); });
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_THAT(requests[0].header("authorization").value_or(""), Not(::testing::IsEmpty()));
  ASSERT_EQ(capture.events().size(), 3u);
  for (const auto& event : capture.events()) {
    EXPECT_THAT(field(event, "url"), Not(HasSubstr("hunter2")));
    EXPECT_THAT(event.message, Not(HasSubstr("hunter2")));
  }
}

TEST(Rest, TheAccountKeyIsMaskedAtAnyDepthInTheLoggedBody) {
  FakeServer server;
  const std::string body =
      R"({"user":{"id":1,"api_key":"0123abcd","custom":[{"api_key":"deep-secret"}]}})";
  server.enqueue("GET", "/my/account.json", Reply::json(200, body));
  server.enqueue("GET", "/broken.json", Reply::json(200, R"({"api_key":"half-)"));
  server.enqueue("GET",
                 "/deep.json",
                 Reply::json(200,
                             R"({"api_key":"deep-key","x":)" + std::string(100000, '[') +
                                 std::string(100000, ']') + "}"));
  const Redmine redmine = redmine_at(server.base_url());
  CaptureForTest capture("trace");
  EXPECT_EQ(redmine.rest(Method::Get, "my/account.json", {}, std::nullopt).body, body);
  redmine.rest(Method::Get, "broken.json", {}, std::nullopt);
  redmine.rest(Method::Get, "deep.json", {}, std::nullopt);
  const auto traces = at_level(capture, Level::Trace);
  ASSERT_EQ(traces.size(), 3u);
  EXPECT_EQ(traces[0].message,
            R"(Response body:
{"user":{"api_key":"***","custom":[{"api_key":"***"}],"id":1}})");
  EXPECT_THAT(traces[1].message, Not(HasSubstr("half-")));
  EXPECT_THAT(traces[2].message, Not(HasSubstr("deep-key")));
}

TEST(IssueUrl, KeepsSchemeHostAndPortButNotThePrefix) {
  const Redmine redmine = redmine_at("https://u:pw@r.example:8443/redmine/?x=1#f");
  EXPECT_EQ(redmine.issue_url(42).href(), "https://u:pw@r.example:8443/issues/42");
  EXPECT_EQ(redmine_at("http://r.example/").issue_url(0).href(), "http://r.example/issues/0");
}

} // namespace
} // namespace redmine_client::api
