/*
 * Sends REST calls to a Redmine server and returns the raw body text or throws the API's own
 * error. One function does the sending: it resolves the endpoint against the base URL, adds the
 * query and the key header, logs, sends, and turns 4xx and 5xx answers into errors. The fetching
 * and writing methods build on it and differ in what they accept below 400, and the paged one
 * repeats the call until the server's own counts say the list is done. Bodies are checked for
 * UTF-8 to choose how they are logged.
 */
#include "redmine_client/api/redmine.hpp"

#include "platform/debug/debug.hpp"
#include "platform/env/reader.hpp"
#include "platform/http/error.hpp"
#include "platform/json/error.hpp"
#include "platform/json/value.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <utility>

namespace redmine_client::api {
namespace {

using platform::log::Level;

// Where a byte sequence stops being UTF-8: the length of the valid prefix and, unless the text
// ends inside a sequence, the length of the bad sequence.
struct Utf8Fault {
  std::size_t valid_up_to = 0;
  std::optional<std::size_t> error_len;

  std::string display() const {
    if (error_len) {
      return fmt::format(
          "invalid utf-8 sequence of {} bytes from index {}", *error_len, valid_up_to);
    }
    return fmt::format("incomplete utf-8 byte sequence from index {}", valid_up_to);
  }
  // For the bytes 41 FF this gives valid_up_to 1 and error_len Some(1). It is used for the
  // "Err(...)" part of the status error log.
  std::string debug() const {
    return fmt::format("Utf8Error {{ valid_up_to: {}, error_len: {} }}",
                       valid_up_to,
                       error_len ? fmt::format("Some({})", *error_len) : std::string("None"));
  }
};

// An empty result means the text is valid, so a true test of the result means a fault. The scan
// stops at the first fault.
std::optional<Utf8Fault> check_utf8(std::string_view text) {
  // Plain char may be signed, and bytes from 0x80 up would then be negative and fail the range
  // checks below.
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char lead = bytes[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t width = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 are not accepted as lead bytes, as they could only encode ASCII in an overlong
    // form. Bytes above F4 would go past U+10FFFF, and 80 to BF cannot start a sequence.
    if (lead >= 0xC2 && lead <= 0xDF) {
      width = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      width = 3;
      // After E0 a second byte below A0 would be an overlong form of a shorter sequence. After ED
      // one above 9F would encode a surrogate, which UTF-8 does not allow.
      low = lead == 0xE0 ? 0xA0 : 0x80;
      high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      width = 4;
      // After F0 a second byte below 90 would be overlong, and after F4 one above 8F would exceed
      // U+10FFFF.
      low = lead == 0xF0 ? 0x90 : 0x80;
      high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
      return Utf8Fault{i, 1};
    }
    for (std::size_t k = 1; k < width; ++k) {
      if (i + k >= n) {
        // The text ends inside a sequence that was valid so far, as with E2 82 at the very end.
        // There is no bad length to give, only the index where the sequence began.
        return Utf8Fault{i, std::nullopt};
      }
      const unsigned char c = bytes[i + k];
      // Only the second byte has a narrowed range; later ones may be anything from 80 to BF.
      const unsigned char lo = k == 1 ? low : 0x80;
      const unsigned char hi = k == 1 ? high : 0xBF;
      if (c < lo || c > hi) {
        // Here k counts the bytes that were still good, lead included. For E2 82 41 the third byte
        // fails at k = 2, so the fault has length 2 and points at E2.
        return Utf8Fault{i, k};
      }
    }
    i += width;
  }
  return std::nullopt;
}

// `[1, 2, 3]`.
std::string byte_list(std::string_view bytes) {
  std::string out = "[";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) {
      out.append(", ");
    }
    // Without the cast a byte such as FF would print as -1 where char is signed, instead of 255.
    out.append(std::to_string(static_cast<unsigned char>(bytes[i])));
  }
  out.push_back(']');
  return out;
}

