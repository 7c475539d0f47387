#include "platform/log/log.hpp"
#include "tests/support/expect_error/expect_error.hpp"
#include "tests/support/fake_server/fake_server.hpp"
#include "zot_client/client.hpp"
#include "zot_client/error.hpp"

#include <gtest/gtest.h>

namespace zot_client::client {
namespace {

using error::Error;
using ferry_test::FakeServer;
using ferry_test::RecordedRequest;
using ferry_test::Reply;
namespace http = platform::http;
using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(ParseAuthParams, ReadsKeysAndValuesInInputOrder) {
  struct Case {
    std::string_view input;
    Pairs pairs;
  };
  const Case cases[] = {
      {R"(realm="https://a/token",service="reg",scope="repo:x:pull")",
       {{"realm", "https://a/token"}, {"service", "reg"}, {"scope", "repo:x:pull"}}},
      {" ,, realm = plain value , b=\"q\"", {{"realm", "plain value"}, {"b", "q"}}},
      {R"(a="say \"hi\" now",b=1)", {{"a", "say \"hi\" now"}, {"b", "1"}}},
      {R"(a="open to the end)", {{"a", "open to the end"}}},
      {"a=\"x\\", {{"a", "x"}}},
      {"a, b=2", {{"a", ""}, {"b", "2"}}},
      {"realm=https://a/t service=reg", {{"realm", "https://a/t service=reg"}}},
      {"a= \"quoted\"", {{"a", "\"quoted\""}}},
      {"a=1,=2,b=3", {{"a", "1"}}},
      {"", {}},
      {"  \t,", {}},
      {"a=\xC2\xA0x\xE3\x80\x80", {{"a", "x"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(parse_auth_params(c.input), c.pairs);
  }
}

TEST(BearerChallenge, TakesTheFirstBearerValue) {
  struct Case {
    std::string_view name;
    Pairs headers;
    std::optional<BearerChallenge> challenge;
  };
  const Case cases[] = {
      {"no header", {{"Content-Type", "text/plain"}}, std::nullopt},
      {"basic only", {{"WWW-Authenticate", R"(Basic realm="zot")"}}, std::nullopt},
      {"bare scheme", {{"WWW-Authenticate", "Bearer"}}, std::nullopt},
      {"full",
       {{"WWW-Authenticate",
         R"(Bearer realm="https://t/token",service="zot",scope="repo:a:pull")"}},
       BearerChallenge{"https://t/token", "zot", "repo:a:pull"}},
      {"any case",
       {{"www-authenticate", R"(  BEARER Realm="r",SCOPE="s",other="o")"}},
       BearerChallenge{"r", std::nullopt, "s"}},
      {"later duplicate wins",
       {{"WWW-Authenticate", R"(Bearer realm="a",realm="b")"}},
       BearerChallenge{"b", std::nullopt, std::nullopt}},
      {"basic before bearer",
       {{"WWW-Authenticate", R"(Basic realm="x")"}, {"WWW-Authenticate", R"(Bearer realm="y")"}},
       BearerChallenge{"y", std::nullopt, std::nullopt}},
      {"first bearer decides",
       {{"WWW-Authenticate", R"(Bearer realm="1")"}, {"WWW-Authenticate", R"(Bearer realm="2")"}},
       BearerChallenge{"1", std::nullopt, std::nullopt}},
      {"not visible ASCII is skipped",
       {{"WWW-Authenticate", "Bearer realm=\"\xC3\xA9\""},
        {"WWW-Authenticate", R"(Bearer realm="ok")"}},
       BearerChallenge{"ok", std::nullopt, std::nullopt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bearer_challenge(c.headers), c.challenge);
  }
}

TEST(BearerChallenge, WithoutRealmFailsWithTheWholeValue) {
  const Pairs headers = {{"WWW-Authenticate", R"(Bearer service="zot")"},
                         {"WWW-Authenticate", R"(Bearer realm="later")"}};
  FERRY_EXPECT_THROW_MSG(bearer_challenge(headers),
                         Error,
                         R"(invalid WWW-Authenticate bearer challenge: Bearer service="zot")");
}

TEST(RepositoryName, FollowsTheGrammar) {
  for (std::string_view name : {"team/app", "a.b", "a_b", "a__b", "a--b", "0/1", "a-b-c/d.e_f"}) {
    SCOPED_TRACE(name);
    EXPECT_NO_THROW(validate_repository_name(name));
  }
  for (std::string_view name : {"",
                                "Team/app",
                                "/a",
                                "a/",
                                "a//b",
                                "-a",
                                "a-",
                                "a..b",
                                "a___b",
                                "a.-b",
                                "a b",
                                "a._b",
                                "a_-b",
                                "a:b",
                                "a/b/"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ferry_test::display_of<Error>([&] { validate_repository_name(name); }),
              "invalid repository name: " + std::string(name));
  }
}

TEST(ZotClient, JoinsPathsBelowTheBaseUrl) {
  struct Case {
    std::string_view base;
    std::string_view url;
  };
  const Case cases[] = {
      {"https://zot.example", "https://zot.example/v2/_zot/ext/search"},
      {"https://zot.example/", "https://zot.example/v2/_zot/ext/search"},
      {"https://zot.example///", "https://zot.example/v2/_zot/ext/search"},
      {"https://zot.example/prefix/", "https://zot.example/prefix/v2/_zot/ext/search"},
      {"http://127.0.0.1:5000/a/b", "http://127.0.0.1:5000/a/b/v2/_zot/ext/search"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    const ZotClient client(c.base, Anonymous{});
    EXPECT_EQ(client.url("/v2/_zot/ext/search").href(), c.url);
  }
  FERRY_EXPECT_THROW_MSG(
      ZotClient("no scheme", Anonymous{}), Error, "URL parse error: relative URL without a base");
}

http::Request get(const std::string& url) {
  return {http::Method::Get, url};
}

std::string challenge_for(const FakeServer& server) {
  return "Bearer realm=\"" + server.url("/token") +
         "\",service=\"zot\",scope=\"repository:team/app:pull\"";
}

TEST(ZotClient, AnswersABearerChallengeOnceAndReusesTheToken) {
  FakeServer server;
  // The registry accepts only the token; the token server only Basic.
  server.route("GET", "/v2/x", [&](const RecordedRequest& r) {
    if (r.header("authorization") == "Bearer tok-1") {
      return Reply::json(200, "{}");
    }
    return Reply::json(401, "{}").header("WWW-Authenticate", challenge_for(server));
  });
  server.route("GET", "/token", [](const RecordedRequest&) {
    return Reply::json(200, R"({"token":"tok-1","access_token":"other"})");
  });
  ZotClient client(server.base_url(), Basic{"user", "secret"});
  platform::log::CaptureForTest capture("trace");
  const std::string url = client.url("/v2/x").href();
  EXPECT_EQ(client.execute([&] { return get(url); }).status, 200);
  EXPECT_EQ(client.execute([&] { return get(url); }).status, 200);

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 4U);
  const std::string basic = http::basic_authorization("user", "secret");
  EXPECT_EQ(requests[0].header("authorization"), basic);
  EXPECT_EQ(requests[1].target, "/token?service=zot&scope=repository%3Ateam%2Fapp%3Apull");
  EXPECT_EQ(requests[1].header("authorization"), basic);
  EXPECT_EQ(requests[1].header("user-agent"), "harbisk/0.2.5");
  EXPECT_EQ(requests[2].header("authorization"), "Bearer tok-1");
  EXPECT_EQ(requests[3].header("authorization"), "Bearer tok-1");
  EXPECT_EQ(capture.lines(),
            std::vector<std::string>{"DEBUG zot_client::client: Got bearer challenge for realm " +
                                     server.url("/token") + ", requesting token"});
}

TEST(ZotClient, ARefusedTokenGetsANewOneWithTheCredentialsAndNoSecondRepeat) {
  FakeServer server;
  server.enqueue(
      "GET", "/v2/x", Reply::json(401, "{}").header("WWW-Authenticate", challenge_for(server)));
  server.enqueue("GET", "/v2/x", Reply::json(200, "{}"));
  server.route("GET", "/v2/x", [&](const RecordedRequest&) {
    return Reply::json(401, "again").header("WWW-Authenticate", challenge_for(server));
  });
  server.enqueue("GET", "/token", Reply::json(200, R"({"token":"old"})"));
  server.enqueue("GET", "/token", Reply::json(200, R"({"access_token":"new"})"));
  ZotClient client(server.base_url(), Anonymous{});
  const std::string url = client.url("/v2/x").href();
  EXPECT_EQ(client.execute([&] { return get(url); }).status, 200);
  const auto last = client.execute([&] { return get(url); });
  EXPECT_EQ(last.status, 401);
  EXPECT_EQ(last.body, "again");

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 6U);
  EXPECT_EQ(requests[0].header("authorization"), std::nullopt);
  EXPECT_EQ(requests[1].header("authorization"), std::nullopt);
  EXPECT_EQ(requests[3].header("authorization"), "Bearer old");
  // The cached token is never sent to the token server.
  EXPECT_EQ(requests[4].path(), "/token");
  EXPECT_EQ(requests[4].header("authorization"), std::nullopt);
  EXPECT_EQ(requests[5].header("authorization"), "Bearer new");
}

TEST(ZotClient, A401WithoutBearerChallengeComesBack) {
  FakeServer server;
  server.enqueue(
      "GET", "/v2/x", Reply::json(401, "{}").header("WWW-Authenticate", R"(Basic realm="zot")"));
  server.enqueue("GET", "/v2/x", Reply::json(401, "{}"));
  ZotClient client(server.base_url(), Anonymous{});
  const std::string url = client.url("/v2/x").href();
  EXPECT_EQ(client.execute([&] { return get(url); }).status, 401);
  EXPECT_EQ(client.execute([&] { return get(url); }).status, 401);
  EXPECT_EQ(server.requests().size(), 2U);
}

TEST(ZotClient, ReadsTheTokenAnswer) {
  struct Case {
    std::string_view body;
    std::string token_or_error;
  };
  const Case cases[] = {
      {R"({"token":"a","access_token":"b"})", "a"},
      {R"({"access_token":"b","expires_in":60})", "b"},
      {R"({"token":"","access_token":"b"})", ""},
      {R"({"token":null,"access_token":null})", "error: token server response contained no token"},
      {R"({})", "error: token server response contained no token"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    FakeServer server;
    server.enqueue("GET", "/token", Reply::json(200, std::string(c.body)));
    ZotClient client(server.base_url(), Anonymous{});
    EXPECT_EQ(ferry_test::outcome_of<Error>(
                  [&] {
                    return client.fetch_challenge_token(
                        {server.url("/token"), std::nullopt, std::nullopt});
                  },
                  std::identity{},
                  [](const Error& e) { return "error: " + e.display(); }),
              c.token_or_error);
    EXPECT_EQ(server.requests().at(0).target, "/token");
  }
}

TEST(ZotClient, TokenServerFailuresCarryTheirDocumentOrBody) {
  struct Case {
    Reply reply;
    std::string display;
  };
  const Case cases[] = {
      {Reply::json(403,
                   R"({"errors":[{"code":"DENIED","message":"no access","detail":{"a":[1]}}]})"),
       R"(registry returned HTTP status 403 Forbidden: DENIED: no access ({"a":[1]}))"},
      {Reply::json(401, R"({"errors":[{"code":"A"},{"code":"B","detail":"x"}]})"),
       R"(registry returned HTTP status 401 Unauthorized: A; B ("x"))"},
      {Reply::text(500, "boom"), "server returned HTTP status 500 Internal Server Error: boom"},
      {Reply::json(599, R"({"errors":[]})"),
       R"(server returned HTTP status 599 <unknown status code>: {"errors":[]})"},
      {Reply::json(502, R"({"errors":[{"message":"no code"}]})"),
       R"(server returned HTTP status 502 Bad Gateway: {"errors":[{"message":"no code"}]})"},
      // Decoded by its charset, bad bytes replaced, a byte-order mark kept.
      {Reply{.status = 500,
             .headers = {{"Content-Type", "text/plain; charset=iso-8859-1"}},
             .body = "caf\xE9"},
       "server returned HTTP status 500 Internal Server Error: caf\xC3\xA9"},
      {Reply{.status = 500, .headers = {}, .body = "\xEF\xBB\xBFok\xFF"},
       "server returned HTTP status 500 Internal Server Error: \xEF\xBB\xBFok\xEF\xBF\xBD"},
      {Reply::json(200, "not json"), "HTTP client error: error reading response for url (http://"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.display);
    FakeServer server;
    server.enqueue("GET", "/token", c.reply);
    ZotClient client(server.base_url(), Anonymous{});
    const auto display = ferry_test::display_of<Error>([&] {
      client.fetch_challenge_token({server.url("/token"), std::nullopt, std::nullopt});
    });
    EXPECT_EQ(display.substr(0, c.display.size()), c.display);
  }
}

TEST(ZotClient, ErrorsShowTheirVariantInTheDebugForm) {
  FakeServer server;
  server.enqueue(
      "GET", "/token", Reply::json(403, R"({"errors":[{"code":"DENIED","message":"m"}]})"));
  ZotClient client(server.base_url(), Anonymous{});
  EXPECT_EQ(
      ferry_test::debug_of<Error>([&] {
        client.fetch_challenge_token({server.url("/token"), std::nullopt, std::nullopt});
      }),
      R"(Registry { status: 403, errors: RegistryErrorResponse { errors: [RegistryErrorInfo { code: "DENIED", message: Some("m"), detail: None }] } })");
  EXPECT_EQ(ferry_test::debug_of<Error>([] { validate_repository_name("A"); }),
            R"(InvalidRepositoryName("A"))");
  const auto bad_realm = ferry_test::caught<Error>([&] {
    client.fetch_challenge_token({"not a url", std::nullopt, std::nullopt});
  });
  ASSERT_TRUE(bad_realm);
  EXPECT_TRUE(bad_realm->is<error::Http>());
  ASSERT_NE(bad_realm->cause(), nullptr);
}

// A client that trusts the fake servers' test CA.
ZotClient tls_client(const std::string& base_url, Auth auth) {
  http::ClientOptions options;
  options.user_agent = std::string(ZotClient::k_user_agent);
  options.ca_certificate = http::parse_pem_certificate(ferry_test::test_ca_pem());
  return {http::Client(std::move(options)), base_url, std::move(auth)};
}

// An https registry that wants "Bearer tok" and names `realm` as its token server.
void challenge_with(FakeServer& registry, const std::string& realm) {
  registry.route("GET", "/v2/x", [realm](const RecordedRequest& r) {
    if (r.header("authorization") == "Bearer tok") {
      return Reply::json(200, "{}");
    }
    return Reply::json(401, "{}").header("WWW-Authenticate",
                                         "Bearer realm=\"" + realm + "\",service=\"zot\"");
  });
}

TEST(ZotClient, CredentialsOfAnHttpsRegistryNeverGoToAPlainHttpTokenServer) {
  FakeServer registry(FakeServer::Scheme::Https);
  FakeServer token_server;
  token_server.route("GET", "/token", [](const RecordedRequest&) {
    return Reply::json(200, R"({"token":"tok"})");
  });
  // The password of the realm itself is masked too.
  const std::string realm =
      "http://t:realm-pw@127.0.0.1:" + std::to_string(token_server.port()) + "/token";
  challenge_with(registry, realm);
  ZotClient client = tls_client(registry.base_url(), Basic{"user", "secret"});
  platform::log::CaptureForTest capture("trace");
  const std::string url = client.url("/v2/x").href();
  const auto e = ferry_test::caught<Error>([&] { client.execute([&] { return get(url); }); });
  ASSERT_TRUE(e);
  const std::string masked =
      "http://t:***@127.0.0.1:" + std::to_string(token_server.port()) + "/token";
  EXPECT_EQ(e->display(),
            "refusing to send the registry credentials to the token server " + masked +
                " over plain http");
  EXPECT_EQ(e->debug(), "InsecureTokenRealm(\"" + masked + "\")");
  EXPECT_TRUE(token_server.requests().empty());
  EXPECT_EQ(registry.requests().size(), 1U);
  EXPECT_EQ(capture.lines(),
            std::vector<std::string>{"DEBUG zot_client::client: Got bearer challenge for realm " +
                                     masked + ", requesting token"});

  // Without credentials there is nothing to protect; a plain-http registry may name a plain-http
  // token server.
  ZotClient anonymous = tls_client(registry.base_url(), Anonymous{});
  EXPECT_EQ(anonymous.execute([&] { return get(url); }).status, 200);
  FakeServer plain_registry;
  challenge_with(plain_registry, realm);
  ZotClient plain(plain_registry.base_url(), Basic{"user", "secret"});
  const std::string plain_url = plain.url("/v2/x").href();
  EXPECT_EQ(plain.execute([&] { return get(plain_url); }).status, 200);
  const auto tokens = token_server.requests();
  ASSERT_EQ(tokens.size(), 2U);
  EXPECT_EQ(tokens[1].header("authorization"), http::basic_authorization("user", "secret"));
}

TEST(ZotClient, AnHttpsTokenServerOnAnotherHostGetsTheCredentials) {
  FakeServer registry(FakeServer::Scheme::Https);
  FakeServer token_server(FakeServer::Scheme::Https);
  token_server.route("GET", "/token", [](const RecordedRequest&) {
    return Reply::json(200, R"({"token":"tok"})");
  });
  challenge_with(registry, "https://localhost:" + std::to_string(token_server.port()) + "/token");
  ZotClient client = tls_client(registry.base_url(), Basic{"user", "secret"});
  const std::string url = client.url("/v2/x").href();
  EXPECT_EQ(client.execute([&] { return get(url); }).status, 200);
  const auto tokens = token_server.requests();
  ASSERT_EQ(tokens.size(), 1U);
  EXPECT_EQ(tokens[0].target, "/token?service=zot");
  EXPECT_EQ(tokens[0].header("authorization"), http::basic_authorization("user", "secret"));
  EXPECT_EQ(registry.requests().at(1).header("authorization"), "Bearer tok");
}

TEST(ZotClient, ATokenRequestThatFailsEndsExecute) {
  FakeServer server;
  server.enqueue(
      "GET", "/v2/x", Reply::json(401, "{}").header("WWW-Authenticate", challenge_for(server)));
  server.enqueue("GET", "/token", Reply::json(200, "{}"));
  ZotClient client(server.base_url(), Anonymous{});
  const std::string url = client.url("/v2/x").href();
  FERRY_EXPECT_THROW_MSG(
      client.execute([&] { return get(url); }), Error, "token server response contained no token");
}

} // namespace
} // namespace zot_client::client
