/*
 * Serves paged release lists for repositories held in memory, in the shape of the GitHub REST API.
 * add_repository stores the releases and registers two paths, by name and by numeric id, that
 * share one handler; page cuts the requested slice, turns it into JSON and links to further pages
 * through the id path. move_repository makes an old name redirect to that same id path, so it
 * needs an id that add_repository returned. m_mutex guards the repository table.
 */
#include "tests/support/fake_github/fake_github.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>

namespace ferry_test {
namespace {

using Json = nlohmann::ordered_json;

// A repository's id is this plus its index in m_repositories: the first is 1000, the second 1001.
// add_repository and page both derive it this way and must agree, or the page links would lead to
// a wrong route.
constexpr std::uint64_t k_first_repository_id = 1000;

// The value of `name` in a raw query ("per_page=10&page=2"), when it is a number.
std::optional<std::size_t> query_number(std::optional<std::string_view> query,
                                        std::string_view name) {
  if (!query) {
    return std::nullopt;
  }
  std::string_view rest = *query;
  while (!rest.empty()) {
    const std::size_t amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    // Advance before comparing, since the `continue` below relies on it to move on.
    rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
    const std::size_t eq = pair.find('=');
    if (eq == std::string_view::npos || pair.substr(0, eq) != name) {
      continue;
    }
    const std::string_view value = pair.substr(eq + 1);
    std::size_t number = 0;
    const auto res = std::from_chars(value.data(), value.data() + value.size(), number);
    // The whole value must be a number: "10x", an empty value, a negative or an overflowing one
    // gives nullopt, and the caller's default applies. The first pair with the name decides, later
    // ones are not tried.
    if (res.ec == std::errc() && res.ptr == value.data() + value.size()) {
      return number;
    }
    return std::nullopt;
  }
  return std::nullopt;
}

// Undoes percent-encoding in a path segment: "a%2Fb" becomes "a/b". A "%" without two hex digits
// after it stays as it is, and so does "+".
std::string decoded(std::string_view segment) {
  std::string out;
  for (std::size_t i = 0; i < segment.size(); ++i) {
    if (segment[i] == '%' && i + 2 < segment.size()) {
      unsigned value = 0;
      const auto res = std::from_chars(segment.data() + i + 1, segment.data() + i + 3, value, 16);
      if (res.ec == std::errc() && res.ptr == segment.data() + i + 3) {
        out += static_cast<char>(value);
        i += 2;
        continue;
      }
    }
    out += segment[i];
  }
  return out;
}

// The ordered JSON type keeps the keys in the order they are assigned here. The API url uses owner
// and repository as given, that is, as they stand in the route, while the html url shows them
// decoded.
Json release_json(const FakeRelease& release, std::uint64_t id, const std::string& owner,
                  const std::string& repository) {
  const std::string html_url = release.html_url.empty()
                                   ? fmt::format("https://github.com/{}/{}/releases/tag/{}",
                                                 decoded(owner),
                                                 decoded(repository),
                                                 release.tag_name)
                                   : release.html_url;
  Json j;
  j["url"] = fmt::format("https://api.github.com/repos/{}/{}/releases/{}", owner, repository, id);
  j["html_url"] = html_url;
  j["id"] = id;
  j["author"] = {{"login", "octocat"}, {"id", 583231}, {"type", "User"}};
  j["node_id"] = fmt::format("RE_kwDO{}", id);
  j["tag_name"] = release.tag_name;
  j["target_commitish"] = "main";
  // A draft has neither a name nor a publication date, so both are null.
  j["name"] = release.draft ? Json(nullptr) : Json(release.tag_name);
  j["draft"] = release.draft;
  j["prerelease"] = release.prerelease;
  j["created_at"] = "2024-05-01T09:30:00Z";
  j["published_at"] = release.draft ? Json(nullptr) : Json("2024-05-01T10:00:00Z");
  j["assets"] = Json::array();
  j["tarball_url"] = nullptr;
  // Three cases a client may meet: the key missing, the key null, and the key with text.
  if (!release.omit_body) {
    j["body"] = release.body ? Json(*release.body) : Json(nullptr);
  }
  return j;
}

} // namespace

FakeGitHub::FakeGitHub(std::string prefix) : m_prefix(std::move(prefix)) {}

std::string FakeGitHub::base_url() const {
  return m_server.url(m_prefix + "/");
}

std::map<std::string, std::string> FakeGitHub::env() const {
  return {{"FERRYCAT_GITHUB_API_URL", base_url()}};
}

std::uint64_t FakeGitHub::add_repository(const std::string& owner, const std::string& repository,
                                         std::vector<FakeRelease> releases) {
  std::size_t index = 0;
  {
    const std::lock_guard lock(m_mutex);
    // Taken under the same lock as the push, so that the index belongs to this repository even
    // when two are added at once.
    index = m_repositories.size();
    m_repositories.push_back(Repository{owner, repository, std::move(releases)});
  }
  // Captures the index rather than a reference, because a later push_back may move the vector's
  // elements.
  const Handler handler = [this, index](const RecordedRequest& r) { return page(index, r); };
  m_server.route(
      "GET", fmt::format("{}/repos/{}/{}/releases", m_prefix, owner, repository), handler);
  m_server.route(
      "GET",
      fmt::format("{}/repositories/{}/releases", m_prefix, k_first_repository_id + index),
      handler);
  return k_first_repository_id + index;
}

void FakeGitHub::move_repository(const std::string& owner, const std::string& repository,
                                 std::uint64_t id, int status, bool relative) {
  m_server.route("GET",
                 fmt::format("{}/repos/{}/{}/releases", m_prefix, owner, repository),
                 [this, id, status, relative](const RecordedRequest& request) {
                   std::string target = fmt::format("{}/repositories/{}/releases", m_prefix, id);
                   // Carries the query over, so paging survives the redirect:
                   // "?per_page=10&page=2" arrives unchanged at the id path.
                   if (request.query()) {
                     target += "?" + std::string(*request.query());
                   }
                   // The relative form is only the path and query; the absolute one adds the
                   // server's own address.
                   const std::string location = relative ? target : m_server.url(target);
                   Json document;
                   document["message"] = "Moved Permanently";
                   document["url"] = location;
                   document["documentation_url"] = "https://docs.github.com/v3/#http-redirects";
                   return Reply::json(status, document.dump()).header("Location", location);
                 });
}

Reply FakeGitHub::page(std::size_t repository, const RecordedRequest& request) const {
  const std::lock_guard lock(m_mutex);
  const Repository& repo = m_repositories.at(repository);
  // Defaults to 30 and is clamped to 1 through 100. The lower bound also keeps the division below
  // from dividing by zero.
  const std::size_t per_page = std::min<std::size_t>(
      std::max<std::size_t>(query_number(request.query(), "per_page").value_or(30), 1), 100);
  const std::size_t number =
      std::max<std::size_t>(query_number(request.query(), "page").value_or(1), 1);
  // Rounds up: 25 releases at 10 per page give (25 + 9) / 10 = 3 pages. An empty repository still
  // counts as one page.
  const std::size_t pages =
      std::max<std::size_t>((repo.releases.size() + per_page - 1) / per_page, 1);

  Json list = Json::array();
  // Page 2 at 10 per page covers indexes 10 to 19; a page past the end gives an empty array.
  for (std::size_t i = (number - 1) * per_page; i < repo.releases.size() && i < number * per_page;
       ++i) {
    // The release id comes from the position in the full list, so it stays the same whatever the
    // page size. Ids start again at 5000 in each repository.
    list.push_back(release_json(repo.releases[i], 5000 + i, repo.owner, repo.name));
  }
  Reply reply = Reply::json(200, list.dump());
  // The last page and those beyond it carry no Link header, which is how a client following "next"
  // knows to stop. For page 1 of 3, next is page 2 and last is page 3.
  if (number < pages) {
    const auto link = [&](std::size_t target) {
      return m_server.url(fmt::format("{}/repositories/{}/releases?per_page={}&page={}",
                                      m_prefix,
                                      k_first_repository_id + repository,
                                      per_page,
                                      target));
    };
    reply.header(
        "Link",
        fmt::format("<{}>; rel=\"next\", <{}>; rel=\"last\"", link(number + 1), link(pages)));
  }
  return reply;
}

// Uses no stored state; the two adjacent raw strings join into one JSON object.
Reply FakeGitHub::not_found() {
  return Reply::json(
      404,
      R"({"message":"Not Found","documentation_url":)"
      R"("https://docs.github.com/rest/releases/releases#list-releases","status":"404"})");
}

} // namespace ferry_test