// Replaces the value of every "api_key" member at any depth; true when one was found.
bool mask_api_key_members(nlohmann::json& root) {
  bool found = false;
  // An explicit stack: a hostile answer may nest deeper than the call stack allows.
  std::vector<nlohmann::json*> stack{&root};
  while (!stack.empty()) {
    nlohmann::json* node = stack.back();
    stack.pop_back();
    if (node->is_object()) {
      for (auto it = node->begin(); it != node->end(); ++it) {
        // The value is replaced whatever its type and is not pushed, so no pointer on the stack
        // leads into the subtree that is destroyed. Only values change and no member is added,
        // which keeps the other pointers valid.
        if (it.key() == "api_key") {
          *it = std::string(platform::debug::k_mask);
          found = true;
        } else if (it->is_structured()) {
          stack.push_back(&*it);
        }
      }
    } else if (node->is_array()) {
      for (auto& element : *node) {
        if (element.is_structured()) {
          stack.push_back(&element);
        }
      }
    }
  }
  return found;
}

// The body as it may be logged: the account's own API key never shows. A JSON body holding
// an "api_key" member is rewritten with the member masked; a body that mentions "api_key" but
// cannot be read as JSON is withheld whole.
std::string loggable_body(std::string_view body) {
  // A cheap text search first, so bodies that do not contain the name are neither parsed nor
  // rewritten.
  if (body.find("api_key") == std::string_view::npos) {
    return std::string(body);
  }
  // Our own reader bounds the nesting, so neither parsing nor writing can exhaust the stack.
  nlohmann::json parsed;
  try {
    parsed = platform::json::parse(body, detail::read_options());
  } catch (const platform::json::Error&) {
    return fmt::format("<{} bytes withheld: they mention api_key but are not JSON>", body.size());
  }
  // The name occurred in the text but not as a member, as in {"subject":"api_key"}, so there is
  // nothing to mask and the body stays as received.
  if (!mask_api_key_members(parsed)) {
    return std::string(body);
  }
  // This is written from the parsed tree, so spacing and member order in the log can differ from
  // the body on the wire.
  return platform::json::to_text(parsed);
}

platform::url::Url parse_url_value(std::string_view value) {
  return platform::url::Url::parse(value);
}

// Reads a paging key as a non-negative integer that fits 64 bits.
std::uint64_t pagination_key(const nlohmann::json& object, const std::string& key) {
  auto it = object.find(key);
  if (it == object.end()) {
    throw Error::pagination_key_missing(key);
  }
  // A negative number, a fraction, a numeric string such as "25" and null all count as the wrong
  // type. A missing key was reported separately above.
  if (!it->is_number_unsigned()) {
    throw Error::pagination_key_has_wrong_type(key);
  }
  return it->get<std::uint64_t>();
}

} // namespace

EnvOptions read_env_options(const platform::env::Environment& environment) {
  namespace env = platform::env;
  // Built once, on the first call, and reused for later reads.
  static const auto k_schema = env::Schema<EnvOptions>::full_name({
      env::field("redmine_api_key", &EnvOptions::redmine_api_key),
      env::required("redmine_url", &EnvOptions::redmine_url, parse_url_value),
  });
  try {
    return k_schema.read(environment);
  } catch (const env::Error& e) {
    // Callers see only this API's error type, with the environment error carried inside it.
    throw Error::env(platform::share(e));
  }
}

Redmine::Redmine(platform::http::Client client, platform::url::Url redmine_url, std::string api_key)
    : m_client(std::move(client)), m_redmine_url(std::move(redmine_url)),
      m_api_key(std::move(api_key)) {}

Redmine Redmine::from_env(platform::http::Client client,
                          const platform::env::Environment& environment) {
  EnvOptions options = read_env_options(environment);
  // The URL is dereferenced without a check, which relies on its `required` entry in the schema.
  // If that entry became optional, this line would need a check.
  return Redmine(
      std::move(client), std::move(*options.redmine_url), std::move(options.redmine_api_key));
}

