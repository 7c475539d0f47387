#include "platform/http/client.hpp"
#include "tests/support/expect_error/expect_error.hpp"
#include "tests/support/fake_server/fake_server.hpp"
#include "tests/support/fake_server/raw_server.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace platform::http {
namespace {

using ferry_test::FakeServer;
using ferry_test::RawServer;
using ferry_test::Reply;
using namespace std::chrono_literals;

using Pairs = std::vector<std::pair<std::string, std::string>>;

// A port on 127.0.0.1 that nothing listens on.
int closed_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A failed bind leaves port 0, which nothing listens on either.
  (void)::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

TEST(Client, GetSendsTheQueryAsGivenAndReturnsTheAnswer) {
  FakeServer server;
  server.enqueue("GET", "/api/mailings", Reply::json(200, R"([{"id":1}])").header("X-Total", "1"));
  Client client(ClientOptions{30s, "ferrycat/0.14.5", {{"ApiKey", "k", true}}, std::nullopt});
  const auto response =
      client.send(Request(Method::Get, server.url("/api/mailings?status=SENT&n=a+b%2C%7E")));

  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, R"([{"id":1}])");
  EXPECT_EQ(response.header("x-total"), "1");
  EXPECT_EQ(response.content_type(), "application/json");
  EXPECT_EQ(response.url, server.url("/api/mailings?status=SENT&n=a+b%2C%7E"));

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/api/mailings?status=SENT&n=a+b%2C%7E");
  EXPECT_EQ(requests[0].header("User-Agent"), "ferrycat/0.14.5");
  EXPECT_EQ(requests[0].header("ApiKey"), "k");
  EXPECT_EQ(requests[0].header("Content-Type"), std::nullopt);
  EXPECT_EQ(requests[0].header("Expect"), std::nullopt);
  EXPECT_EQ(requests[0].body, "");
}

TEST(Client, SendsTheBodyWithItsMediaTypeReplacingDefaults) {
  FakeServer server;
  server.route("POST", "/v1/objects/hosts", [](const ferry_test::RecordedRequest& r) {
    return Reply::json(200, r.body);
  });
  server.enqueue("PUT", "/issues/5.json", Reply::empty(204));
  // Default headers as a service client sets them; the body's type replaces the default one.
  Client client(ClientOptions{std::nullopt,
                              std::nullopt,
                              {{"Content-Type", "text/plain"}, {"Accept", "application/json"}},
                              std::nullopt});
  const std::string body = R"j({"type":"Host","filter":"match(\"a*\", host.name)"})j";
  Request post(Method::Post, server.url("/v1/objects/hosts"));
  post.header("X-HTTP-Method-Override", "GET").body_bytes("application/json", body);
  EXPECT_EQ(client.send(post).body, body);

  Request put(Method::Put, server.url("/issues/5.json"));
  put.body_bytes("application/json", "{}");
  EXPECT_EQ(client.send(put).status, 204);

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].body, body);
  EXPECT_EQ(requests[0].header_values("Content-Type"),
            std::vector<std::string>{"application/json"});
  EXPECT_EQ(requests[0].header("Accept"), "application/json");
  EXPECT_EQ(requests[0].header("Content-Length"), std::to_string(body.size()));
  EXPECT_EQ(requests[0].header("X-HTTP-Method-Override"), "GET");
  EXPECT_EQ(requests[1].method, "PUT");
  EXPECT_EQ(requests[1].body, "{}");
}

TEST(Client, SendsEveryMethodByName) {
  FakeServer server;
  Client client;
  for (const Method m : {Method::Get,
                         Method::Head,
                         Method::Post,
                         Method::Put,
                         Method::Patch,
                         Method::Delete,
                         Method::Options}) {
    SCOPED_TRACE(method_name(m));
    EXPECT_EQ(client.send(Request(m, server.url("/m"))).status, 404);
  }
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 7u);
  const std::vector<std::string> names{"GET", "HEAD", "POST", "PUT", "PATCH", "DELETE", "OPTIONS"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(requests[i].method, names[i]);
  }
  // A body-less POST says so instead of waiting for a body.
  EXPECT_EQ(requests[2].header("Content-Length"), "0");
}

