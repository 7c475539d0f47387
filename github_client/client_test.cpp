#include "github_client/client.hpp"
#include "tests/support/expect_error/expect_error.hpp"
#include "tests/support/fake_server/fake_server.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace github_client {
namespace {

using ferry_test::FakeServer;
using ferry_test::Reply;

const std::string k_agent = "ferrycat-test/1.0";

std::string release_json(const std::string& tag, bool draft = false, bool prerelease = false) {
  return R"({"url":"https://api.github.com/repos/o/r/releases/1","html_url":"https://github.com/o/r/releases/tag/)" +
         tag + R"(","id":1,"author":{"login":"octocat","id":583231},"tag_name":")" + tag +
         R"(","name":")" + tag + R"(","draft":)" + (draft ? "true" : "false") +
         R"(,"prerelease":)" + (prerelease ? "true" : "false") +
         R"(,"created_at":"2024-05-01T09:30:00Z","published_at":"2024-05-01T10:00:00Z",)"
         R"("assets":[],"body":"Notes of )" +
         tag + R"("})";
}

Client client_for(const FakeServer& server, const std::string& path = "") {
  return Client(base_url_from_environment({{"FERRYCAT_GITHUB_API_URL", server.url(path)}}),
                k_agent);
}

std::vector<std::string> tags(const ReleasePage& page) {
  std::vector<std::string> out;
  for (const auto& r : page.releases) {
    out.push_back(r.tag_name);
  }
  return out;
}

TEST(GitHubBaseUrl, ComesFromTheRunsEnvironmentOrIsThePublicApi) {
  struct Case {
    std::optional<std::string> value;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {std::nullopt, "https://api.github.com/"},
      {"https://git.example.com/api/v3/", "https://git.example.com/api/v3/"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080/"},
      {"ftp://git.example.com/",
       "FERRYCAT_GITHUB_API_URL is not a usable GitHub API base URL: "
       "the scheme must be http or https"},
      {"https://user:hunter2@git.example.com/",
       "FERRYCAT_GITHUB_API_URL is not a usable GitHub API base URL: it must not hold a user "
       "name or password"},
      {"https://git.example.com/api?x=1",
       "FERRYCAT_GITHUB_API_URL is not a usable GitHub API base URL: it must not hold a query or "
       "fragment"},
      {"git.example.com",
       "FERRYCAT_GITHUB_API_URL is not a usable GitHub API base URL: relative URL without a "
       "base"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.value_or("(unset)"));
    platform::env::Environment environment{{"GITHUB_API_URL", "https://enterprise.example/"}};
    if (c.value) {
      environment = platform::env::Environment{{"FERRYCAT_GITHUB_API_URL", *c.value}};
    }
    EXPECT_EQ(ferry_test::outcome_of<Error>(
                  [&] { return base_url_from_environment(environment).href(); },
                  std::identity{},
                  [](const Error& e) {
                    EXPECT_THAT(e.debug(), ::testing::Not(::testing::HasSubstr("hunter2")));
                    return e.display();
                  }),
              c.expected);
  }
}

TEST(GitHubPathSegment, KeepsEachValueOneSegment) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"octo-org", "octo-org"},
      {"my_repo.js", "my_repo.js"},
      {"a/../../x", "a%2F..%2F..%2Fx"},
      {"..", "%2E%2E"},
      {".", "%2E"},
      {"a b?c#d%", "a%20b%3Fc%23d%25"},
  };
  for (const auto& [text, segment] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(path_segment(text), segment);
  }
}

