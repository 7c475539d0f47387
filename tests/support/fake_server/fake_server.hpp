#pragma once

#include "tests/support/fake_server/test_pki.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A real HTTP(S) server on 127.0.0.1 for black-box tests: scripted answers, recorded requests.
//
//   ferry_test::FakeServer server;                       // or FakeServer(Scheme::Https)
//   server.enqueue("GET", "/issues.json", Reply::json(200, R"({"issues":[]})"));
//   server.route("POST", "/issues.json", [](const RecordedRequest& r) {
//     return Reply::json(201, r.body);
//   });
//   run_code_under_test(server.base_url());              // "http://127.0.0.1:PORT/"
//   auto requests = server.requests();
//   EXPECT_EQ(requests.at(0).target, "/issues.json?limit=100");
//   EXPECT_EQ(requests.at(0).header("x-redmine-api-key"), "key");
//
// Unscripted requests get 404. An HTTPS server presents a certificate for 127.0.0.1 and
// localhost signed by `test_ca_pem()` (file: `test_ca_file()`).
namespace ferry_test {

// One request as it arrived.
struct RecordedRequest {
  std::string method;
  // The request target exactly as sent, query included and nothing decoded: "/a%20b?x=1+2".
  std::string target;
  // Every header in the order sent, names as spelled by the client.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The target before any "?".
  std::string_view path() const;
  // The raw query after "?"; absent when the target has no "?".
  std::optional<std::string_view> query() const;
  // The first value of a header, compared without regard to case.
  std::optional<std::string> header(std::string_view name) const;
  // Every value of a header, in order.
  std::vector<std::string> header_values(std::string_view name) const;
};

// A scripted answer. Headers go out sorted by name (case-insensitively); values of one name
// keep their order. No Content-Type is sent unless one is given.
struct Reply {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Waits this long before answering (cut short when the server stops).
  std::chrono::milliseconds delay{0};

  static Reply json(int status, std::string body);
  static Reply text(int status, std::string body);
  static Reply empty(int status);
  Reply& header(std::string name, std::string value);
};

using Handler = std::function<Reply(const RecordedRequest&)>;

class FakeServer {
public:
  enum class Scheme { Http, Https };

  // Listens on an ephemeral port of 127.0.0.1 until destroyed, or on `port` when it is not 0
  // (for a binary built to call a fixed address).
  explicit FakeServer(Scheme scheme = Scheme::Http, int port = 0);
  ~FakeServer();
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  int port() const;
  // "http://127.0.0.1:PORT/" or "https://127.0.0.1:PORT/".
  std::string base_url() const;
  // `base_url()` followed by `target` without its leading "/": url("/a?b").
  std::string url(std::string_view target) const;

  // Answers the next request for `method` and `path` (the raw target before "?") once;
  // several calls queue answers in order.
  void enqueue(std::string method, std::string path, Reply reply);
  // Answers every request for `method` and `path` that no queued reply serves.
  void route(std::string method, std::string path, Handler handler);

  // Every request received so far, in arrival order.
  std::vector<RecordedRequest> requests() const;

private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

} // namespace ferry_test
