#include "artifacthub_client/apis/content_type.hpp"
#include "artifacthub_client/apis/packages_api.hpp"
#include "artifacthub_client/apis/urlencode.hpp"
#include "artifacthub_client/testdata/answers.hpp"
#include "tests/support/expect_error/expect_error.hpp"
#include "tests/support/fake_server/fake_server.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace artifacthub_client::apis {
namespace {

using configuration::Configuration;
using ferry_test::FakeServer;
using ferry_test::Reply;
using packages_api::get_helm_package_details;
using packages_api::GetHelmPackageDetailsError;
using CallError = Error<GetHelmPackageDetailsError>;

const std::string k_version =
    R"([{"version":"1.0.0","app_version":"2","ts":0,"prerelease":false,"contains_security_updates":false}])";

Configuration config_for(const FakeServer& server) {
  Configuration c = Configuration::create();
  c.base_path = server.url("/api/v1");
  c.user_agent = "ferrycat-test";
  return c;
}

std::optional<CallError> call_error(const Configuration& c, std::string_view repo = "bitnami",
                                    std::string_view package = "nginx") {
  return ferry_test::caught<CallError>([&] { get_helm_package_details(c, repo, package); });
}

TEST(ArtifactHubSettings, ClassifyMediaTypesCaseSensitively) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"application/json", "Json"},
      {"application/problem+json", "Json"},
      {"application/json; charset=utf-8", "Json"},
      {"text/plain", "Text"},
      {"text/plain; charset=iso-8859-1", "Text"},
      {"Application/json", R"(Unsupported("Application/json"))"},
      {"text/html", R"(Unsupported("text/html"))"},
      {"", R"(Unsupported(""))"},
  };
  for (const auto& [media_type, expected] : cases) {
    SCOPED_TRACE(media_type);
    EXPECT_EQ(platform::debug::to_string(ContentType::from(media_type)), expected);
  }
}

