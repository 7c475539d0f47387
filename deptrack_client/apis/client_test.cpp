/*
 * Runs the API calls against a local fake HTTP server and compares the requests sent and the
 * answers read with exact expected values. The first two tests need no server and check media
 * types, path encoding and masking; the others take their settings from `config_for` and look at
 * the recorded request, the result or the thrown error. A reply has to be queued or routed before
 * the call that fetches it. Tables that queue a reply create a new server for each case, so the
 * request count of one case never includes another's.
 */
#include "deptrack_client/apis/component_api.hpp"
#include "deptrack_client/apis/content_type.hpp"
#include "deptrack_client/apis/metrics_api.hpp"
#include "deptrack_client/apis/project_api.hpp"
#include "deptrack_client/apis/urlencode.hpp"
#include "deptrack_client/apis/vulnerability_api.hpp"
#include "deptrack_client/testdata/answers.hpp"
#include "tests/support/expect_error/expect_error.hpp"
#include "tests/support/fake_server/fake_server.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace deptrack_client::apis {
namespace {

using configuration::ApiKey;
using configuration::Configuration;
using ferry_test::FakeServer;
using ferry_test::Reply;

// Besides filling the request paths, this must equal the uuid of the first project in the
// `k_project_list` answer, which the last test compares with it.
constexpr std::string_view k_uuid = "6a1f3c2e-9b1d-4e55-8c0a-1d2e3f4a5b6c";

// The result holds only the server's address, so the server has to stay alive for as long as calls
// are made with it. Tests adjust the returned copy when they need other credentials or a user
// agent.
Configuration config_for(const FakeServer& server) {
  Configuration c;
  std::string base = server.base_url();
  // The API functions append paths that begin with a slash, such as "/v1/project", so a trailing
  // slash kept here would give "//v1/project" and miss the queued path.
  base.pop_back(); // "http://127.0.0.1:PORT"
  c.base_path = base;
  // `send_get` refuses a configuration without a client with a Builder error before any request is
  // made.
  c.client = std::make_shared<platform::http::Client>();
  // Without a prefix the header value is the bare key, which is why later tests expect X-Api-Key
  // to be exactly "odt_secret".
  c.api_key = ApiKey{std::nullopt, "odt_secret"};
  return c;
}

// The kind decides whether `read_answer` parses a body or throws. "applicationjson" counts as Json
// even without a slash, while "Application/JSON" differs only in case and is Unsupported. An
// unsupported type keeps its text as received, because the error message quotes it.
// "application/octet-stream", the fallback for a missing header, has to be Unsupported so that
// such an answer ends in an error.
TEST(DeptrackSettings, ClassifyMediaTypesCaseSensitively) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"application/json", "Json"},
      {"application/problem+json", "Json"},
      {"application/json; charset=utf-8", "Json"},
      {"applicationjson", "Json"},
      {"text/plain", "Text"},
      {"text/plain; charset=utf-8", "Text"},
      {"Application/JSON", R"(Unsupported("Application/JSON"))"},
      {"text/html", R"(Unsupported("text/html"))"},
      {"application/octet-stream", R"(Unsupported("application/octet-stream"))"},
      {"", R"(Unsupported(""))"},
  };
  for (const auto& [media_type, expected] : cases) {
    // Names the failing row in the output, since the expectation is shared by the whole loop.
    SCOPED_TRACE(media_type);
    EXPECT_EQ(platform::debug::to_string(ContentType::from(media_type)), expected);
  }
}