// Returns the answer for every status outside 400 to 599, redirects included, so callers that need
// a 2xx must check it themselves. Failures come out as the API's error type, whether from the URL,
// the transport or the status.
RestAnswer Redmine::rest(Method method, std::string_view endpoint, QueryParams parameters,
                         std::optional<platform::http::Body> body) const {
  // Optional because the URL is assigned inside the try block but needed after it.
  std::optional<platform::url::Url> resolved;
  try {
    resolved = m_redmine_url.join(endpoint);
  } catch (const platform::url::ParseError& e) {
    throw Error::url_parse(platform::share(e));
  }
  platform::url::Url& url = *resolved;
  // The query is set before the first log line, so the logged URL is the one requested.
  platform::url::set_query_pairs(url, parameters.params);
  const std::string_view method_text = platform::http::method_name(method);

  FERRY_LOG_FIELDS(Level::Debug,
                   k_log_target,
                   {{"url", url.display()}, {"method", std::string(method_text)}},
                   "Calling redmine");

  platform::http::Request request(method, url.href());
  // The key travels in a header and is not added to the URL, which goes into the log fields.
  request.header("x-redmine-api-key", m_api_key, true);
  if (body) {
    // Testing the level first saves the UTF-8 scan, the parse and the masking when trace output is
    // off.
    if (platform::log::enabled(Level::Trace, k_log_target)) {
      if (check_utf8(body->bytes)) {
        FERRY_LOG_TRACE(k_log_target,
                        "Request body (Content-Type: {}) could not be parsed as UTF-8:\n{}",
                        body->media_type,
                        byte_list(body->bytes));
      } else {
        FERRY_LOG_TRACE(k_log_target,
                        "Request body (Content-Type: {}):\n{}",
                        body->media_type,
                        loggable_body(body->bytes));
      }
    }
    // This moves the body away, so the logging above has to come first.
    request.body_bytes(std::move(body->media_type), std::move(body->bytes));
  }

  platform::http::Response response;
  try {
    response = m_client.send(request);
  } catch (const platform::http::Error& e) {
    // A failure while reading the answer is reported without a log line of its own.
    if (e.kind() != platform::http::Error::Kind::Receive) {
      FERRY_LOG_FIELDS(Level::Error,
                       k_log_target,
                       {{"url", url.display()}, {"method", std::string(method_text)}},
                       "Redmine send error: {}",
                       e.debug());
    }
    // Every kind of transport failure ends here, including the one that was not logged.
    throw Error::http_client(platform::share(e));
  }

  // Computed whatever the log level, because the status error below needs the result too. A fault
  // does not reject the answer; it only changes how the body is logged.
  const std::optional<Utf8Fault> fault = check_utf8(response.body);
  if (platform::log::enabled(Level::Trace, k_log_target)) {
    if (fault) {
      FERRY_LOG_TRACE(k_log_target,
                      "Response body that could not be parsed as utf8 because of {}:\n{}",
                      fault->display(),
                      platform::debug::quote_bytes(loggable_body(response.body)));
    } else {
      FERRY_LOG_TRACE(k_log_target, "Response body:\n{}", loggable_body(response.body));
    }
  }

  const int status = response.status;
  if (status >= 400 && status <= 599) {
    // A body that is not UTF-8 is described by the position of its fault instead of being quoted.
    auto body_debug = [&] {
      if (fault) {
        return fmt::format("Err({})", fault->debug());
      }
      return fmt::format("Ok({})", platform::debug::quote(loggable_body(response.body)));
    };
    FERRY_LOG_FIELDS(Level::Error,
                     k_log_target,
                     {{"url", url.display()}, {"method", std::string(method_text)}},
                     "Redmine status error ({}): {} response: {}",
                     status < 500 ? "client error" : "server error",
                     status,
                     body_debug());
    throw Error::http_error_response(status);
  }
  // The body is moved out last, after the log statements that read it.
  return RestAnswer{status, std::move(response.body)};
}

platform::url::Url Redmine::issue_url(std::uint64_t issue_id) const {
  try {
    // An id of 42 gives the path "/issues/42", resolved against the base URL. No request is sent.
    return m_redmine_url.join(fmt::format("/issues/{}", issue_id));
  } catch (const platform::url::ParseError& e) {
    throw Error::url_parse(platform::share(e));
  }
}

std::string Redmine::fetch_single(const Endpoint& endpoint) const {
  RestAnswer answer =
      rest(endpoint.method(), endpoint.endpoint(), endpoint.parameters(), endpoint.body());
  // The caller expects text to parse, so an empty body is an error even with a success status such
  // as 204.
  if (answer.body.empty()) {
    throw Error::empty_response_body(answer.status);
  }
  return std::move(answer.body);
}

// The body is dropped unread, so an empty one is fine here, unlike in the single fetch. Answers of
// 400 and above have already been thrown by the call below.
void Redmine::ignore_response_body(const Endpoint& endpoint) const {
  RestAnswer answer =
      rest(endpoint.method(), endpoint.endpoint(), endpoint.parameters(), endpoint.body());
  // Only a 2xx answer says the write happened; a redirect or an informational answer does not.
  if (answer.status < 200 || answer.status > 299) {
    throw Error::http_error_response(answer.status);
  }
}

