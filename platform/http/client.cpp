#include "platform/http/client.hpp"

#include "platform/ascii/ascii.hpp"
#include "platform/http/body_buffer.hpp"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <utility>

namespace platform::http {
namespace {

void global_init() {
  static const bool k_initialised = [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      throw Error(Error::Kind::Builder, std::nullopt, "libcurl could not be initialised");
    }
    return true;
  }();
  (void)k_initialised;
}

bool value_is_sendable(std::string_view value) {
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool name_is_token(std::string_view name) {
  if (name.empty()) {
    return false;
  }
  return std::ranges::all_of(name, [](char c) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    return alnum || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
  });
}

// Refuses a header that would change the request's framing; neither the name (unless it is a
// plain token) nor the value ever appears in the error.
void check_header(const Header& h, std::optional<std::string_view> url) {
  if (!name_is_token(h.name)) {
    throw Error(Error::Kind::InvalidHeader, url, "invalid header name");
  }
  if (!value_is_sendable(h.value)) {
    throw Error(
        Error::Kind::InvalidHeader, url, fmt::format("invalid header value for `{}`", h.name));
  }
}

void check_url(std::string_view url) {
  for (char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F) {
      throw Error(Error::Kind::Builder, url, "URL contains a blank or control character");
    }
  }
  const auto colon = url.find("://");
  const auto scheme = url.substr(0, colon == std::string_view::npos ? 0 : colon);
  if (!ascii::equals_ignore_case(scheme, "http") && !ascii::equals_ignore_case(scheme, "https")) {
    throw Error(Error::Kind::Builder, url, "URL scheme is not http or https");
  }
}

struct SlistFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistFree>;

void append(Slist& list, const std::string& line) {
  curl_slist* next = curl_slist_append(list.get(), line.c_str());
  if (next == nullptr) {
    throw std::bad_alloc();
  }
  (void)list.release();
  list.reset(next);
}

std::string header_line(const Header& h) {
  // curl reads "Name:" as "remove this header"; "Name;" sends it with an empty value.
  if (h.value.empty()) {
    return h.name + ";";
  }
  return h.name + ": " + h.value;
}

bool request_names(const Request& request, std::string_view name) {
  if (request.body && ascii::equals_ignore_case(name, "Content-Type")) {
    return true;
  }
  return std::ranges::any_of(
      request.headers, [&](const Header& h) { return ascii::equals_ignore_case(h.name, name); });
}

Error::Kind classify(CURLcode code, bool answer_started) {
  switch (code) {
  case CURLE_UNSUPPORTED_PROTOCOL:
  case CURLE_URL_MALFORMAT:
  case CURLE_NOT_BUILT_IN:
  case CURLE_BAD_FUNCTION_ARGUMENT:
    return Error::Kind::Builder;
  case CURLE_COULDNT_RESOLVE_PROXY:
  case CURLE_COULDNT_RESOLVE_HOST:
  case CURLE_COULDNT_CONNECT:
    return Error::Kind::Connect;
  case CURLE_OPERATION_TIMEDOUT:
    return Error::Kind::Timeout;
  case CURLE_SSL_CONNECT_ERROR:
  case CURLE_PEER_FAILED_VERIFICATION:
  case CURLE_SSL_CERTPROBLEM:
  case CURLE_SSL_CIPHER:
  case CURLE_SSL_CACERT_BADFILE:
  case CURLE_SSL_ENGINE_NOTFOUND:
  case CURLE_SSL_ENGINE_SETFAILED:
  case CURLE_SSL_ENGINE_INITFAILED:
  case CURLE_SSL_SHUTDOWN_FAILED:
  case CURLE_SSL_CRL_BADFILE:
  case CURLE_SSL_ISSUER_ERROR:
  case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
  case CURLE_SSL_INVALIDCERTSTATUS:
  case CURLE_SSL_CLIENTCERT:
  case CURLE_USE_SSL_FAILED:
    return Error::Kind::Tls;
  default:
    return answer_started ? Error::Kind::Receive : Error::Kind::Send;
  }
}