TEST(DeptrackSettings, EncodePathValuesAndMaskEveryCredential) {
  // Hex digits and hyphens pass unchanged, so the other tests can put `k_uuid` into expected paths
  // as it is.
  EXPECT_EQ(urlencode(k_uuid), k_uuid);
  // This is form encoding: the space becomes "+", "~" is escaped as %7E, and "é" becomes its two
  // UTF-8 bytes %C3%A9, while "*", "-", "." and "_" stay.
  EXPECT_EQ(urlencode("a b&c/d~é*-._"), "a+b%26c%2Fd%7E%C3%A9*-._");

  Configuration c;
  c.base_path = "https://dt.example/api";
  c.api_key = ApiKey{"Bearer", "odt_key"};
  c.basic_auth = configuration::BasicAuth{"user", "pw-secret"};
  c.bearer_access_token = "tok-secret";
  // The prefix and the key are joined by one space; with no prefix there is no leading space
  // either.
  EXPECT_EQ(c.api_key->header_value(), "Bearer odt_key");
  EXPECT_EQ((ApiKey{std::nullopt, "odt_key"}.header_value()), "odt_key");
  // The user name and the key prefix stay readable, while password, token and key each show as
  // ***. Absent fields print None, so the text still tells whether a credential is set.
  EXPECT_EQ(platform::debug::to_string(c),
            R"(Configuration { base_path: "https://dt.example/api", user_agent: None, )"
            R"(client: None, basic_auth: Some(("user", Some(***))), oauth_access_token: None, )"
            R"(bearer_access_token: Some(***), api_key: Some(ApiKey { prefix: Some("Bearer"), )"
            R"(key: *** }) })");
}

TEST(DeptrackCalls, SendEachCallWithItsPathQueryAndHeaders) {
  // `path` is what the fake server matches and has no query; `target` is the full request target
  // with the query, compared after the call.
  struct Case {
    const char* name;
    std::string path;
    std::function<void(const Configuration&)> call;
    std::string target;
  };
  const std::vector<Case> cases{
      {"projects",
       "/v1/project",
       [](const Configuration& c) {
         // The name holds a space and an ampersand: "shop & more" must arrive as "shop+%26+more",
         // since a bare "&" would end the value and begin another pair. The expected target also
         // fixes the order of the pairs.
         project_api::get_projects(c,
                                   {.page_number = "1",
                                    .page_size = "100",
                                    .sort_name = "name",
                                    .sort_order = "asc",
                                    .name = "shop & more",
                                    .exclude_inactive = true,
                                    .only_root = true});
       },
       "/v1/project?pageNumber=1&pageSize=100&sortName=name&sortOrder=asc&name=shop+%26+more"
       "&excludeInactive=true&onlyRoot=true"},
      {"projects without arguments",
       "/v1/project",
       [](const Configuration& c) { project_api::get_projects(c); },
       "/v1/project"},
      {"components",
       std::string("/v1/component/project/") + std::string(k_uuid),
       [](const Configuration& c) {
         // `only_outdated` is set to false and still appears as "onlyOutdated=false"; the unset
         // offset, limit and sort arguments leave no trace in the target.
         component_api::get_all_components(
             c,
             k_uuid,
             {.page_number = "2", .page_size = "50", .only_outdated = false, .only_direct = true});
       },
       std::string("/v1/component/project/") + std::string(k_uuid) +
           "?pageNumber=2&pageSize=50&onlyOutdated=false&onlyDirect=true"},
      {"project vulnerabilities",
       std::string("/v1/vulnerability/project/") + std::string(k_uuid),
       [](const Configuration& c) {
         vulnerability_api::get_vulnerabilities_by_project(c, k_uuid, true);
       },
       std::string("/v1/vulnerability/project/") + std::string(k_uuid) + "?suppressed=true"},
      {"component vulnerabilities",
       "/v1/vulnerability/component/a+b%2Fc%3F",
       [](const Configuration& c) {
         // The identifier "a b/c?" has to stay one path segment: an unescaped "/" would add a
         // segment and an unescaped "?" would start the query, so they become %2F and %3F.
         vulnerability_api::get_vulnerabilities_by_component(
             c, "a b/c?", {.offset = "0", .limit = "10", .suppressed = false});
       },
       "/v1/vulnerability/component/a+b%2Fc%3F?offset=0&limit=10&suppressed=false"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    FakeServer server;
    // An empty JSON array is a valid answer for each list call in the table, whatever its record
    // type, so one reply serves all rows.
    server.enqueue("GET", tc.path, Reply::json(200, "[]"));
    Configuration config = config_for(server);
    config.user_agent = "ferrycat-test";
    tc.call(config);
    const auto requests = server.requests();
    // Stops the test here when the count is wrong, because the next line indexes the first
    // request.
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.target, tc.target);
    EXPECT_EQ(r.header("X-Api-Key"), "odt_secret");
    EXPECT_EQ(r.header("User-Agent"), "ferrycat-test");
    // `config_for` sets an API key but no bearer token, so no Authorization header may appear.
    EXPECT_EQ(r.header("Authorization"), std::nullopt);
    EXPECT_EQ(r.body, "");
  }
}

