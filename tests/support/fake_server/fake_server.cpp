/*
 * Runs an httplib server on its own thread and answers each request from a queue, a route or a
 * 404, in that order. RecordingServer replaces the connection loop and reads through Connection,
 * which keeps the bytes it hands out; the head parsed from them reaches Impl::answer through the
 * thread-local t_head. Impl holds the state that the test thread and the connection threads share,
 * with the requests, queues and handlers under one mutex. Destruction raises the stopping flag
 * first, which ends idle waits and delayed replies, then joins the thread before anything is
 * freed.
 */
#include "tests/support/fake_server/fake_server.hpp"

#include "platform/ascii/ascii.hpp"

#include <httplib.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace ferry_test {
namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
    s.remove_prefix(1);
  }
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
    s.remove_suffix(1);
  }
  return s;
}

// Request line and header lines exactly as the client wrote them.
struct RawHead {
  // Stays empty when the request line does not hold two separate spaces.
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;
};

RawHead parse_head(std::string_view raw) {
  RawHead head;
  bool first = true;
  while (!raw.empty()) {
    const auto end = raw.find('\n');
    auto line = raw.substr(0, end);
    raw = end == std::string_view::npos ? std::string_view() : raw.substr(end + 1);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (first) {
      first = false;
      // First and last space enclose the target, so a stray space inside it is kept. In "GET /x
      // HTTP/1.1" they are at 3 and 6, and the 6 - 3 - 1 = 2 characters between them are "/x".
      const auto a = line.find(' ');
      const auto b = line.rfind(' ');
      if (a != std::string_view::npos && b > a) {
        head.target = std::string(line.substr(a + 1, b - a - 1));
      }
      continue;
    }
    // The blank line ends the head; body bytes after it must not be read as headers.
    if (line.empty()) {
      break;
    }
    const auto colon = line.find(':');
    if (colon != std::string_view::npos) {
      head.headers.emplace_back(std::string(trim(line.substr(0, colon))),
                                std::string(trim(line.substr(colon + 1))));
    }
  }
  return head;
}

// The head of the request being routed on this connection thread: httplib parses the head into
// a sorted map, so the raw form is captured below it and handed to the handler this way.
thread_local const RawHead* t_head = nullptr;

// One accepted connection, plain or TLS, that remembers the bytes handed to httplib.
class Connection : public httplib::Stream {
public:
  // Borrows the socket and the TLS session; process_and_close_socket frees both after its last use
  // of the connection.
  Connection(int fd, SSL* ssl, const std::atomic<bool>& stopping)
      : m_fd(fd), m_ssl(ssl), m_stopping(stopping) {}

  // Waits up to `timeout_ms` for input, giving up early when the server stops.
  bool wait_readable(int timeout_ms) const {
    // poll() sees only the socket. Bytes already in m_buffer or decrypted inside OpenSSL would
    // otherwise be waited for in vain.
    if (m_pos < m_buffer.size() || (m_ssl != nullptr && SSL_pending(m_ssl) > 0)) {
      return true;
    }
    // Polls in slices of 50 ms, so a stopping server is noticed within about one slice, even
    // during a long keep-alive wait.
    for (int waited = 0; waited < timeout_ms && !m_stopping; waited += 50) {
      pollfd p{m_fd, POLLIN, 0};
      const int r = ::poll(&p, 1, 50);
      if (r > 0) {
        return true;
      }
      // An interrupted poll uses up its slice and is tried again; other errors end the wait.
      if (r < 0 && errno != EINTR) {
        return false;
      }
    }
    return false;
  }

  bool is_readable() const override { return wait_readable(5000); }
  bool is_writable() const override {
    pollfd p{m_fd, POLLOUT, 0};
    return ::poll(&p, 1, 5000) > 0;
  }