TEST(GitHubClient, AsksForTheFirstPageAnonymouslyBelowTheBasePath) {
  FakeServer server;
  server.enqueue("GET",
                 "/api/v3/repos/octo-org/a%2F..%2Fx/releases",
                 Reply::json(200, "[" + release_json("v2.0") + "," + release_json("v1.9") + "]"));
  Client client = client_for(server, "/api/v3/");
  EXPECT_EQ(client.base(), server.url("/api/v3"));

  const ReleasePage page = client.list_releases("octo-org", "a/../x", 10);

  EXPECT_EQ(tags(page), (std::vector<std::string>{"v2.0", "v1.9"}));
  EXPECT_FALSE(client.next_page(page));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/api/v3/repos/octo-org/a%2F..%2Fx/releases?per_page=10");
  EXPECT_EQ(requests[0].header("User-Agent"), k_agent);
  EXPECT_EQ(requests[0].header("Accept"), "application/vnd.github+json");
  EXPECT_FALSE(requests[0].header("Authorization"));
}

TEST(GitHubClient, ReadsReleasesWithNullsAndNormalisesTheirWebAddress) {
  FakeServer server;
  server.enqueue(
      "GET",
      "/repos/o/r/releases",
      Reply::json(200,
                  R"([{"html_url":"HTTPS://GitHub.com:443/o/r/releases/tag/v1","id":null,)"
                  R"("tag_name":"v1","name":null,"draft":true,"prerelease":false,)"
                  R"("created_at":"2024-05-01T09:30:00Z","published_at":null,"body":null,)"
                  R"("unknown":{"deep":[1,2,{"x":null}]}},)"
                  R"({"html_url":"https://github.com/o/r/releases/tag/v0","tag_name":"v0",)"
                  R"("draft":false,"prerelease":true}])"));

  const ReleasePage page = client_for(server).list_releases("o", "r", 10);

  ASSERT_EQ(page.releases.size(), 2u);
  EXPECT_EQ(platform::debug::to_string(page.releases[0]),
            R"(Release { html_url: "https://github.com/o/r/releases/tag/v1", id: None, )"
            R"(tag_name: "v1", name: None, draft: true, prerelease: false, )"
            R"(created_at: Some("2024-05-01T09:30:00Z"), published_at: None, body: None })");
  EXPECT_FALSE(page.releases[1].body);
  EXPECT_TRUE(page.releases[1].prerelease);
}

TEST(GitHubClient, SkipsUnlistedValuesWhateverTheirDepth) {
  FakeServer server;
  server.enqueue("GET",
                 "/repos/o/r/releases",
                 Reply::json(200,
                             R"([{"html_url":"https://github.com/o/r/releases/tag/v1",)"
                             R"("tag_name":"v1","draft":false,"prerelease":false,"deep":)" +
                                 std::string(1'000'000, '[') + std::string(1'000'000, ']') + "}]"));
  EXPECT_EQ(client_for(server).list_releases("o", "r", 10).releases.size(), 1u);
}