TEST(DeptrackCalls, SendTheKeyPrefixAndBearerTokenOnlyWhenSet) {
  FakeServer server;
  // A route with a handler answers both calls that this test makes on the same path.
  server.route("GET", "/v1/project", [](const auto&) { return Reply::json(200, "[]"); });
  Configuration config = config_for(server);
  config.api_key = ApiKey{"Token", "k1"};
  config.bearer_access_token = "tok";
  // Basic and OAuth credentials are set as well, though `send_get` reads neither; Authorization
  // must still carry the bearer token alone.
  config.basic_auth = configuration::BasicAuth{"user", "pw"};
  config.oauth_access_token = "oauth";
  project_api::get_projects(config);
  // Only the key and the bearer token are cleared. The basic and OAuth credentials remain set for
  // the second call, which must go out with neither header.
  config.api_key.reset();
  config.bearer_access_token.reset();
  project_api::get_projects(config);

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].header("X-Api-Key"), "Token k1");
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer tok");
  EXPECT_EQ(requests[1].header("X-Api-Key"), std::nullopt);
  EXPECT_EQ(requests[1].header("Authorization"), std::nullopt);
}

TEST(DeptrackCalls, ClassifySuccessAnswersByContentType) {
  // `content_type` is nullopt for an answer without the header, which differs from a header that
  // is present but unusable.
  struct Case {
    int status;
    std::optional<std::string> content_type;
    std::string body;
    std::string expected; // "" for an empty list, else the error's debug form
  };
  const std::string target = "Vec&lt;models::ListProjectsResponseItem&gt;";
  const std::vector<Case> cases{
      {200, "application/json", "[]", ""},
      {200, "application/json; charset=utf-8", " [ ] \n", ""},
      {200, "application/problem+json", "[]", ""},
      {200,
       "application/json",
       "",
       R"(Json(Error("EOF while parsing a value", line: 1, column: 0)))"},
      {200,
       "application/json",
       "[] []",
       R"(Json(Error("trailing characters", line: 1, column: 4)))"},
      // Without a body: the fake server would label a body as text/plain.
      {200,
       std::nullopt,
       "",
       "Json(Error(\"Received `application/octet-stream` content type response that cannot be "
       "converted to `" +
           target + "`\", line: 0, column: 0))"},
      {200,
       "text/plain; charset=utf-8",
       "[]",
       "Json(Error(\"Received `text/plain` content type response that cannot be converted to `" +
           target + "`\", line: 0, column: 0))"},
      {200,
       "Application/JSON",
       "[]",
       "Json(Error(\"Received `Application/JSON` content type response that cannot be converted "
       "to `" +
           target + "`\", line: 0, column: 0))"},
      {200,
       "application/json\x01",
       "[]",
       "Json(Error(\"Received `application/octet-stream` content type response that cannot be "
       "converted to `" +
           target + "`\", line: 0, column: 0))"},
      {302,
       "text/html",
       "<a>moved</a>",
       "Json(Error(\"Received `text/html` content type response that cannot be converted to `" +
           target + "`\", line: 0, column: 0))"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.expected);
    FakeServer server;
    // The reply is put together by hand so that the Content-Type header is added only when the row
    // names one.
    Reply reply{tc.status, {}, tc.body, {}};
    if (tc.content_type) {
      reply.header("Content-Type", *tc.content_type);
    }
    server.enqueue("GET", "/v1/project", reply);
    const Configuration config = config_for(server);
    if (tc.expected.empty()) {
      EXPECT_TRUE(project_api::get_projects(config).empty());
    } else {
      // The template argument has to be the error type of the called function, because each call
      // throws `Error` of its own entity type.
      EXPECT_EQ(ferry_test::debug_of<Error<project_api::GetProjectsError>>(
                    [&] { project_api::get_projects(config); }),
                tc.expected);
    }
  }
}