TEST(ArtifactHubSettings, DefaultsBoundEveryExchangeAndMaskCredentials) {
  EXPECT_EQ(urlencode("a/b c~+é*-._"), "a%2Fb+c%7E%2B%C3%A9*-._");

  Configuration c = Configuration::create();
  EXPECT_EQ(c.base_path, "/api/v1");
  ASSERT_TRUE(c.user_agent);
  ASSERT_TRUE(c.client);
  EXPECT_EQ(c.client->options().timeout, std::chrono::milliseconds(std::chrono::minutes(10)));
  EXPECT_FALSE(c.basic_auth || c.oauth_access_token || c.bearer_access_token || c.api_key);

  c.user_agent = "ua";
  c.basic_auth = configuration::BasicAuth{"user", "pw-secret"};
  c.bearer_access_token = "tok-secret";
  c.api_key = configuration::ApiKey{"Bearer", "key-secret"};
  EXPECT_EQ(platform::debug::to_string(c),
            R"(Configuration { base_path: "/api/v1", user_agent: Some("ua"), client: Client, )"
            R"(basic_auth: Some(("user", Some(***))), oauth_access_token: None, )"
            R"(bearer_access_token: Some(***), api_key: Some(ApiKey { prefix: Some("Bearer"), )"
            R"(key: *** }) })");

  // A base with user information keeps its form but not its password.
  c.base_path = "https://bot:S3cretPW@Hub.example:443/api/v1";
  EXPECT_THAT(platform::debug::to_string(c),
              ::testing::StartsWith(
                  R"(Configuration { base_path: "https://bot:***@Hub.example:443/api/v1", )"));
}

TEST(ArtifactHubClient, RequestsTheEncodedPathWithOnlyTheUserAgent) {
  FakeServer server;
  const auto answer = Reply::json(200, ferry_test::artifacthub::minimal_package(k_version));
  server.enqueue("GET", "/api/v1/packages/helm/my+repo/a%2Fb", answer);
  server.enqueue("GET", "/api/v1/packages/helm/%C3%A9/x%7Ey", answer);
  const auto c = config_for(server);
  EXPECT_EQ(get_helm_package_details(c, "my repo", "a/b").available_versions.at(0).version,
            "1.0.0");
  get_helm_package_details(c, "\xC3\xA9", "x~y");

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2U);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/api/v1/packages/helm/my+repo/a%2Fb");
  EXPECT_EQ(requests[1].target, "/api/v1/packages/helm/%C3%A9/x%7Ey");
  EXPECT_EQ(requests[0].header("user-agent"), "ferrycat-test");
  EXPECT_EQ(requests[0].header("authorization"), std::nullopt);
  EXPECT_EQ(requests[0].header("x-api-key"), std::nullopt);
  EXPECT_TRUE(requests[0].body.empty());
}

TEST(ArtifactHubClient, ReadsBodiesByTheirMediaTypeAndCharset) {
  FakeServer server;
  const auto c = config_for(server);
  const std::string path = "/api/v1/packages/helm/bitnami/nginx";
  const std::string latin1 = ferry_test::artifacthub::minimal_package(
      R"([{"version":"1","app_version":"caf)"
      "\xE9"
      R"(","ts":0,"prerelease":false,"contains_security_updates":false}])");
  server.enqueue(
      "GET", path, Reply{200, {{"Content-Type", "application/json; charset=ISO-8859-1"}}, latin1});
  EXPECT_EQ(get_helm_package_details(c, "bitnami", "nginx").available_versions.at(0).app_version,
            "caf\xC3\xA9");
  server.enqueue("GET",
                 path,
                 Reply{200,
                       {{"Content-Type", "application/problem+json"}},
                       ferry_test::artifacthub::minimal_package()});
  EXPECT_TRUE(get_helm_package_details(c, "bitnami", "nginx").available_versions.empty());

  struct Case {
    Reply reply;
    std::string display;
  };
  const std::string any = ferry_test::artifacthub::minimal_package();
  const Case cases[] = {
      // Without a body: the fake server would label a body as text/plain.
      {Reply{200, {}, ""},
       "error in JSON: Received `application/octet-stream` content type response that cannot be "
       "converted to `models::HelmPackage`"},
      {Reply{200, {{"Content-Type", "text/plain; charset=utf-8"}}, any},
       "error in JSON: Received `text/plain` content type response that cannot be converted to "
       "`models::HelmPackage`"},
      {Reply{200, {{"Content-Type", "Application/json"}}, any},
       "error in JSON: Received `Application/json` content type response that cannot be converted "
       "to `models::HelmPackage`"},
      {Reply{200, {{"Content-Type", "application/json\xC3\xA9"}}, any},
       "error in JSON: Received `application/octet-stream` content type response that cannot be "
       "converted to `models::HelmPackage`"},
      {Reply{302, {{"Content-Type", "text/html"}, {"Location", "/elsewhere"}}, "<a>moved</a>"},
       "error in JSON: Received `text/html` content type response that cannot be converted to "
       "`models::HelmPackage`"},
      {Reply::json(200, R"({"name":"x"})"),
       "error in JSON: missing field `normalized_name` at line 1 column 12"},
      {Reply::json(200,
                   R"({"name":"nginx","normalized_name":"nginx",)"
                   R"("package_id":"0e6b1a2c-2f0e-4d3b-9a55-3c1d2e4f5a6b","prerelease":false})"),
       "error in JSON: missing field `repository` at line 1 column 113"},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(one.display);
    server.enqueue("GET", path, one.reply);
    const auto error = call_error(c);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), CallError::Kind::Json);
    EXPECT_EQ(error->display(), one.display);
    EXPECT_EQ(error->cause(), error->json());
  }
}

