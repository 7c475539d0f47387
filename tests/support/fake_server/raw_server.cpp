/*
 * Runs a single-threaded TCP listener on the loopback address and plays back prepared bytes. The
 * constructor binds a port, fills the shared state and only then starts the thread, which accepts
 * a connection, reads one request, sends the bytes and closes before it takes the next. Socket
 * waits go through one polling helper that watches a stop flag, so the destructor can set the
 * flag, join the thread and then close the listener.
 */
#include "tests/support/fake_server/raw_server.hpp"

#include "platform/ascii/ascii.hpp"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <thread>

namespace ferry_test {
namespace {

// Upper bound on how long one poll goes without looking at the stop flag again.
constexpr int k_tick_ms = 50;
// A peer silent for this long is given up, so a broken test cannot hang the server.
constexpr int k_patience_ms = 5000;

// Waits for `events` on `fd`; false when the server stops, the peer stays silent too long or
// the descriptor fails.
bool wait_for(int fd, short events, const std::atomic<bool>& stopping) {
  // With 50 ms ticks and 5000 ms of patience this makes at most 100 polls. An interrupted poll
  // counts as a whole tick.
  for (int waited = 0; waited < k_patience_ms && !stopping; waited += k_tick_ms) {
    pollfd p{fd, events, 0};
    const int r = ::poll(&p, 1, k_tick_ms);
    // Errors and hang-ups count as ready too; the send or recv that follows reports them.
    if (r > 0) {
      return true;
    }
    if (r < 0 && errno != EINTR) {
      return false;
    }
  }
  return false;
}

// Sends all the bytes, in as many pieces as the socket takes. The patience starts anew for each
// piece, so a slow reader is fine as long as it keeps reading.
bool send_all(int fd, std::string_view bytes, const std::atomic<bool>& stopping) {
  while (!bytes.empty()) {
    if (!wait_for(fd, POLLOUT, stopping)) {
      return false;
    }
    // MSG_NOSIGNAL turns a vanished client into an error instead of a SIGPIPE that would end the
    // test process. MSG_DONTWAIT keeps a large send from blocking past the stop flag.
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads one request: its head and as many body bytes as its Content-Length names.
bool read_request(int fd, const std::atomic<bool>& stopping) {
  std::string in;
  // npos means that the end of the head has not been seen yet; afterwards it is the full size of
  // the request.
  std::size_t wanted = std::string::npos;
  char buffer[4096];
  while (wanted == std::string::npos || in.size() < wanted) {
    if (!wait_for(fd, POLLIN, stopping)) {
      return false;
    }
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
      return false;
    }
    in.append(buffer, static_cast<std::size_t>(n));
    const auto end = in.find("\r\n\r\n");
    // Either the head is still incomplete, or it was parsed before and only body bytes are
    // awaited.
    if (wanted != std::string::npos || end == std::string::npos) {
      continue;
    }
    std::size_t body = 0;
    std::string_view head(in.data(), end);
    while (!head.empty()) {
      const auto line_end = head.find("\r\n");
      const auto line = head.substr(0, line_end);
      head = line_end == std::string_view::npos ? std::string_view() : head.substr(line_end + 2);
      const auto colon = line.find(':');
      if (colon != std::string_view::npos &&
          platform::ascii::equals_ignore_case(line.substr(0, colon), "Content-Length")) {
        body = std::stoul(std::string(line.substr(colon + 1)));
      }
    }
    // For "POST /x HTTP/1.1", "Content-Length: 5" and the body "hello", end is 35, so wanted is 35
    // + 4 + 5 = 44. Without the header the body counts as 0 bytes.
    wanted = end + 4 + body;
  }
  return true;
}

} // namespace

// The strings and the port are set before the thread starts and not written again, so they need no
// lock; the two atomics are what both threads touch while it runs.
struct RawServer::Impl {
  std::string answer;
  std::string repeated;
  int listener = -1;
  int port = 0;
  std::atomic<bool> stopping{false};
  std::atomic<int> requests{0};
  std::thread thread;

  void serve(int fd) {
    if (!read_request(fd, stopping)) {
      return;
    }
    // Counted before the answer goes out, so a client that has seen the answer also finds its
    // request in the count.
    ++requests;
    if (!send_all(fd, answer, stopping)) {
      return;
    }
    while (!repeated.empty() && send_all(fd, repeated, stopping)) {
    }
    // A clean end of stream, not a reset: the whole request was read.
    ::shutdown(fd, SHUT_WR);
  }

  void run() {
    while (!stopping) {
      // False is also the normal result of an idle listener after the patience runs out; the loop
      // then simply waits again.
      if (!wait_for(listener, POLLIN, stopping)) {
        continue;
      }
      const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) {
        continue;
      }
      serve(fd);
      ::close(fd);
    }
  }
};

// The address keeps port 0, which lets the kernel choose a free port; getsockname then reads back
// which one it was.
RawServer::RawServer(std::string answer, std::string repeated) : m_impl(std::make_unique<Impl>()) {
  auto& impl = *m_impl;
  impl.answer = std::move(answer);
  impl.repeated = std::move(repeated);
  impl.listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (impl.listener < 0 ||
      ::bind(impl.listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(impl.listener, 8) != 0 ||
      ::getsockname(impl.listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    // The destructor does not run for a constructor that throws, so the descriptor must be closed
    // here.
    if (impl.listener >= 0) {
      ::close(impl.listener);
    }
    throw std::runtime_error("raw server: cannot listen on 127.0.0.1");
  }
  impl.port = ntohs(addr.sin_port);
  // Started last, when all it reads is in place. The reference stays valid because Impl lives on
  // the heap until the destructor has joined the thread.
  impl.thread = std::thread([&impl] { impl.run(); });
}

RawServer::~RawServer() {
  // The order matters: the flag ends the loops, the join waits for them, and only then may the
  // listener close, as the thread polls it until its end.
  m_impl->stopping = true;
  m_impl->thread.join();
  ::close(m_impl->listener);
}

int RawServer::port() const {
  return m_impl->port;
}

std::string RawServer::url(std::string_view target) const {
  return "http://127.0.0.1:" + std::to_string(m_impl->port) + std::string(target);
}

int RawServer::requests() const {
  return m_impl->requests;
}

} // namespace ferry_test
