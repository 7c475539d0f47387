#pragma once

#include "platform/http/error.hpp"
#include "platform/http/message.hpp"
#include "platform/http/pem.hpp"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::http {

// What a client accepts of an answer's body unless told otherwise: far above the largest
// ordinary answers, still below what takes a host down.
inline constexpr std::size_t k_default_max_answer_bytes = std::size_t{1} << 30;

// How one service's client is built.
struct ClientOptions {
  // Limit for the whole exchange (connect, send, answer); absent means none.
  std::optional<std::chrono::milliseconds> timeout;
  // Sent as User-Agent on every request; absent sends none.
  std::optional<std::string> user_agent;
  // Sent with every request, before its own headers, unless the request names the same header.
  std::vector<Header> default_headers;
  // When set, the only trusted root: the system's CA bundle and directory are not used.
  std::optional<Certificate> ca_certificate;
  // A body past this many bytes ends the exchange with a `Receive` error.
  std::size_t max_answer_bytes = k_default_max_answer_bytes;
};

// A blocking HTTP(S) client. TLS peer and host verification are always on, redirects are never
// followed (they would carry credentials to another host), only http and https are spoken.
// Keeps its connections for reuse. Not thread-safe: one thread uses a client at a time.
class Client {
public:
  // Throws `Error` (`Builder`, `InvalidHeader`) when the options cannot be used.
  explicit Client(ClientOptions options = {});
  ~Client();
  Client(Client&&) noexcept;
  Client& operator=(Client&&) noexcept;
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Sends `request` and reads the whole answer. Every status, 4xx and 5xx included, is a
  // response; only a failed exchange throws `Error`. A header that cannot be sent is refused
  // before anything goes out.
  Response send(const Request& request);

  const ClientOptions& options() const;

private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

} // namespace platform::http