  ssize_t read(char* ptr, size_t size) override {
    // Refills only once the last chunk is used up, since assign() overwrites the buffer.
    if (m_pos == m_buffer.size()) {
      if (!is_readable()) {
        return -1;
      }
      char chunk[4096];
      const ssize_t n = m_ssl != nullptr ? SSL_read(m_ssl, chunk, sizeof chunk)
                                         : ::recv(m_fd, chunk, sizeof chunk, 0);
      if (n <= 0) {
        return n < 0 ? -1 : 0;
      }
      m_buffer.assign(chunk, static_cast<std::size_t>(n));
      m_pos = 0;
    }
    const std::size_t n = std::min(size, m_buffer.size() - m_pos);
    std::memcpy(ptr, m_buffer.data() + m_pos, n);
    // Records only what httplib has taken. A chunk may also hold the start of the next request,
    // which stays in m_buffer and must not be mixed into this one.
    m_delivered.append(ptr, n);
    m_pos += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    std::size_t done = 0;
    // send() may take only part of the data, so the rest is offered again; the caller gets either
    // the full size or -1. MSG_NOSIGNAL covers plain sockets only, and SSL_write relies on SIGPIPE
    // being ignored by the FakeServer constructor.
    while (done < size) {
      const ssize_t n = m_ssl != nullptr
                            ? SSL_write(m_ssl, ptr + done, static_cast<int>(size - done))
                            : ::send(m_fd, ptr + done, size - done, MSG_NOSIGNAL);
      if (n <= 0) {
        return -1;
      }
      done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(size);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    address(::getpeername, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    address(::getsockname, ip, port);
  }
  socket_t socket() const override { return m_fd; }

  // Called before each request on a kept-alive connection; otherwise the second request would be
  // parsed with the head of the first. Unread input in m_buffer is left in place.
  void start_request() { m_delivered.clear(); }
  const std::string& delivered() const { return m_delivered; }

private:
  // IPv4 is enough because the server binds 127.0.0.1. When the lookup fails, ip and port keep the
  // values the caller gave them.
  template <class F> void address(F get, std::string& ip, int& port) const {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (get(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
      char text[INET_ADDRSTRLEN] = {};
      ::inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
      ip = text;
      port = ntohs(addr.sin_port);
    }
  }

  int m_fd;
  // Null on a plain HTTP connection.
  SSL* m_ssl;
  const std::atomic<bool>& m_stopping;
  std::string m_buffer;
  // Start of the undelivered part of m_buffer; equal to its size when nothing is left.
  std::size_t m_pos = 0;
  std::string m_delivered;
};

// httplib's server with its connection loop replaced, so that the raw head of every request
// is seen before httplib parses it.
class RecordingServer : public httplib::Server {
public:
  RecordingServer(SSL_CTX* tls, const std::atomic<bool>& stopping)
      : m_tls(tls), m_stopping(stopping) {}

private:
  // Handles one accepted connection from the handshake to the close. It owns the socket, so each
  // way out has to close it.
  bool process_and_close_socket(socket_t sock) override {
    // Head and body go out in two writes; without this the body waits for the client's delayed
    // acknowledgement, tens of milliseconds per answer.
    int one = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    SSL* ssl = nullptr;
    if (m_tls != nullptr) {
      // Limits how long a client that connects and then stays silent can block the handshake.
      timeval tv{5, 0};
      ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      ssl = SSL_new(m_tls);
      if (ssl == nullptr || SSL_set_fd(ssl, sock) != 1 || SSL_accept(ssl) != 1) {
        // A client that refuses our certificate ends here.
        SSL_free(ssl);
        ::close(sock);
        return false;
      }
    }
    Connection conn(sock, ssl, m_stopping);
    std::size_t left = keep_alive_max_count_;
    bool closed = false;
    // The last permitted request is passed on as left == 1, so that httplib can announce the close
    // in its answer. It sets `closed` when the connection is not to be reused.
    while (!m_stopping && left > 0 && !closed) {
      if (!conn.wait_readable(static_cast<int>(keep_alive_timeout_sec_) * 1000)) {
        break;
      }
      conn.start_request();
      RawHead head;
      // httplib calls the lambda once it has parsed the headers and before it routes the request,
      // so t_head is set by the time Impl::answer runs on this same thread.
      const bool ok = process_request(conn, left == 1, closed, [&](httplib::Request&) {
        head = parse_head(conn.delivered());
        t_head = &head;
      });
      // `head` dies with this iteration, so the pointer must not outlast it.
      t_head = nullptr;
      if (!ok) {
        break;
      }
      --left;
    }
    if (ssl != nullptr) {
      // Tells the client that the TLS stream ends here. This has to happen while the socket is
      // still open, and SSL_free does not close a socket given by SSL_set_fd.
      SSL_shutdown(ssl);
      SSL_free(ssl);
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return true;
  }

  SSL_CTX* m_tls;
  const std::atomic<bool>& m_stopping;
};

} // namespace

std::string_view RecordedRequest::path() const {
  // The view points into `target`, so it is valid only while the request lives unchanged. The same
  // holds for query().
  return std::string_view(target).substr(0, target.find('?'));
}

std::optional<std::string_view> RecordedRequest::query() const {
  const auto q = target.find('?');
  if (q == std::string::npos) {
    return std::nullopt;
  }
  // "/x?" gives an empty query, which differs from the absent one of "/x".
  return std::string_view(target).substr(q + 1);
}

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (platform::ascii::equals_ignore_case(key, name)) {
      return value;
    }
  }
  return std::nullopt;
}

std::vector<std::string> RecordedRequest::header_values(std::string_view name) const {
  std::vector<std::string> out;
  for (const auto& [key, value] : headers) {
    if (platform::ascii::equals_ignore_case(key, name)) {
      out.push_back(value);
    }
  }
  return out;
}

Reply Reply::json(int status, std::string body) {
  return Reply{status, {{"Content-Type", "application/json"}}, std::move(body), {}};
}

Reply Reply::text(int status, std::string body) {
  return Reply{status, {{"Content-Type", "text/plain; charset=utf-8"}}, std::move(body), {}};
}

Reply Reply::empty(int status) {
  return Reply{status, {}, {}, {}};
}

Reply& Reply::header(std::string name, std::string value) {
  // Appends and does not replace, so one name can be sent several times.
  headers.emplace_back(std::move(name), std::move(value));
  return *this;
}

struct FakeServer::Impl {
  Scheme scheme;
  // Atomic because the connection loops read it without the mutex.
  std::atomic<bool> stopping{false};
  SSL_CTX* tls = nullptr;
  std::unique_ptr<RecordingServer> server;
  std::thread thread;
  int port = 0;