TEST(Client, KeepsHeaderOrderBothWays) {
  FakeServer server;
  server.enqueue("GET",
                 "/v2/",
                 Reply::empty(401)
                     .header("WWW-Authenticate", "Basic realm=\"zot\"")
                     .header("Www-Authenticate", "Bearer realm=\"https://auth/token\"")
                     .header("X-Later", "1"));
  Client client(ClientOptions{
      std::nullopt, std::nullopt, {{"X-Default", "d"}, {"Accept", "*/*"}}, std::nullopt});
  Request request(Method::Get, server.url("/v2/"));
  request.header("X-B", "1").header("x-a", "2").header("X-B", "3").header("X-Empty", "");
  request.header("accept", "application/json");
  const auto response = client.send(request);

  EXPECT_EQ(response.status, 401);
  EXPECT_EQ(response.header_values("www-authenticate"),
            (std::vector<std::string_view>{"Basic realm=\"zot\"",
                                           "Bearer realm=\"https://auth/token\""}));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  Pairs ours;
  for (const auto& [name, value] : requests[0].headers) {
    if (name.rfind("X-", 0) == 0 || name.rfind("x-", 0) == 0 || name == "accept" ||
        name == "Accept") {
      ours.emplace_back(name, value);
    }
  }
  // Defaults first (unless the request names them), then the request's own in its order.
  EXPECT_EQ(ours,
            (Pairs{{"X-Default", "d"},
                   {"X-B", "1"},
                   {"x-a", "2"},
                   {"X-B", "3"},
                   {"X-Empty", ""},
                   {"accept", "application/json"}}));
}

TEST(Client, ErrorStatusesAndRedirectsAreAnswersNotErrors) {
  FakeServer server;
  struct Case {
    int status;
    std::string body;
  };
  const Case cases[] = {{400, R"({"errors":["bad"]})"},
                        {404, ""},
                        {418, "teapot"},
                        {500, "<html>oops</html>"},
                        {503, "busy"},
                        {302, ""},
                        {301, "moved"},
                        {600, "strange"}};
  Client client;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    auto reply = Reply::text(c.status, c.body);
    reply.header("Location", server.url("/elsewhere"));
    server.enqueue("GET", "/s", reply);
    const auto response = client.send(Request(Method::Get, server.url("/s")));
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(response.body, c.body);
    EXPECT_EQ(response.header("Location"), server.url("/elsewhere"));
  }
  // Nothing went to the redirect target.
  for (const auto& r : server.requests()) {
    EXPECT_EQ(r.path(), "/s");
  }
}

TEST(Client, SendsBasicAndBearerAuthorization) {
  FakeServer server;
  Client client;
  Request basic(Method::Get, server.url("/a"));
  basic.basic_auth("icinga", "pa:ss wörd");
  client.send(basic);
  Request empty_password(Method::Get, server.url("/b"));
  empty_password.basic_auth("root", "");
  client.send(empty_password);
  Request bearer(Method::Get, server.url("/c"));
  bearer.bearer_auth("eyJ.tok.en");
  client.send(bearer);

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].header("Authorization"), "Basic aWNpbmdhOnBhOnNzIHfDtnJk");
  EXPECT_EQ(requests[1].header("Authorization"), "Basic cm9vdDo=");
  EXPECT_EQ(requests[2].header("Authorization"), "Bearer eyJ.tok.en");
}

