/*
 * Talks to FakeServer through plain sockets, so that the tests control each byte of a request and
 * see the raw answer. exchange() opens one connection per request and reads until the server
 * closes it. The tests cover how requests are recorded, in which order scripted answers are used,
 * and that the two test CAs are distinct and written to files.
 */
#include "tests/support/fake_server/fake_server.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace ferry_test {
namespace {

// Sends `raw` on a fresh connection and returns everything the server wrote back.
std::string exchange(int port, const std::string& raw) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void. A failed
  // connect is reported, and the function goes on.
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  EXPECT_EQ(::send(fd, raw.data(), raw.size(), 0), static_cast<ssize_t>(raw.size()));
  std::string out;
  char buf[4096];
  ssize_t n = 0;
  // Ends when the server closes the connection, so `raw` should ask for "Connection: close";
  // otherwise the loop lasts until the server's keep-alive wait runs out.
  while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) {
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

TEST(FakeServer, RecordsTheRawTargetAndHeadersInTheOrderSent) {
  FakeServer server;
  // The key is the path as sent: still encoded and without the query.
  server.enqueue("POST", "/a%20b", Reply::json(201, "{}").header("X-Multi", "1"));
  // Each part would change if it were parsed and rebuilt: the plus, the escapes "%2C" and "%7E",
  // the repeated y, the header names in mixed case, and Zeta both before and after alpha.
  const std::string answer = exchange(server.port(),
                                      "POST /a%20b?x=1+2&y=%2C&y=%7E HTTP/1.1\r\n"
                                      "Host: 127.0.0.1\r\n"
                                      "Zeta: last-letter\r\n"
                                      "alpha:  padded \r\n"
                                      "Zeta: again\r\n"
                                      "Content-Length: 5\r\n"
                                      "Connection: close\r\n"
                                      "\r\n"
                                      "hello");
  // Twelve characters cover the version, a space and the three digits of the status.
  EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 201");
  EXPECT_NE(answer.find("X-Multi: 1\r\n"), std::string::npos);

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& r = requests[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, "/a%20b?x=1+2&y=%2C&y=%7E");
  EXPECT_EQ(r.path(), "/a%20b");
  EXPECT_EQ(r.query(), "x=1+2&y=%2C&y=%7E");
  // A sorted map would put alpha first and both Zeta lines together. Only the blanks around the
  // value of alpha are removed.
  const std::vector<std::pair<std::string, std::string>> expected{{"Host", "127.0.0.1"},
                                                                  {"Zeta", "last-letter"},
                                                                  {"alpha", "padded"},
                                                                  {"Zeta", "again"},
                                                                  {"Content-Length", "5"},
                                                                  {"Connection", "close"}};
  EXPECT_EQ(r.headers, expected);
  // Lookup ignores case, and the first of the two Zeta values wins.
  EXPECT_EQ(r.header("ZETA"), "last-letter");
  EXPECT_EQ(r.header_values("zeta"), (std::vector<std::string>{"last-letter", "again"}));
  EXPECT_EQ(r.body, "hello");
}

TEST(FakeServer, QueuedRepliesComeFirstThenTheRouteThenNotFound) {
  FakeServer server;
  server.enqueue("GET", "/x", Reply::text(200, "first"));
  server.enqueue("GET", "/x", Reply::text(202, "second"));
  // Set up along with the queue, yet it must not answer until both queued replies are used.
  server.route("GET", "/x", [](const RecordedRequest& r) {
    return Reply::text(203, "handler saw " + std::string(r.query().value_or("-")));
  });
  // Asks for the connection to be closed, as exchange() needs.
  const auto get = [&](const std::string& target) {
    return exchange(server.port(),
                    "GET " + target + " HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
  };
  // The blank line in the pattern ties the match to the start of the body. The second request
  // carries a query and still takes the next queued reply, since only the path is matched.
  EXPECT_NE(get("/x").find("\r\n\r\nfirst"), std::string::npos);
  EXPECT_NE(get("/x?q").find("\r\n\r\nsecond"), std::string::npos);
  const auto third = get("/x?q=1");
  EXPECT_EQ(third.substr(0, 12), "HTTP/1.1 203");
  EXPECT_NE(third.find("handler saw q=1"), std::string::npos);
  // Neither a queue nor a route knows "/y".
  EXPECT_EQ(get("/y").substr(0, 12), "HTTP/1.1 404");
  // Three requests for "/x" and one for "/y": the one answered with 404 is recorded too.
  EXPECT_EQ(server.requests().size(), 4u);
}

TEST(FakeServer, WritesTheTestCasToFiles) {
  // The two CAs have to differ, or a certificate signed by one would also be accepted by a client
  // that trusts only the other.
  EXPECT_NE(test_ca_pem(), other_ca_pem());
  // rfind with position 0 tests for a prefix: the text must begin with the PEM header.
  EXPECT_EQ(test_ca_pem().rfind("-----BEGIN CERTIFICATE-----", 0), 0u);
  EXPECT_TRUE(std::filesystem::exists(test_ca_file()));
  EXPECT_TRUE(std::filesystem::exists(other_ca_file()));
}

} // namespace
} // namespace ferry_test