TEST(GitHubClient, ReportsAnswersThatAreNoReleaseList) {
  struct Case {
    std::string name;
    Reply reply;
    std::string display;
  };
  const std::vector<Case> cases = {
      {"not found",
       Reply::json(404,
                   R"({"message":"Not Found","documentation_url":)"
                   R"("https://docs.github.com/rest/releases/releases#list-releases"})"),
       "GitHub API answered with status 404: Not Found"},
      {"rate limit",
       Reply::json(403,
                   R"j({"message":"API rate limit exceeded for 192.0.2.1. (But here's the good )j"
                   R"j(news: Authenticated requests get a higher rate limit.)"})j"),
       "GitHub API answered with status 403: API rate limit exceeded for 192.0.2.1. (But here's "
       "the good news: Authenticated requests get a higher rate limit.)"},
      {"html error page",
       Reply::text(502, "<html>Bad gateway</html>"),
       "GitHub API answered with status 502"},
      {"redirect not followed",
       Reply::empty(301).header("Location", "https://elsewhere.example/"),
       "GitHub API answered with status 301"},
      {"not json",
       Reply::text(200, "<html>maintenance</html>"),
       "error in JSON: expected value at line 1 column 1"},
      {"an object",
       Reply::json(200, R"({"message":"hi"})"),
       "error in JSON: invalid type: map, expected a sequence at line 1 column 1"},
      {"no tag",
       Reply::json(200,
                   R"([{"html_url":"https://github.com/o/r","draft":false,"prerelease":false}])"),
       "error in JSON: missing field `tag_name` at line 1 column 71"},
      {"html_url no URL",
       Reply::json(200,
                   R"([{"html_url":"/o/r/releases/tag/v1","tag_name":"v1","draft":false,)"
                   R"("prerelease":false}])"),
       "error in JSON: relative URL without a base at line 1 column 35"},
      {"draft null",
       Reply::json(200,
                   R"([{"html_url":"https://github.com/o/r","tag_name":"v1","draft":null,)"
                   R"("prerelease":false}])"),
       "error in JSON: invalid type: null, expected a boolean at line 1 column 66"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeServer server;
    server.enqueue("GET", "/repos/o/r/releases", c.reply);
    Client client = client_for(server);
    EXPECT_EQ(ferry_test::display_of<Error>([&] { client.list_releases("o", "r", 10); }),
              c.display);
  }
}

TEST(GitHubClient, KeepsTheWholeErrorAnswerInTheDebugForm) {
  FakeServer server;
  server.enqueue("GET", "/repos/o/r/releases", Reply::json(404, R"({"message":"Not Found"})"));
  Client client = client_for(server);
  EXPECT_EQ(ferry_test::debug_of<Error>([&] { client.list_releases("o", "r", 10); }),
            R"(Response(ErrorResponse { status: 404, message: Some("Not Found"), )"
            R"(content: "{\"message\":\"Not Found\"}" }))");
}

TEST(GitHubClient, ReportsAFailedExchange) {
  auto server = std::make_unique<FakeServer>();
  Client client = client_for(*server);
  server.reset();
  const auto error = ferry_test::caught<Error>([&] { client.list_releases("o", "r", 10); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), Error::Kind::HttpClient);
  EXPECT_EQ(error->http_client()->kind(), platform::http::Error::Kind::Connect);
  EXPECT_EQ(error->cause(), error->http_client());
}

// Three pages of two releases; the walk follows the Link headers only as far as it is asked.
class GitHubWalk : public ::testing::Test {
protected:
  void SetUp() override {
    for (int page = 1; page <= 3; ++page) {
      Reply reply = Reply::json(200,
                                "[" + release_json(fmt::format("v{}.1", 4 - page)) + "," +
                                    release_json(fmt::format("v{}.0", 4 - page)) + "]");
      if (page < 3) {
        reply.header("Link",
                     fmt::format("<{}>; rel=\"next\", <{}>; rel=\"last\"",
                                 server.url(fmt::format(
                                     "/repositories/9/releases?per_page=2&page={}", page + 1)),
                                 server.url("/repositories/9/releases?per_page=2&page=3")));
      }
      server.enqueue("GET", page == 1 ? "/repos/o/r/releases" : "/repositories/9/releases", reply);
    }
  }

  FakeServer server;
};

TEST_F(GitHubWalk, FollowsTheNextLinksToTheEnd) {
  Client client = client_for(server);
  ReleaseWalk walk(client, client.list_releases("o", "r", 2));
  std::vector<std::string> seen;
  while (auto release = walk.next()) {
    seen.push_back(release->tag_name);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"v3.1", "v3.0", "v2.1", "v2.0", "v1.1", "v1.0"}));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[1].target, "/repositories/9/releases?per_page=2&page=2");
  EXPECT_EQ(requests[2].target, "/repositories/9/releases?per_page=2&page=3");
  EXPECT_FALSE(walk.next());
  EXPECT_EQ(server.requests().size(), 3u);
}

TEST_F(GitHubWalk, FetchesTheNextPageOnlyWhenTheCurrentOneIsUsedUp) {
  Client client = client_for(server);
  ReleaseWalk walk(client, client.list_releases("o", "r", 2));
  EXPECT_EQ(walk.next()->tag_name, "v3.1");
  EXPECT_EQ(walk.next()->tag_name, "v3.0");
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(walk.next()->tag_name, "v2.1");
  EXPECT_EQ(server.requests().size(), 2u);
}