TEST(Client, RefusesUnsendableHeadersBeforeAnythingIsSent) {
  FakeServer server;
  Client client;
  const std::string secret = "s3cr3t";
  const std::vector<Header> bad{
      {"X-Api-Key", secret + "\r\nX-Injected: 1", true},
      {"X-Api-Key", secret + "\nmore", false},
      {"X-Api-Key", secret + std::string("\0x", 2), false},
      {"X " + secret, "v", false},
      {"X-" + secret + "\r\n", "v", false},
      {"", "v", false},
  };
  for (const auto& h : bad) {
    SCOPED_TRACE(debug::quote(h.name));
    Request request(Method::Get, server.url("/x"));
    request.headers.push_back(h);
    const auto e = ferry_test::caught<Error>([&] { client.send(request); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind(), Error::Kind::InvalidHeader);
    EXPECT_EQ(e->display().find(secret), std::string::npos) << e->display();
    EXPECT_EQ(e->debug().find(secret), std::string::npos) << e->debug();
  }
  FERRY_EXPECT_THROW_MSG(
      {
        Request request(Method::Get, server.url("/x"));
        request.header("X-Api-Key", "a\r\nb");
        client.send(request);
      },
      Error,
      "error building request for url (" + server.url("/x") +
          "): invalid header value for `X-Api-Key`");

  // The same holds for what the client is built with.
  EXPECT_EQ(ferry_test::caught<Error>([] {
              Client c(ClientOptions{{}, "agent\r\nX: y", {}, {}});
            })
                .value()
                .kind(),
            Error::Kind::InvalidHeader);
  EXPECT_EQ(ferry_test::caught<Error>([] {
              Client c(ClientOptions{{}, {}, {{"Accept", "a\nb"}}, {}});
            })
                .value()
                .kind(),
            Error::Kind::InvalidHeader);
  EXPECT_TRUE(server.requests().empty());
}

TEST(Client, RefusesUrlsThatAreNotPlainHttp) {
  Client client;
  for (const char* url : {"ftp://127.0.0.1/x",
                          "file:///etc/passwd",
                          "http://127.0.0.1/a b",
                          "http://127.0.0.1/\r\nHost: x",
                          "127.0.0.1:80",
                          ""}) {
    SCOPED_TRACE(debug::quote(url));
    EXPECT_EQ(
        ferry_test::caught<Error>([&] { client.send(Request(Method::Get, url)); }).value().kind(),
        Error::Kind::Builder);
  }
}

TEST(Client, TrustsOnlyTheFirstCertificateOfTheConfiguredCa) {
  FakeServer server(FakeServer::Scheme::Https);
  server.route(
      "GET", "/ok", [](const ferry_test::RecordedRequest&) { return Reply::text(200, "secure"); });
  struct Case {
    const char* name;
    std::optional<std::string> ca_pem;
    std::string url;
    bool accepted;
  };
  const std::string ip_url = server.url("/ok");
  const std::string name_url = "https://localhost:" + std::to_string(server.port()) + "/ok";
  const Case cases[] = {
      {"private CA", ferry_test::test_ca_pem(), ip_url, true},
      {"private CA by host name", ferry_test::test_ca_pem(), name_url, true},
      {"private CA first of two",
       ferry_test::test_ca_pem() + ferry_test::other_ca_pem(),
       ip_url,
       true},
      {"another CA", ferry_test::other_ca_pem(), ip_url, false},
      {"private CA only second",
       ferry_test::other_ca_pem() + ferry_test::test_ca_pem(),
       ip_url,
       false},
      {"system roots", std::nullopt, ip_url, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClientOptions options;
    options.timeout = 10s;
    if (c.ca_pem) {
      options.ca_certificate = parse_pem_certificate(*c.ca_pem);
    }
    Client client(std::move(options));
    if (c.accepted) {
      const auto response = client.send(Request(Method::Get, c.url));
      EXPECT_EQ(response.status, 200);
      EXPECT_EQ(response.body, "secure");
    } else {
      const auto e = ferry_test::caught<Error>([&] { client.send(Request(Method::Get, c.url)); });
      ASSERT_TRUE(e);
      EXPECT_EQ(e->kind(), Error::Kind::Tls) << e->display();
      EXPECT_EQ(e->display().rfind("error sending request for url (" + c.url + "): TLS error: ", 0),
                0u)
          << e->display();
    }
  }
}

// Answers GETs on a kept-alive connection; applies a POST or PUT, then resets the connection
// before any byte of the answer, as a server or proxy that dies at the wrong moment would.
class ResettingServer {
public:
  ResettingServer() {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_EQ(::listen(m_listener, 8), 0);
    socklen_t len = sizeof addr;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_acceptor = std::thread([this] { accept_loop(); });
  }
  ResettingServer(const ResettingServer&) = delete;
  ResettingServer& operator=(const ResettingServer&) = delete;
  ~ResettingServer() {
    ::shutdown(m_listener, SHUT_RDWR);
    m_acceptor.join();
    {
      const std::lock_guard lock(m_mutex);
      for (const int fd : m_open) {
        ::shutdown(fd, SHUT_RDWR);
      }
    }
    for (auto& t : m_connections) {
      t.join();
    }
    ::close(m_listener);
  }
  std::string url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
  }
  int writes() const { return m_writes; }

private:
  void accept_loop() {
    while (true) {
      const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) {
        return;
      }
      const std::lock_guard lock(m_mutex);
      m_open.push_back(fd);
      m_connections.emplace_back([this, fd] {
        serve(fd);
        const std::lock_guard inner(m_mutex);
        std::erase(m_open, fd);
        ::close(fd);
      });
    }
  }
  void serve(int fd) {
    std::string in;
    char buffer[4096];
    while (true) {
      const auto end = in.find("\r\n\r\n");
      if (end == std::string::npos) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
          return;
        }
        in.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      const bool is_get = in.starts_with("GET ");
      const auto length_at = in.find("Content-Length: ");
      const std::size_t body = length_at != std::string::npos && length_at < end
                                   ? std::stoul(in.substr(length_at + 16))
                                   : 0;
      if (in.size() < end + 4 + body) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
          return;
        }
        in.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      in.erase(0, end + 4 + body);
      if (!is_get) {
        ++m_writes;
        const linger reset{1, 0};
        // Closing with a zero linger time resets the connection.
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        return;
      }
      const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}";
      if (::write(fd, answer.data(), answer.size()) < 0) {
        return;
      }
    }
  }

  int m_listener = -1;
  int m_port = 0;
  std::atomic<int> m_writes{0};
  std::mutex m_mutex;
  std::vector<int> m_open;
  std::vector<std::thread> m_connections;
  std::thread m_acceptor;
};