  // Guards requests, queues and handlers, and is also the mutex that delayed replies wait with.
  mutable std::mutex mutex;
  std::condition_variable stopped;
  std::vector<RecordedRequest> requests;
  std::map<std::pair<std::string, std::string>, std::deque<Reply>> queues;
  std::map<std::pair<std::string, std::string>, Handler> handlers;

  // Runs on a connection thread, so several calls can overlap.
  void answer(const httplib::Request& req, httplib::Response& res) {
    RecordedRequest recorded;
    recorded.method = req.method;
    if (t_head != nullptr) {
      recorded.target = t_head->target;
      recorded.headers = t_head->headers;
    }
    recorded.body = req.body;

    std::optional<Reply> reply;
    Handler handler;
    {
      // Recording the request and taking its reply happen under one lock, so two simultaneous
      // requests cannot get the same queued reply.
      std::lock_guard lock(mutex);
      requests.push_back(recorded);
      const auto key = std::make_pair(recorded.method, std::string(recorded.path()));
      // A used-up queue stays in the map, hence the check for empty before falling back to the
      // route.
      if (auto q = queues.find(key); q != queues.end() && !q->second.empty()) {
        reply = std::move(q->second.front());
        q->second.pop_front();
      } else if (auto h = handlers.find(key); h != handlers.end()) {
        handler = h->second;
      }
    }
    if (!reply && handler) {
      // Called without the lock, so a handler may itself call enqueue(), route() or requests()
      // without a deadlock.
      reply = handler(recorded);
    }
    if (!reply) {
      reply = Reply::text(404, "no scripted reply for " + recorded.method + " " + recorded.target);
    }
    if (reply->delay.count() > 0) {
      std::unique_lock lock(mutex);
      // The wait releases the mutex, so other requests are answered during the delay.
      stopped.wait_for(lock, reply->delay, [this] { return stopping.load(); });
    }
    res.status = reply->status;
    for (const auto& [name, value] : reply->headers) {
      res.headers.emplace(name, value);
    }
    res.body = std::move(reply->body);
  }
};

FakeServer::FakeServer(Scheme scheme, int port) : m_impl(std::make_unique<Impl>()) {
  // A client that hangs up mid-answer must not kill the test process.
  ::signal(SIGPIPE, SIG_IGN);
  auto& impl = *m_impl;
  impl.scheme = scheme;
  if (scheme == Scheme::Https) {
    // Has to come before the server is built, since that copies the pointer.
    impl.tls = new_server_tls_context();
  }
  impl.server = std::make_unique<RecordingServer>(impl.tls, impl.stopping);
  // Holding a reference is enough: Impl lives on the heap, and the destructor joins the thread
  // before Impl goes away.
  const auto handler = [&impl](const httplib::Request& req, httplib::Response& res) {
    impl.answer(req, res);
  };
  impl.server->Get(".*", handler);
  impl.server->Post(".*", handler);
  impl.server->Put(".*", handler);
  impl.server->Patch(".*", handler);
  impl.server->Delete(".*", handler);
  impl.server->Options(".*", handler);
  if (port == 0) {
    impl.port = impl.server->bind_to_any_port("127.0.0.1");
  } else {
    // A failed bind becomes -1, so the check below covers both branches.
    impl.port = impl.server->bind_to_port("127.0.0.1", port) ? port : -1;
  }
  if (impl.port <= 0) {
    // The destructor does not run when the constructor throws, so the context is freed here.
    // SSL_CTX_free accepts the null of a plain server.
    SSL_CTX_free(impl.tls);
    throw std::runtime_error("fake server: cannot bind 127.0.0.1");
  }
  impl.thread = std::thread([&impl] { impl.server->listen_after_bind(); });
  // stop() is a no-op until the accept loop runs, so wait for it.
  for (int i = 0; i < 5000 && !impl.server->is_running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

FakeServer::~FakeServer() {
  auto& impl = *m_impl;
  {
    // The flag is set under the mutex so that a delayed reply cannot check it, miss the
    // notification and then sleep for its full delay.
    std::lock_guard lock(impl.mutex);
    impl.stopping = true;
  }
  impl.stopped.notify_all();
  // Ends the accept loop, without which the join below would not return.
  impl.server->stop();
  if (impl.thread.joinable()) {
    impl.thread.join();
  }
  // The server holds the bare TLS pointer, so it goes before the context.
  impl.server.reset();
  SSL_CTX_free(impl.tls);
}

int FakeServer::port() const {
  return m_impl->port;
}

std::string FakeServer::base_url() const {
  return std::string(m_impl->scheme == Scheme::Https ? "https" : "http") +
         "://127.0.0.1:" + std::to_string(m_impl->port) + "/";
}

std::string FakeServer::url(std::string_view target) const {
  if (!target.empty() && target.front() == '/') {
    target.remove_prefix(1);
  }
  return base_url() + std::string(target);
}

void FakeServer::enqueue(std::string method, std::string path, Reply reply) {
  std::lock_guard lock(m_impl->mutex);
  m_impl->queues[{std::move(method), std::move(path)}].push_back(std::move(reply));
}

void FakeServer::route(std::string method, std::string path, Handler handler) {
  std::lock_guard lock(m_impl->mutex);
  // A second route for the same method and path replaces the first.
  m_impl->handlers[{std::move(method), std::move(path)}] = std::move(handler);
}

std::vector<RecordedRequest> FakeServer::requests() const {
  std::lock_guard lock(m_impl->mutex);
  // Returns a copy, which stays stable while the server records more. A request is stored before
  // its answer is written, so a client that has its answer finds its request here.
  return m_impl->requests;
}

} // namespace ferry_test