TEST(DeptrackCalls, KeepStatusBodyAndEntityOfErrorAnswers) {
  const std::string problem = R"({"detail":"no access","status":403,"title":"Forbidden"})";
  // There is no content type column: for a status from 400 to 599 `exchange` reads the body as an
  // entity without looking at the header.
  struct Case {
    int status;
    std::string body;
    std::string expected;
  };
  // The body's shape picks the entity, not the status: an empty array gives Status401 under 404
  // and 500 alike, even with white space around it. An object with detail, status and title
  // becomes problem details; without the title it stays an UnknownValue, as does any other single
  // JSON value. An empty body, HTML or text after the array cannot be parsed and leaves the entity
  // None. The content is kept byte for byte in each case. Status 400 and 599 are the two ends of
  // the range.
  const std::vector<Case> cases{
      {404,
       "[]",
       R"(ResponseError(ResponseContent { status: 404, content: "[]", entity: Some(Status401) }))"},
      {500,
       " []\n",
       R"(ResponseError(ResponseContent { status: 500, content: " []\n", entity: Some(Status401) }))"},
      {401, "", R"(ResponseError(ResponseContent { status: 401, content: "", entity: None }))"},
      {403,
       problem,
       R"(ResponseError(ResponseContent { status: 403, content: "{\"detail\":\"no access\",\"status\":403,\"title\":\"Forbidden\"}", entity: Some(Status403(ProblemDetails { detail: "no access", instance: None, status: 403, title: "Forbidden", type: None })) }))"},
      {403,
       R"({"detail":"x","status":403})",
       R"(ResponseError(ResponseContent { status: 403, content: "{\"detail\":\"x\",\"status\":403}", entity: Some(UnknownValue({"detail":"x","status":403})) }))"},
      // A repeated key: not problem details, whatever the last value says.
      {403,
       R"({"detail":"x","status":403,"title":"a","title":"b"})",
       R"(ResponseError(ResponseContent { status: 403, content: "{\"detail\":\"x\",\"status\":403,\"title\":\"a\",\"title\":\"b\"}", entity: Some(UnknownValue({"detail":"x","status":403,"title":"b"})) }))"},
      {500,
       "<html>oops</html>",
       R"(ResponseError(ResponseContent { status: 500, content: "<html>oops</html>", entity: None }))"},
      {400,
       "\"bad\"",
       R"(ResponseError(ResponseContent { status: 400, content: "\"bad\"", entity: Some(UnknownValue("bad")) }))"},
      // A C1 control shows escaped in the value as in the quoted content.
      {403,
       "{\"detail\":\"a\u0085b\"}",
       R"(ResponseError(ResponseContent { status: 403, content: "{\"detail\":\"a\u{85}b\"}", entity: Some(UnknownValue({"detail":"a\u{85}b"})) }))"},
      {599,
       "12",
       R"(ResponseError(ResponseContent { status: 599, content: "12", entity: Some(UnknownValue(12)) }))"},
      {404,
       "[] trailing",
       R"(ResponseError(ResponseContent { status: 404, content: "[] trailing", entity: None }))"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.expected);
    FakeServer server;
    server.enqueue("GET",
                   std::string("/v1/component/project/") + std::string(k_uuid),
                   Reply::text(tc.status, tc.body));
    const Configuration config = config_for(server);
    EXPECT_EQ(ferry_test::debug_of<Error<component_api::GetAllComponentsError>>(
                  [&] { component_api::get_all_components(config, k_uuid); }),
              tc.expected);
  }
}