constexpr curl_off_t k_max_curl_off = std::numeric_limits<curl_off_t>::max();

// What one exchange collects from curl's callbacks.
struct Exchange {
  explicit Exchange(CURL* h, std::size_t max_body) : handle(h), body(max_body) {}

  CURL* handle;
  std::vector<std::pair<std::string, std::string>> headers;
  BodyBuffer body;
  bool body_started = false;
  bool body_too_large = false;
  int block_status = 0;
  bool final_headers_done = false;
};

std::string_view strip_line_end(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
    line.remove_suffix(1);
  }
  return line;
}

std::string_view trim_ows(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
    s.remove_prefix(1);
  }
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
    s.remove_suffix(1);
  }
  return s;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& ex = *static_cast<Exchange*>(user);
  const std::size_t total = size * count;
  const auto line = strip_line_end(std::string_view(data, total));
  if (line.substr(0, 5) == "HTTP/") {
    // A new status line starts a new header block: interim 1xx answers are forgotten.
    ex.headers.clear();
    ex.final_headers_done = false;
    const auto blank = line.find(' ');
    ex.block_status = 0;
    if (blank != std::string_view::npos && line.size() >= blank + 4) {
      for (const char c : line.substr(blank + 1, 3)) {
        if (c < '0' || c > '9') {
          ex.block_status = 0;
          break;
        }
        ex.block_status = ex.block_status * 10 + (c - '0');
      }
    }
    return total;
  }
  if (ex.final_headers_done) {
    // Trailers after the body are not part of the answer's header block.
    return total;
  }
  if (line.empty()) {
    if (ex.block_status >= 200) {
      ex.final_headers_done = true;
    }
    return total;
  }
  if ((line.front() == ' ' || line.front() == '\t') && !ex.headers.empty()) {
    // Obsolete line folding continues the previous value.
    auto& value = ex.headers.back().second;
    value += ' ';
    value += trim_ows(line);
    return total;
  }
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) {
    return total;
  }
  ex.headers.emplace_back(std::string(trim_ows(line.substr(0, colon))),
                          std::string(trim_ows(line.substr(colon + 1))));
  return total;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& ex = *static_cast<Exchange*>(user);
  const std::size_t n = size * count;
  if (!ex.body_started) {
    ex.body_started = true;
    // An announced length is known once the head is read, and curl has already refused one
    // past the limit.
    curl_off_t length = -1;
    if (curl_easy_getinfo(ex.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
        length > 0) {
      ex.body.expect(static_cast<std::size_t>(length));
    }
  }
  // Counted here because curl checks its own file-size limit only against an announced length;
  // returning short stops the transfer.
  if (!ex.body.append(std::string_view(data, n))) {
    ex.body_too_large = true;
    return 0;
  }
  return n;
}

} // namespace

struct Client::Impl {
  ClientOptions options;
  CURL* handle = nullptr;

