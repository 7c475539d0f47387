#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace ferry_test {

// A plain HTTP server on 127.0.0.1 that answers every request with the same raw bytes and then
// closes the connection: for answers that an HTTP library will not send, such as a header block
// cut off after the status line or a body that never ends.
//
//   ferry_test::RawServer server("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n");
//   client.send(Request(Method::Get, server.url("/x")));   // sees the cut-off head
//
// Connections are served one after the other; the request (head and a Content-Length body) is
// read whole before the answer goes out.
class RawServer {
public:
  // Sends `answer` for each request; when `repeated` is not empty, sends it again and again
  // after `answer` until the client hangs up or the server stops.
  explicit RawServer(std::string answer, std::string repeated = {});
  ~RawServer();
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  int port() const;
  // "http://127.0.0.1:PORT" followed by `target`, which starts with "/".
  std::string url(std::string_view target) const;
  // How many requests were read whole so far.
  int requests() const;

private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

} // namespace ferry_test