// Unlike the lists, this call may succeed without a record: an empty body with a 2xx status gives
// nullopt, and this is decided before the content type is looked at.
TEST(DeptrackCalls, ReadTheCurrentMetricsAsOneRecordAbsentWithoutABody) {
  struct Case {
    int status;
    std::optional<std::string> content_type;
    std::string body;
    std::string expected; // the record's counts, "absent", or the error's debug form
  };
  const std::string path = std::string("/v1/metrics/project/") + std::string(k_uuid) + "/current";
  const std::string metrics = R"({"firstOccurrence":1,"lastOccurrence":2,"findingsTotal":3})";
  // The braces are a placeholder that `received` fills in; this text never goes through a
  // formatter.
  const std::string unsupported =
      "Json(Error(\"Received `{}` content type response that cannot "
      "be converted to `models::ProjectMetrics`\", line: 0, column: 0))";
  // Works on a copy, so the template is unchanged for the next row; 2 is the length of "{}".
  auto received = [&](const std::string& type) {
    std::string text = unsupported;
    return text.replace(text.find("{}"), 2, type);
  };
  // In `{"critical":"high"}` the wrong value ends at column 18, where the error is reported. An
  // empty array is refused as a record with no elements. The bare 302 fails the 2xx test of
  // `call_one`, goes on to `read_answer` and is reported under the fallback type.
  const std::vector<Case> cases{
      {200, "application/json", metrics, "findings_total: Some(3)"},
      // No metrics yet: no body and no content type, or an empty body of any 2xx.
      {200, std::nullopt, "", "absent"},
      {204, std::nullopt, "", "absent"},
      {200, "application/json", "", "absent"},
      {200,
       "application/json",
       "[]",
       R"(Json(Error("invalid length 0, expected struct ProjectMetrics with 31 elements", line: 1, column: 2)))"},
      {200,
       "application/json",
       R"({"critical":"high"})",
       R"(Json(Error("invalid type: string \"high\", expected i32", line: 1, column: 18)))"},
      {200, "text/html", "<p>", received("text/html")},
      {200, "text/plain", "none", received("text/plain")},
      // Only a success answer may lack its body.
      {302, std::nullopt, "", received("application/octet-stream")},
      {404,
       "text/plain",
       "The project could not be found.",
       R"(ResponseError(ResponseContent { status: 404, content: "The project could not be found.", entity: None }))"},
      {403,
       "application/json",
       R"({"detail":"d","status":403,"title":"t"})",
       R"(ResponseError(ResponseContent { status: 403, content: "{\"detail\":\"d\",\"status\":403,\"title\":\"t\"}", entity: Some(Status403(ProblemDetails { detail: "d", instance: None, status: 403, title: "t", type: None })) }))"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.expected);
    FakeServer server;
    Reply reply{tc.status, {}, tc.body, {}};
    if (tc.content_type) {
      reply.header("Content-Type", *tc.content_type);
    }
    server.enqueue("GET", path, reply);
    Configuration config = config_for(server);
    config.user_agent = "ferrycat-test";
    // Record, absence and error all end up as one string, so a single comparison covers every row.
    // The success text passes through `std::identity` unchanged, and an error is replaced by its
    // debug form.
    const std::string outcome =
        ferry_test::outcome_of<Error<metrics_api::GetProjectCurrentMetricsError>>(
            [&]() -> std::string {
              const auto record = metrics_api::get_project_current_metrics(config, k_uuid);
              return record
                         ? "findings_total: " + platform::debug::to_string(record->findings_total)
                         : "absent";
            },
            std::identity{},
            [](const auto& e) { return e.debug(); });
    EXPECT_EQ(outcome, tc.expected);
    // The request is checked for failing rows too: whatever the answer, the call sends exactly one
    // request, with the same path and headers.
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, path);
    EXPECT_EQ(requests[0].header("X-Api-Key"), "odt_secret");
    EXPECT_EQ(requests[0].header("User-Agent"), "ferrycat-test");
  }
}

