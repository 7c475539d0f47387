#include "github_client/client.hpp"

#include "github_client/link.hpp"
#include "platform/http/message.hpp"
#include "platform/log/log.hpp"

#include <fmt/format.h>

#include <chrono>
#include <utility>

namespace github_client {

namespace {

constexpr std::string_view k_target = "github_client";

// A value under a key that no record lists is skipped whatever its depth (skipping never
// recurses).
constexpr platform::json::ReadOptions k_read_options{.count_skipped_depth = false};

[[noreturn]] void refuse_base(std::string reason) {
  throw Error(BaseUrlError{std::string(k_base_url_variable), std::move(reason)});
}

bool same_origin(const platform::url::Url& a, const platform::url::Url& b) {
  return a.scheme() == b.scheme() && a.host() == b.host() &&
         a.port_or_known_default() == b.port_or_known_default();
}

// GitHub's error documents are `{"message": "…", "documentation_url": "…"}`.
std::optional<std::string> message_of(std::string_view body) {
  struct ErrorDocument {
    std::optional<std::string> message;
    static constexpr auto json_record() {
      return platform::json::record("ErrorDocument",
                                    platform::json::optional("message", &ErrorDocument::message))
          .objects_only();
    }
  };
  try {
    return platform::json::read_text<ErrorDocument>(body, k_read_options).message;
  } catch (const platform::json::Error&) {
    return std::nullopt;
  }
}

bool is_followed_redirect(int status) {
  return status == 301 || status == 302 || status == 307 || status == 308;
}

} // namespace

platform::url::Url base_url_from_environment(const platform::env::Environment& environment) {
  const std::optional<std::string_view> value = environment.get(k_base_url_variable);
  if (!value) {
    return platform::url::Url::parse(k_default_base_url);
  }
  std::optional<platform::url::Url> url;
  try {
    url = platform::url::Url::parse(*value);
  } catch (const platform::url::ParseError& e) {
    refuse_base(e.display());
  }
  if (url->scheme() != "http" && url->scheme() != "https") {
    refuse_base("the scheme must be http or https");
  }
  if (!url->username().empty() || url->password()) {
    refuse_base("it must not hold a user name or password");
  }
  if (url->query() || url->fragment()) {
    refuse_base("it must not hold a query or fragment");
  }
  return std::move(*url);
}

std::string path_segment(std::string_view text) {
  if (text == "." || text == "..") {
    return text == "." ? "%2E" : "%2E%2E";
  }
  return platform::url::encode_path_segment(text);
}

Client::Client(const platform::url::Url& base, const std::string& user_agent)
    : m_base(base.href()), m_origin(base), m_http([&] {
        platform::http::ClientOptions options;
        options.timeout = std::chrono::seconds(30);
        options.user_agent = user_agent;
        options.default_headers = {{"Accept", "application/vnd.github+json"},
                                   {"X-GitHub-Api-Version", "2022-11-28"}};
        return options;
      }()) {
  if (!m_base.empty() && m_base.back() == '/') {
    m_base.pop_back();
  }
}

Client Client::from_environment(const platform::env::Environment& environment,
                                const std::string& user_agent) {
  return Client(base_url_from_environment(environment), user_agent);
}

ReleasePage Client::list_releases(std::string_view owner, std::string_view repository,
                                  std::size_t per_page) {
  return fetch(fmt::format("{}/repos/{}/{}/releases?per_page={}",
                           m_base,
                           path_segment(owner),
                           path_segment(repository),
                           per_page));
}

ReleasePage Client::get_page(const std::string& url) {
  return fetch(url);
}

ReleasePage Client::fetch(const std::string& url) {
  // The first request goes out exactly as asked; a followed redirect sends the resolved target.
  std::string current = url;
  platform::http::Response response;
  for (int redirects = 0;; ++redirects) {
    FERRY_LOG_FIELDS(
        platform::log::Level::Debug, k_target, {{"url", current}}, "Calling GitHub API");
    try {
      response = m_http.send(platform::http::Request(platform::http::Method::Get, current));
    } catch (platform::http::Error& e) {
      FERRY_LOG_ERROR(k_target, "GitHub API request failed: {}", e.display());
      throw Error(std::move(e));
    }
    FERRY_LOG_TRACE(k_target,
                    "GitHub API answered with status {}:\n{}",
                    response.status,
                    platform::debug::to_pretty_string(response.with_body()));
    if (response.status >= 200 && response.status <= 299) {
      break;
    }
    std::optional<platform::url::Url> target;
    if (redirects < k_max_redirects) {
      target = redirect_target(response, current);
    }
    if (!target) {
      ErrorResponse answer;
      answer.status = static_cast<std::uint16_t>(response.status);
      answer.message = message_of(response.body);
      answer.content = std::move(response.body);
      throw Error(std::move(answer));
    }
    FERRY_LOG_DEBUG(
        k_target, "GitHub API answered with status {}, following the redirect", response.status);
    current = target->href();
  }
  ReleasePage page;
  page.url = url;
  try {
    page.releases = platform::json::read_text<std::vector<Release>>(response.body, k_read_options);
  } catch (platform::json::Error& e) {
    throw Error(std::move(e));
  }
  for (const std::string_view value : response.header_values("Link")) {
    page.links.emplace_back(value);
  }
  page.answered_url = std::move(current);
  return page;
}

std::optional<platform::url::Url> Client::redirect_target(const platform::http::Response& response,
                                                          const std::string& url) const {
  if (!is_followed_redirect(response.status)) {
    return std::nullopt;
  }
  // Two Locations leave it open where the answer points; a blank one names no place.
  const std::vector<std::string_view> locations = response.header_values("Location");
  if (locations.size() != 1 || locations[0].find_first_not_of(" \t") == std::string_view::npos) {
    return std::nullopt;
  }
  std::optional<platform::url::Url> target;
  try {
    target = platform::url::Url::parse(locations[0], platform::url::Url::parse(url));
  } catch (const platform::url::ParseError&) {
    return std::nullopt;
  }
  // The HTTP client would send a user name and password of the URL as credentials; the
  // requests stay anonymous and on the API.
  if (!same_origin(*target, m_origin) || !target->username().empty() || target->password()) {
    return std::nullopt;
  }
  target->set_fragment(std::nullopt);
  return target;
}

std::optional<std::string> Client::next_page(const ReleasePage& page) const {
  if (page.links.empty()) {
    return std::nullopt;
  }
  const platform::url::Url answered = platform::url::Url::parse(page.answered_url);
  for (const std::string& value : page.links) {
    const auto links = parse_link_header(value);
    if (!links) {
      throw Error(
          PagingError{fmt::format("malformed Link header {}", platform::debug::quote(value))});
    }
    for (const Link& link : *links) {
      if (!link.has_relation("next")) {
        continue;
      }
      std::optional<platform::url::Url> next;
      try {
        next = platform::url::Url::parse(link.target, answered);
      } catch (const platform::url::ParseError& e) {
        throw Error(PagingError{"next-page link is no URL: " + e.display()});
      }
      if (!same_origin(*next, m_origin) || !next->username().empty() || next->password()) {
        throw Error(
            PagingError{"next-page link leaves the API: " + next->without_credentials().href()});
      }
      next->set_fragment(std::nullopt);
      return next->href();
    }
  }
  return std::nullopt;
}

ReleaseWalk::ReleaseWalk(Client& client, ReleasePage first)
    : m_client(client), m_page(std::move(first)) {
  m_seen.insert(m_page.url);
}

std::optional<Release> ReleaseWalk::next() {
  while (m_index >= m_page.releases.size()) {
    std::optional<std::string> next = m_client.next_page(m_page);
    if (!next) {
      return std::nullopt;
    }
    std::string url = std::move(*next);
    if (!m_seen.insert(url).second) {
      throw Error(PagingError{"next-page link repeats a page already read: " + url});
    }
    if (++m_pages > k_max_pages) {
      throw Error(PagingError{fmt::format("more than {} pages", k_max_pages)});
    }
    m_page = m_client.get_page(url);
    m_index = 0;
  }
  return std::move(m_page.releases[m_index++]);
}

} // namespace github_client