TEST(ArtifactHubClient, ErrorStatusesKeepTheBodyAndReadTheEntityByShape) {
  FakeServer server;
  const auto c = config_for(server);
  struct Case {
    Reply reply;
    std::string debug;
  };
  const Case cases[] = {
      {Reply::json(404, R"({"message":"not found"})"),
       R"(ResponseError(ResponseContent { status: 404, content: "{\"message\":\"not found\"}", )"
       R"(entity: Some(Status404(Error { message: Some("not found") })) }))"},
      {Reply::json(500, R"( {"message":"boom","code":7} )"),
       R"(ResponseError(ResponseContent { status: 500, content: " {\"message\":\"boom\",\"code\":7} ", )"
       R"(entity: Some(Status404(Error { message: Some("boom") })) }))"},
      {Reply{503, {{"Content-Type", "text/html"}}, "<html>down</html>"},
       R"(ResponseError(ResponseContent { status: 503, content: "<html>down</html>", entity: None }))"},
      {Reply::empty(429),
       R"(ResponseError(ResponseContent { status: 429, content: "", entity: None }))"},
      {Reply::json(429, "[]"),
       R"(ResponseError(ResponseContent { status: 429, content: "[]", entity: Some(Status429) }))"},
      {Reply::json(404, R"(["gone"])"),
       R"(ResponseError(ResponseContent { status: 404, content: "[\"gone\"]", )"
       R"(entity: Some(Status404(Error { message: Some("gone") })) }))"},
      {Reply::json(404, "[1,2]"),
       R"(ResponseError(ResponseContent { status: 404, content: "[1,2]", entity: Some(UnknownValue([1,2])) }))"},
      {Reply::json(400, R"({"message":"a","message":"b"})"),
       R"(ResponseError(ResponseContent { status: 400, content: "{\"message\":\"a\",\"message\":\"b\"}", )"
       R"(entity: Some(UnknownValue({"message":"b"})) }))"},
      {Reply::json(400, R"({"message":5})"),
       R"(ResponseError(ResponseContent { status: 400, content: "{\"message\":5}", )"
       R"(entity: Some(UnknownValue({"message":5})) }))"},
      {Reply::json(599, "{} {}"),
       R"(ResponseError(ResponseContent { status: 599, content: "{} {}", entity: None }))"},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(one.debug);
    server.enqueue("GET", "/api/v1/packages/helm/bitnami/nginx", one.reply);
    const auto error = call_error(c);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), CallError::Kind::ResponseError);
    EXPECT_EQ(error->debug(), one.debug);
    EXPECT_EQ(error->cause(), nullptr);
  }
  server.enqueue("GET", "/api/v1/packages/helm/bitnami/nginx", Reply::json(404, "{}"));
  EXPECT_EQ(call_error(c)->display(), "error in response: status code 404 Not Found");
  server.enqueue("GET", "/api/v1/packages/helm/bitnami/nginx", Reply::json(599, "{}"));
  EXPECT_EQ(call_error(c)->display(), "error in response: status code 599 <unknown status code>");
}

TEST(ArtifactHubClient, FailedExchangesAreHttpClientErrors) {
  Configuration relative = Configuration::create();
  auto error = call_error(relative);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), CallError::Kind::HttpClient);
  EXPECT_EQ(error->http_client()->kind(), platform::http::Error::Kind::Builder);
  EXPECT_TRUE(error->display().starts_with("error in HTTP client: ")) << error->display();

  // A server that stops answering: the exchange ends at the client's bound.
  FakeServer server;
  Configuration slow = config_for(server);
  platform::http::ClientOptions options;
  options.timeout = std::chrono::milliseconds(200);
  slow.client = std::make_shared<platform::http::Client>(options);
  Reply late = Reply::json(200, ferry_test::artifacthub::minimal_package());
  late.delay = std::chrono::milliseconds(3000);
  server.enqueue("GET", "/api/v1/packages/helm/bitnami/nginx", late);
  error = call_error(slow);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), CallError::Kind::HttpClient);
  EXPECT_EQ(error->http_client()->kind(), platform::http::Error::Kind::Timeout);
  EXPECT_EQ(error->cause(), error->http_client());
  EXPECT_TRUE(error->debug().starts_with("HttpClient(Timeout {")) << error->debug();
}

} // namespace
} // namespace artifacthub_client::apis