// Calls the sink once per page, in order, before the next request goes out. Pages already handed
// over stay handed over if a later one fails, so a sink must cope with a partial list. With 60
// items and a server limit of 25, below the requested one, the offsets are 0, 25 and 50, and the
// walk ends because 60 < 50 + 25.
void Redmine::fetch_pages(const Endpoint& endpoint, std::string_view wrapper_key,
                          const PageSink& sink) const {
  const Method method = endpoint.method();
  const std::string path = endpoint.endpoint();
  const std::string key(wrapper_key);
  std::uint64_t request_offset = 0;
  std::optional<std::uint64_t> previous_answer_offset;
  while (true) {
    // Fetched anew each round, because the offset and limit are pushed onto the list and would
    // otherwise pile up from page to page.
    QueryParams parameters = endpoint.parameters();
    parameters.push("offset", request_offset).push("limit", k_page_limit);
    RestAnswer answer = rest(method, path, std::move(parameters), endpoint.body());
    if (answer.body.empty()) {
      throw Error::empty_response_body(answer.status);
    }
    nlohmann::json page;
    try {
      page = platform::json::parse(answer.body, detail::read_options());
    } catch (const platform::json::Error& e) {
      throw Error::json(platform::share(e));
    }
    if (!page.is_object()) {
      throw Error::non_object_response_body(answer.status);
    }
    // All three counts and the item list must be present before the sink sees anything of this
    // page.
    const std::uint64_t total_count = pagination_key(page, "total_count");
    const std::uint64_t offset = pagination_key(page, "offset");
    const std::uint64_t limit = pagination_key(page, "limit");
    auto items = page.find(key);
    if (items == page.end()) {
      throw Error::pagination_key_missing(key);
    }
    // A server that serves the same window again, or claims more items than it hands out,
    // would keep this loop going for ever.
    if (previous_answer_offset && offset <= *previous_answer_offset) {
      // The offset in the answer must grow from page to page. The first page has nothing to
      // compare with.
      throw Error::pagination_no_progress(request_offset);
    }
    // The sink gets the offset that was asked for, not the one the server reported.
    sink(*items, total_count, request_offset);

    constexpr std::uint64_t k_max = std::numeric_limits<std::uint64_t>::max();
    // The first test keeps offset + limit from wrapping round; a limit that large simply ends the
    // walk. The second is strict, so 50 items in pages of 25 cost a third request at offset 50,
    // whose empty page reaches the sink before 50 < 75 ends the loop.
    if (limit > k_max - offset || total_count < offset + limit) {
      return;
    }
    if (items->is_array() && items->empty()) {
      // The counts claim more items but the page holds none, so going on would not get any closer
      // to the end.
      throw Error::pagination_no_progress(request_offset);
    }
    // Follow a server that caps the page below the request, so no items are skipped.
    const std::uint64_t step = limit >= 1 && limit < k_page_limit ? limit : k_page_limit;
    // A reported limit of 0 gives the full page size as the step, so the offset always advances.
    // If adding it would overflow, the walk ends without an error.
    if (step > k_max - request_offset) {
      return;
    }
    previous_answer_offset = offset;
    request_offset += step;
  }
}

void Redmine::write_debug(platform::debug::Writer& w) const {
  // Only the name of the key field is passed to the writer, so its value cannot reach the debug
  // text.
  w.record("Redmine").field("redmine_url", m_redmine_url).masked_field("api_key").finish();
}

namespace detail {

const platform::json::ReadOptions& read_options() {
  // One shared instance, created on first use, so answers and logged bodies are parsed under the
  // same limits.
  static const platform::json::ReadOptions options;
  return options;
}

void log_parsed(const std::string& pretty) {
  FERRY_LOG_TRACE(k_log_target, "Parsed response body:\n{}", pretty);
}

// The limit logged here is the page size this client asks for, not the limit the server reported
// for the page.
void log_parsed_page(const std::string& items, std::uint64_t total_count, std::uint64_t offset) {
  FERRY_LOG_FIELDS(Level::Trace,
                   k_log_target,
                   {{"total_count", std::to_string(total_count)},
                    {"offset", std::to_string(offset)},
                    {"limit", std::to_string(k_page_limit)}},
                   "Parsed response body:\n{}",
                   items);
}

} // namespace detail
} // namespace redmine_client::api