  explicit Impl(ClientOptions o) : options(std::move(o)) {}
  ~Impl() {
    if (handle != nullptr) {
      curl_easy_cleanup(handle);
    }
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
};

Client::Client(ClientOptions options) : m_impl(std::make_unique<Impl>(std::move(options))) {
  global_init();
  if (m_impl->options.user_agent && !value_is_sendable(*m_impl->options.user_agent)) {
    throw Error(Error::Kind::InvalidHeader, std::nullopt, "invalid header value for `User-Agent`");
  }
  for (const auto& h : m_impl->options.default_headers) {
    check_header(h, std::nullopt);
  }
  m_impl->handle = curl_easy_init();
  if (m_impl->handle == nullptr) {
    throw Error(Error::Kind::Builder, std::nullopt, "libcurl could not create a handle");
  }
}

Client::~Client() = default;
Client::Client(Client&&) noexcept = default;
Client& Client::operator=(Client&&) noexcept = default;

const ClientOptions& Client::options() const {
  return m_impl->options;
}

Response Client::send(const Request& request) {
  const std::string& url = request.url;
  check_url(url);
  for (const auto& h : request.headers) {
    check_header(h, url);
  }
  if (request.body && !value_is_sendable(request.body->media_type)) {
    throw Error(Error::Kind::InvalidHeader, url, "invalid header value for `Content-Type`");
  }

  Slist headers;
  for (const auto& h : m_impl->options.default_headers) {
    if (!request_names(request, h.name)) {
      append(headers, header_line(h));
    }
  }
  for (const auto& h : request.headers) {
    if (!(request.body && ascii::equals_ignore_case(h.name, "Content-Type"))) {
      append(headers, header_line(h));
    }
  }
  if (request.body) {
    append(headers, header_line(Header{"Content-Type", request.body->media_type}));
  } else if (!request_names(request, "Content-Type")) {
    // Without this curl labels every POST as a form.
    append(headers, "Content-Type:");
  }
  append(headers, "Expect:");

  CURL* h = m_impl->handle;
  curl_easy_reset(h);
  char error_buffer[CURL_ERROR_SIZE] = {};
  Exchange ex(h, m_impl->options.max_answer_bytes);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (m_impl->options.timeout) {
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(m_impl->options.timeout->count()));
  }
  if (m_impl->options.user_agent) {
    curl_easy_setopt(h, CURLOPT_USERAGENT, m_impl->options.user_agent->c_str());
  }
  if (m_impl->options.ca_certificate) {
    const std::string& pem = m_impl->options.ca_certificate->pem();
    curl_blob blob{const_cast<char*>(pem.data()), pem.size(), CURL_BLOB_COPY};
    curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &blob);
    curl_easy_setopt(h, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
  }
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &ex);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &ex);

  const Method method = request.method;
  const bool wants_length =
      method == Method::Post || method == Method::Put || method == Method::Patch;
  // libcurl silently sends a request again when a reused connection breaks before the answer:
  // for a write the server may already have applied, that is a second issue or note. A fresh
  // connection is never retried, so a lost answer becomes an error instead.
  curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, wants_length ? 1L : 0L);
  if (request.body || wants_length) {
    // curl reads the body during perform: it must point into `request`, not a temporary.
    static const std::string k_no_body;
    const std::string& bytes = request.body ? request.body->bytes : k_no_body;
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bytes.size()));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, bytes.data());
    if (method != Method::Post) {
      curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method_name(method).data());
    }
  } else if (method == Method::Head) {
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    if (method != Method::Get) {
      curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method_name(method).data());
    }
  }

  if (method != Method::Head && ex.body.limit() <= static_cast<std::size_t>(k_max_curl_off)) {
    // Refuses an announced length before any of the body arrives. A HEAD answer announces the
    // length of a body it never sends.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(ex.body.limit()));
  }

  const CURLcode code = curl_easy_perform(h);
  // The handle keeps pointers into this frame; drop them before it ends.
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
  if (ex.body_too_large || code == CURLE_FILESIZE_EXCEEDED) {
    throw Error(
        Error::Kind::Receive, url, fmt::format("answer larger than {} bytes", ex.body.limit()));
  }
  if (code != CURLE_OK) {
    std::string message = error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(code);
    throw Error(classify(code, ex.final_headers_done), url, std::move(message));
  }
  if (!ex.final_headers_done) {
    // curl takes an answer that stops after its status line, or inside a header line, as
    // complete.
    throw Error(Error::Kind::Send, url, "the answer ended inside its header block");
  }
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);

  Response response;
  response.url = url;
  response.status = static_cast<int>(status);
  response.headers = std::move(ex.headers);
  response.body = ex.body.take();
  return response;
}

} // namespace platform::http