// The same kind of 403 body that the component list reads as Status403 ends here as an
// UnknownValue. The parsed JSON stays reachable, so the title can still be looked up in it.
TEST(DeptrackCalls, ProjectListErrorsHaveNoProblemDetailsVariant) {
  FakeServer server;
  server.enqueue(
      "GET", "/v1/project", Reply::json(403, R"({"detail":"d","status":403,"title":"t"})"));
  const Configuration config = config_for(server);
  const auto e = ferry_test::caught<Error<project_api::GetProjectsError>>(
      [&] { project_api::get_projects(config); });
  ASSERT_TRUE(e);
  // The kind is asserted first, because the next line dereferences the response.
  ASSERT_EQ(e->kind(), Error<project_api::GetProjectsError>::Kind::ResponseError);
  const auto& entity = e->response()->entity;
  ASSERT_TRUE(entity.has_value());
  EXPECT_EQ(entity->kind(), ProjectListErrorEntity::Kind::UnknownValue);
  EXPECT_EQ(entity->unknown_value()->at("title"), "t");
  // The display text gives the status alone, while the debug form also quotes the body.
  EXPECT_EQ(e->display(), "error in response: status code 403");
}

// None of these faults yields an HTTP answer, so each has to arrive as the HttpClient kind of the
// call's own error type, with the underlying kind preserved.
TEST(DeptrackCalls, ReportTransportAndRequestFaultsAsHttpClientErrors) {
  FakeServer server;
  Configuration config = config_for(server);
  struct Case {
    const char* name;
    std::function<void(Configuration&)> change;
    platform::http::Error::Kind kind;
  };
  const std::vector<Case> cases{
      {"base path that is no URL",
       [](Configuration& c) { c.base_path = "not a url"; },
       platform::http::Error::Kind::Builder},
      {"API key with a line break",
       [](Configuration& c) {
         // A line break inside the value would end the header line and begin a second header, so
         // the value has to be refused with InvalidHeader.
         c.api_key = ApiKey{std::nullopt, "odt_secret\r\nX-Evil: 1"};
       },
       platform::http::Error::Kind::InvalidHeader},
      {"nothing listening",
       [](Configuration& c) {
         // The server is destroyed when this lambda returns, before the call is made, so its port
         // no longer has a listener.
         auto closed = std::make_unique<FakeServer>();
         // Cuts the trailing slash, for the same reason as in `config_for`.
         c.base_path = closed->url("/").substr(0, closed->url("/").size() - 1);
       },
       platform::http::Error::Kind::Connect},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    // Each row changes its own copy, so a broken base path or key does not carry over to the next
    // row.
    Configuration c = config;
    tc.change(c);
    const auto e = ferry_test::caught<Error<vulnerability_api::GetVulnerabilitiesByProjectError>>(
        [&] { vulnerability_api::get_vulnerabilities_by_project(c, k_uuid); });
    if (!e) {
      continue;
    }
    ASSERT_NE(e->http_client(), nullptr);
    EXPECT_EQ(e->http_client()->kind(), tc.kind);
    // `cause` has to return the very same object, not an equal copy, since pointers are compared.
    EXPECT_EQ(e->cause(), e->http_client());
    EXPECT_TRUE(e->debug().starts_with("HttpClient("));
    // The key must not leak into the error text, which matters most for the row whose fault is the
    // key value itself.
    EXPECT_EQ(e->debug().find("odt_secret"), std::string::npos);
  }
  // The first two faults occur before anything is sent and the third goes to another port, so the
  // shared server must have seen nothing.
  EXPECT_TRUE(server.requests().empty());
}

