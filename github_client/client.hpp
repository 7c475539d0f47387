#pragma once

#include "github_client/error.hpp"
#include "github_client/release.hpp"
#include "platform/env/environment.hpp"
#include "platform/http/client.hpp"
#include "platform/url/url.hpp"

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// A small anonymous client of the GitHub REST API: the release list of a repository, paged
// through the answers' Link headers.
namespace github_client {

// The public API; FERRYCAT_GITHUB_API_URL replaces it (a GitHub Enterprise base such as
// "https://git.example.com/api/v3", or a test server).
inline constexpr std::string_view k_default_base_url = "https://api.github.com";
inline constexpr std::string_view k_base_url_variable = "FERRYCAT_GITHUB_API_URL";

// The base URL: the variable's value when it is set, else the public API. It must be an http or
// https URL without user name, password, query or fragment; otherwise throws Error (BaseUrl).
platform::url::Url base_url_from_environment(const platform::env::Environment& environment);

// `text` percent-encoded as exactly one path segment: "/" and "%" are encoded, and so are the
// dots of "." and "..", which a URL would otherwise resolve. GitHub's own names are unchanged.
std::string path_segment(std::string_view text);

// One page of the release list: the URL asked for, its releases in the answer's order, and the
// answer's Link header values as received with the URL that answered (the one asked for, or the
// target of its last redirect), against which their references resolve. The links are read only
// when the next page is needed (`Client::next_page`), so a page whose release is taken never
// fails on them.
struct ReleasePage {
  std::string url;
  std::vector<Release> releases;
  std::vector<std::string> links;
  std::string answered_url;
};

class Client {
public:
  // Redirects followed in a row for one page (a renamed or transferred repository answers 301).
  static constexpr int k_max_redirects = 5;

  // `base` as `base_url_from_environment` returns it; `user_agent` is sent with every request
  // (GitHub refuses requests without one). Each request may take 30 seconds. A 301, 302, 307 or
  // 308 whose Location resolves to the base's scheme, host and port, without user name or
  // password, is followed; any other redirect, or one past `k_max_redirects`, is the error of
  // its answer. No credentials are ever sent.
  Client(const platform::url::Url& base, const std::string& user_agent);

  // The client for the run's environment (see `base_url_from_environment`).
  static Client from_environment(const platform::env::Environment& environment,
                                 const std::string& user_agent);

  // GET {base}/repos/{owner}/{repo}/releases?per_page={per_page}, owner and repository as one
  // path segment each. Throws Error.
  ReleasePage list_releases(std::string_view owner, std::string_view repository,
                            std::size_t per_page);
  // GET of a next-page URL from an earlier page. Throws Error.
  ReleasePage get_page(const std::string& url);
  // The next page's URL: the first link with the relation "next" over the page's Link values,
  // resolved and kept to the API's origin, without its fragment; absent when there is none.
  // Throws Error (Paging) for a malformed value or a link that leaves the API.
  std::optional<std::string> next_page(const ReleasePage& page) const;

  // The base without its trailing "/", as paths are appended to it.
  const std::string& base() const { return m_base; }

private:
  ReleasePage fetch(const std::string& url);
  // Where a redirect answer sends the GET of `url`, when it may be followed.
  std::optional<platform::url::Url> redirect_target(const platform::http::Response& response,
                                                    const std::string& url) const;

  std::string m_base;
  platform::url::Url m_origin;
  platform::http::Client m_http;
};

// The releases of a list, in order, fetching the next page only when the current one is used
// up and only while the caller asks. Bounded: a page named twice, or more than `k_max_pages`
// pages, ends the walk with Error (Paging).
class ReleaseWalk {
public:
  static constexpr std::size_t k_max_pages = 1000;

  // `first` as `list_releases` returned it.
  ReleaseWalk(Client& client, ReleasePage first);

  // The next release, or absent at the end of the list. Throws Error.
  std::optional<Release> next();

private:
  Client& m_client;
  ReleasePage m_page;
  std::size_t m_index = 0;
  std::size_t m_pages = 1;
  std::set<std::string> m_seen;
};

} // namespace github_client