TEST(Client, AWriteWhoseAnswerIsLostIsSentOnceAndFails) {
  for (const Method method : {Method::Post, Method::Put}) {
    SCOPED_TRACE(std::string(method_name(method)));
    ResettingServer server;
    Client client(ClientOptions{5s, "ferrycat/0.14.5", {}, std::nullopt});
    // The first exchange leaves a connection to reuse, as the run's look-ups do.
    EXPECT_EQ(client.send(Request(Method::Get, server.url("/users/current.json"))).status, 200);
    Request write(method, server.url("/issues.json"));
    write.body = Body{"application/json", R"({"issue":{}})"};
    EXPECT_TRUE(ferry_test::caught<Error>([&] { client.send(write); }));
    EXPECT_EQ(server.writes(), 1);
  }
}

// One chunk of a chunked body: its size in hex, then its bytes.
std::string chunk(const std::string& bytes) {
  return fmt::format("{:x}\r\n{}\r\n", bytes.size(), bytes);
}

TEST(Client, RefusesABodyPastItsLimitHoweverItIsFramed) {
  constexpr std::size_t k_limit = 4096;
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
  const std::string chunked_head = head + "Transfer-Encoding: chunked\r\n\r\n";
  const std::string at_limit(k_limit, 'a');
  const std::string past_limit(k_limit + 1, 'b');
  struct Case {
    const char* name;
    // Absent: the fake server answers with `body` and its announced length.
    std::optional<std::string> raw_answer;
    std::string repeated;
    std::string body;
    bool accepted;
  };
  const Case cases[] = {
      {"announced, at the limit", std::nullopt, "", at_limit, true},
      {"announced, one past", std::nullopt, "", past_limit, false},
      {"announced, nothing sent after the head",
       head + "Content-Length: 1000000000\r\n\r\n",
       "",
       "",
       false},
      // Pieces that a string grown by doubling overshoots the limit with: 1000, 2000, 4000, 8000.
      {"chunked, at the limit",
       chunked_head + chunk(at_limit.substr(0, 1000)) + chunk(at_limit.substr(1000, 1000)) +
           chunk(at_limit.substr(2000, 1000)) + chunk(at_limit.substr(3000)) + "0\r\n\r\n",
       "",
       at_limit,
       true},
      {"chunked, one past",
       chunked_head + chunk(past_limit.substr(0, 1000)) + chunk(past_limit.substr(1000)) +
           "0\r\n\r\n",
       "",
       "",
       false},
      {"chunked, endless", chunked_head, chunk(std::string(1000, 'c')), "", false},
      {"until the connection closes, endless",
       head + "Connection: close\r\n\r\n",
       std::string(1000, 'd'),
       "",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<FakeServer> fake;
    std::optional<RawServer> raw;
    std::string url;
    if (c.raw_answer) {
      raw.emplace(*c.raw_answer, c.repeated);
      url = "http://bot:hunter2@127.0.0.1:" + std::to_string(raw->port()) + "/v1/objects?all=1";
    } else {
      fake.emplace();
      fake->enqueue("GET", "/v1/objects", Reply::json(200, c.body));
      url = "http://bot:hunter2@127.0.0.1:" + std::to_string(fake->port()) + "/v1/objects?all=1";
    }
    ClientOptions options;
    options.timeout = 10s;
    options.max_answer_bytes = k_limit;
    Client client(std::move(options));
    if (c.accepted) {
      const auto response = client.send(Request(Method::Get, url));
      EXPECT_EQ(response.status, 200);
      EXPECT_EQ(response.body, c.body);
      EXPECT_LE(response.body.capacity(), k_limit);
      continue;
    }
    const auto e = ferry_test::caught<Error>([&] { client.send(Request(Method::Get, url)); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind(), Error::Kind::Receive);
    const std::string masked = "http://bot:***@" + url.substr(url.find('@') + 1);
    EXPECT_EQ(e->display(),
              "error reading response for url (" + masked + "): answer larger than 4096 bytes");
    EXPECT_EQ(e->debug().find("hunter2"), std::string::npos);
  }
}

TEST(Client, AnAnnouncedBodyArrivesInOneAllocationOfItsLength) {
  // Far more than one of curl's pieces: grown by doubling it would end at 131072.
  const std::string body(100000, 'a');
  FakeServer fake;
  fake.enqueue("GET", "/v1/objects", Reply::json(200, body));
  ClientOptions options;
  options.timeout = 10s;
  options.max_answer_bytes = std::size_t{1} << 20;
  Client client(std::move(options));
  const auto response = client.send(Request(Method::Get, fake.url("/v1/objects")));
  EXPECT_EQ(response.body, body);
  EXPECT_EQ(response.body.capacity(), body.size());
}

TEST(Client, EveryClientRefusesAnAnswerPastOneGibibyte) {
  // Announced only: the default limit shows without sending a gibibyte.
  RawServer server("HTTP/1.1 200 OK\r\nContent-Length: 1073741825\r\n\r\n");
  Client client;
  const auto url = server.url("/huge");
  EXPECT_EQ(ferry_test::display_of<Error>([&] { client.send(Request(Method::Get, url)); }),
            "error reading response for url (" + url + "): answer larger than 1073741824 bytes");
  // A HEAD answer announces the length of a body that never comes.
  EXPECT_EQ(client.send(Request(Method::Head, url)).status, 200);
  // A refused answer leaves the client usable.
  FakeServer fake;
  fake.enqueue("GET", "/small", Reply::text(200, "ok"));
  EXPECT_EQ(client.send(Request(Method::Get, fake.url("/small"))).body, "ok");
}

TEST(Client, AnAnswerCutOffInsideItsHeadIsASendFailure) {
  const std::string answers[] = {
      "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n",
      "HTTP/1.1 200 OK\r\n",
      "HTTP/1.1 200 OK\r\nContent-Type: appl",
      // An interim answer ends its block, the final one never does.
      "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nX-A: 1\r\n",
  };
  Client client(ClientOptions{10s, std::nullopt, {}, std::nullopt});
  for (const auto& answer : answers) {
    SCOPED_TRACE(debug::quote(answer));
    RawServer server(answer);
    const auto url = server.url("/v1/objects/hosts");
    const auto e = ferry_test::caught<Error>([&] { client.send(Request(Method::Get, url)); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind(), Error::Kind::Send);
    EXPECT_EQ(e->display(),
              "error sending request for url (" + url +
                  "): the answer ended inside its header block");
  }
  // The end of the head is what counts: a head without a body is a whole answer.
  RawServer whole("HTTP/1.1 204 No Content\r\nX-A: 1\r\n\r\n");
  const auto response = client.send(Request(Method::Delete, whole.url("/issues/5.json")));
  EXPECT_EQ(response.status, 204);
  EXPECT_EQ(response.header("X-A"), "1");
}

TEST(Client, TimesOutAsConfigured) {
  FakeServer server;
  auto slow = Reply::text(200, "late");
  slow.delay = 5s;
  server.enqueue("GET", "/slow", slow);
  Client client(ClientOptions{1s, std::nullopt, {}, std::nullopt});
  const auto url = server.url("/slow?q=1");
  const auto e = ferry_test::caught<Error>([&] { client.send(Request(Method::Get, url)); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->kind(), Error::Kind::Timeout);
  EXPECT_EQ(e->display(), "error sending request for url (" + url + "): operation timed out");
}

TEST(Client, ReportsARefusedConnection) {
  const std::string url =
      "http://bot:hunter2@127.0.0.1:" + std::to_string(closed_port()) + "/issues.json?";
  Client client;
  const auto e = ferry_test::caught<Error>([&] { client.send(Request(Method::Get, url)); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->kind(), Error::Kind::Connect);
  const std::string masked = "http://bot:***@127.0.0.1:" + url.substr(url.find('@') + 11);
  EXPECT_EQ(e->display().rfind(
                "error sending request for url (" + masked + "): error trying to connect: ", 0),
            0u)
      << e->display();
  EXPECT_EQ(e->display().find("hunter2"), std::string::npos);
  EXPECT_EQ(e->debug().find("hunter2"), std::string::npos);
}

} // namespace
} // namespace platform::http