TEST(GitHubWalkBounds, RefusesLinksItCannotFollowSafely) {
  struct Case {
    std::string name;
    std::string link;
    std::string display;
  };
  FakeServer server;
  const std::vector<Case> cases = {
      {"other host",
       "<http://192.0.2.1/repos/o/r/releases?page=2>; rel=\"next\"",
       "GitHub API paging failed: next-page link leaves the API: "
       "http://192.0.2.1/repos/o/r/releases?page=2"},
      {"credentials",
       "<" + server.url("/x").insert(7, "me:pw@") + ">; rel=\"next\"",
       "GitHub API paging failed: next-page link leaves the API: " + server.url("/x")},
      {"malformed",
       "<" + server.url("/x"),
       "GitHub API paging failed: malformed Link header \"<" + server.url("/x") + "\""},
      {"same page",
       "</repos/o/r/releases?per_page=10>; rel=\"next\"",
       "GitHub API paging failed: next-page link repeats a page already read: " +
           server.url("/repos/o/r/releases?per_page=10")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.enqueue("GET",
                   "/repos/o/r/releases",
                   Reply::json(200, "[" + release_json("v1") + "]").header("Link", c.link));
    Client client = client_for(server);
    EXPECT_EQ(ferry_test::display_of<Error>([&] {
                ReleaseWalk walk(client, client.list_releases("o", "r", 10));
                while (walk.next()) {
                }
              }),
              c.display);
  }
}

// GitHub's answer for the list of a renamed or transferred repository.
Reply moved(int status, const std::string& location) {
  return Reply::json(status, R"({"message":"Moved Permanently","url":")" + location + R"("})")
      .header("Location", location);
}

TEST(GitHubRedirects, FollowsOneToTheApiAnonymouslyAndResolvesTheNextLinkThere) {
  for (const int status : {301, 302, 307, 308}) {
    for (const bool relative : {false, true}) {
      SCOPED_TRACE(fmt::format("{} {}", status, relative ? "relative" : "absolute"));
      FakeServer server;
      const std::string target = "/repositories/42/releases?per_page=10";
      server.enqueue(
          "GET", "/repos/o/r/releases", moved(status, relative ? target : server.url(target)));
      server.enqueue("GET",
                     "/repositories/42/releases",
                     Reply::json(200, "[" + release_json("v1") + "]")
                         .header("Link", "<?per_page=10&page=2#top>; rel=\"next\""));
      Client client = client_for(server);

      const ReleasePage page = client.list_releases("o", "r", 10);

      EXPECT_EQ(tags(page), std::vector<std::string>{"v1"});
      EXPECT_EQ(page.url, server.url("/repos/o/r/releases?per_page=10"));
      EXPECT_EQ(client.next_page(page), server.url("/repositories/42/releases?per_page=10&page=2"));
      const auto requests = server.requests();
      ASSERT_EQ(requests.size(), 2u);
      EXPECT_EQ(requests[1].method, "GET");
      EXPECT_EQ(requests[1].target, target);
      EXPECT_EQ(requests[1].header("User-Agent"), k_agent);
      EXPECT_FALSE(requests[1].header("Authorization"));
    }
  }
}

TEST(GitHubRedirects, LeavesEveryOtherRedirectTheErrorOfItsAnswer) {
  struct Case {
    std::string name;
    Reply reply;
  };
  FakeServer server;
  FakeServer other;
  const std::string target = "repositories/42/releases?per_page=10";
  const std::string same_origin = server.url(target);
  const std::vector<Case> cases = {
      {"another port", moved(301, other.url(target))},
      {"another host",
       moved(301, "http://localhost:" + std::to_string(server.port()) + "/" + target)},
      {"another scheme",
       moved(308, "https://127.0.0.1:" + std::to_string(server.port()) + "/" + target)},
      {"credentials", moved(301, std::string(same_origin).insert(7, "me:pw@"))},
      {"user name only", moved(307, std::string(same_origin).insert(7, "me@"))},
      {"no Location", Reply::json(301, R"({"message":"Moved Permanently"})")},
      {"two Locations", moved(301, same_origin).header("Location", same_origin)},
      {"no URL", moved(302, "http://[::1/" + target)},
      {"see other", moved(303, same_origin)},
      {"multiple choices", moved(300, same_origin)},
  };
  server.route("GET", "/repositories/42/releases", [](const ferry_test::RecordedRequest&) {
    return Reply::json(200, "[" + release_json("v1") + "]");
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.enqueue("GET", "/repos/o/r/releases", c.reply);
    const std::size_t before = server.requests().size();
    Client client = client_for(server);
    EXPECT_EQ(ferry_test::debug_of<Error>([&] { client.list_releases("o", "r", 10); }),
              fmt::format("Response(ErrorResponse {{ status: {}, message: Some(\"Moved "
                          "Permanently\"), content: {} }})",
                          c.reply.status,
                          platform::debug::quote(c.reply.body)));
    EXPECT_EQ(server.requests().size(), before + 1);
  }
  EXPECT_THAT(other.requests(), ::testing::IsEmpty());
}

TEST(GitHubRedirects, FollowsAtMostFiveInARowForEachPage) {
  struct Case {
    std::string name;
    std::vector<int> first_page;
    std::vector<int> next_page;
    std::string outcome;
    std::size_t requests;
  };
  const std::vector<Case> cases = {
      {"five", {301, 302, 307, 308, 301}, {}, "v2 v1", 7},
      {"five for each page", {301, 301, 301, 301, 301}, {308, 308, 308, 308, 308}, "v2 v1", 12},
      {"six",
       {301, 302, 307, 308, 301, 308},
       {},
       "GitHub API answered with status 308: Moved Permanently",
       6},
      {"six on the next page",
       {},
       {307, 307, 307, 307, 307, 302},
       "GitHub API answered with status 302: Moved Permanently",
       7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeServer server;
    // Each page redirects to itself as often as the case says, then answers.
    for (const int status : c.first_page) {
      server.enqueue("GET", "/repos/o/r/releases", moved(status, "/repos/o/r/releases?per_page=1"));
    }
    server.enqueue("GET",
                   "/repos/o/r/releases",
                   Reply::json(200, "[" + release_json("v2") + "]")
                       .header("Link", "</repositories/9/releases?page=2>; rel=\"next\""));
    for (const int status : c.next_page) {
      server.enqueue("GET", "/repositories/9/releases", moved(status, "?page=2"));
    }
    server.enqueue(
        "GET", "/repositories/9/releases", Reply::json(200, "[" + release_json("v1") + "]"));
    Client client = client_for(server);

    EXPECT_EQ(ferry_test::outcome_of<Error>([&] {
                ReleaseWalk walk(client, client.list_releases("o", "r", 1));
                std::vector<std::string> seen;
                while (auto release = walk.next()) {
                  seen.push_back(release->tag_name);
                }
                return fmt::format("{}", fmt::join(seen, " "));
              }),
              c.outcome);
    EXPECT_EQ(server.requests().size(), c.requests);
  }
}

TEST(GitHubWalkBounds, ReadsTheLinkHeaderOnlyWhenItNeedsTheNextPage) {
  FakeServer server;
  for (const std::string& link : std::vector<std::string>{
           "<" + server.url("/x"), "<http://192.0.2.1/repos/o/r/releases?page=2>; rel=\"next\""}) {
    SCOPED_TRACE(link);
    server.enqueue("GET",
                   "/repos/o/r/releases",
                   Reply::json(200, "[" + release_json("v1") + "]").header("Link", link));
    Client client = client_for(server);
    ReleaseWalk walk(client, client.list_releases("o", "r", 10));

    EXPECT_EQ(walk.next()->tag_name, "v1");

    const auto error = ferry_test::caught<Error>([&] { walk.next(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), Error::Kind::Paging);
  }
}

} // namespace
} // namespace github_client