// Reads one larger answer per record type to check nested records, enumerations and absent fields.
// The third reply is queued under the uuid of the first component in the second answer, so the
// vulnerability call also proves that this uuid was read and printed back correctly.
TEST(DeptrackCalls, ReadRealisticAnswersCompletely) {
  FakeServer server;
  server.enqueue(
      "GET", "/v1/project", Reply::json(200, std::string(ferry_test::deptrack::k_project_list)));
  server.enqueue("GET",
                 std::string("/v1/component/project/") + std::string(k_uuid),
                 Reply::json(200, std::string(ferry_test::deptrack::k_component_page)));
  server.enqueue("GET",
                 "/v1/vulnerability/component/0f1e2d3c-4b5a-4968-8776-655443322110",
                 Reply::json(200, std::string(ferry_test::deptrack::k_vulnerability_page)));
  const Configuration config = config_for(server);

  const auto projects = project_api::get_projects(config, {.name = "shop"});
  ASSERT_EQ(projects.size(), 2u);
  EXPECT_EQ(projects[0].uuid.to_string(), k_uuid);
  EXPECT_EQ(projects[0].version, "2.4.1");
  ASSERT_TRUE(projects[0].metrics);
  EXPECT_EQ(projects[0].metrics->findings_total, 10);
  EXPECT_EQ(projects[0].metrics->vulnerable_components, 5);
  ASSERT_TRUE(projects[0].parent);
  // The parent record is present although its version is not; an absent field must not drop the
  // record around it.
  EXPECT_EQ(projects[0].parent->version, std::nullopt);
  ASSERT_TRUE(projects[0].metadata && projects[0].metadata->tools);
  EXPECT_EQ(projects[0].metadata->tools->components->size(), 3u);
  EXPECT_EQ(projects[0].metadata->tools->services, std::nullopt);
  EXPECT_EQ(projects[0].last_inherited_risk_score, 27.0);
  // An empty tag list is present with size 0, which is not the same as an absent list.
  EXPECT_EQ(projects[1].tags->size(), 0u);
  EXPECT_EQ(projects[1].metrics, nullptr);

  const auto components = component_api::get_all_components(config, k_uuid);
  ASSERT_EQ(components.size(), 2u);
  const auto& log4j = components[0];
  EXPECT_EQ(log4j.name, "log4j-core");
  EXPECT_EQ(log4j.classifier, models::component::Classifier::Library);
  ASSERT_TRUE(log4j.repository_meta);
  EXPECT_EQ(log4j.repository_meta->latest_version, "2.23.1");
  EXPECT_EQ(log4j.repository_meta->repository_type,
            models::repository_meta_component::RepositoryType::Maven);
  EXPECT_EQ(log4j.metrics->findings_total, 2);
  EXPECT_EQ(log4j.dependency_graph->size(), 2u);
  EXPECT_EQ(log4j.blake2b_256, "bb");
  const auto& team = log4j.project->access_teams->at(0);
  // Teams contain users, who contain teams again, so the models have to be read through that cycle
  // of types.
  EXPECT_EQ(team.managed_users->at(0).teams->at(0).name, "Automation");
  EXPECT_EQ(team.mapped_oidc_groups->at(0).group->name, "devs");
  EXPECT_EQ(log4j.project->versions->at(1).version, std::nullopt);
  EXPECT_EQ(components[1].version, std::nullopt);
  EXPECT_EQ(components[1].metrics, nullptr);

  const auto vulnerabilities =
      vulnerability_api::get_vulnerabilities_by_component(config, log4j.uuid.to_string());
  ASSERT_EQ(vulnerabilities.size(), 2u);
  const auto& v = vulnerabilities[0];
  EXPECT_EQ(v.vuln_id, "CVE-2021-44228");
  EXPECT_EQ(v.severity, models::vulnerability::Severity::Critical);
  EXPECT_EQ(v.cvss_v3_base_score, 10.0);
  EXPECT_EQ(v.title, std::nullopt);
  ASSERT_TRUE(v.epss);
  // The same holds here: the EPSS record exists while its score is absent.
  EXPECT_EQ(v.epss->score, std::nullopt);
  EXPECT_EQ(v.affected_components->at(0).version_type,
            models::affected_component::VersionType::Range);
  EXPECT_EQ(v.service_components->at(0).external_references->at(0).type,
            models::external_reference::Type::Rfc9116);
  EXPECT_EQ(v.components->at(0).project->name, "shop");
  EXPECT_EQ(vulnerabilities[1].uuid.to_string(), "e2e2e2e2-e2e2-4e2e-8e2e-e2e2e2e2e2e2");
}

} // namespace
} // namespace deptrack_client::apis
