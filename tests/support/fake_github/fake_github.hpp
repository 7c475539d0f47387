#pragma once

#include "tests/support/fake_server/fake_server.hpp"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// A fake GitHub releases API on a FakeServer for black-box tests of the GitHub source. A
// repository's list answers GET {prefix}/repos/{owner}/{repo}/releases page by page as GitHub
// does: `per_page` releases (30 when not given, at most 100) of page `page` (1 when not given),
// in the order added, and a Link header with rel="next" (and rel="last") while more pages follow.
// The next links name the repository by id, "{base}repositories/{id}/releases?per_page=N&page=K",
// so a client that builds page URLs itself instead of following the link is caught.
//
//   ferry_test::FakeGitHub github;                     // or FakeGitHub("/api/v3")
//   github.add_repository("octo-org", "app", {{.tag_name = "v2.0"}, {.tag_name = "v1.0"}});
//   run_ferrycat({…, "github", "release", …}, {.env = github.env()});
//   EXPECT_EQ(github.requests().size(), 1u);
//
// Other paths get the FakeServer's 404; `not_found()` is GitHub's own 404 answer for routes
// added on `server()`.
namespace ferry_test {

struct FakeRelease {
  std::string tag_name = {};
  bool draft = false;
  bool prerelease = false;
  // Absent: written as null, as GitHub does for drafts (unless `omit_body`).
  std::optional<std::string> body = std::nullopt;
  // Leaves the key "body" out of the release.
  bool omit_body = false;
  // Empty: "https://github.com/{owner}/{repo}/releases/tag/{tag_name}".
  std::string html_url = {};
};

class FakeGitHub {
public:
  // Serves the API below `prefix` ("" for the public API's shape, "/api/v3" for an Enterprise
  // server's).
  explicit FakeGitHub(std::string prefix = "");
  FakeGitHub(const FakeGitHub&) = delete;
  FakeGitHub& operator=(const FakeGitHub&) = delete;

  FakeServer& server() { return m_server; }
  // "http://127.0.0.1:PORT{prefix}/".
  std::string base_url() const;
  // FERRYCAT_GITHUB_API_URL for a run against this server.
  std::map<std::string, std::string> env() const;

  // Lists `releases` for the repository; `owner` and `repository` as they stand in the request
  // path (percent-encoded), used unencoded in the default web addresses. Returns the
  // repository's id (1000 for the first, counting up), under which "{base}repositories/{id}/
  // releases" lists the same.
  std::uint64_t add_repository(const std::string& owner, const std::string& repository,
                               std::vector<FakeRelease> releases);

  // Answers the list of `owner`/`repository` as GitHub answers one of a renamed or transferred
  // repository: `status` with GitHub's "Moved Permanently" document and a Location naming the
  // list of repository `id` with the request's query ("{base}repositories/{id}/releases?…", or
  // only its target from "/" on when `relative`).
  void move_repository(const std::string& owner, const std::string& repository, std::uint64_t id,
                       int status = 301, bool relative = false);

  // Every request received so far, in arrival order.
  std::vector<RecordedRequest> requests() const { return m_server.requests(); }

  // GitHub's answer for an unknown repository.
  static Reply not_found();

private:
  Reply page(std::size_t repository, const RecordedRequest& request) const;

  struct Repository {
    std::string owner;
    std::string name;
    std::vector<FakeRelease> releases;
  };

  std::string m_prefix;
  FakeServer m_server;
  mutable std::mutex m_mutex;
  std::vector<Repository> m_repositories;
};

} // namespace ferry_test
