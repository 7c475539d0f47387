#pragma once

#include "tests/support/fake_server/fake_server.hpp"
#include "tests/support/fake_zot/graphql.hpp"

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// A small zot registry on a FakeServer: the search extension answers ImageList and
// CVEListForImage by the request's variables (repo, image, limit, offset), optionally behind
// Basic authorization or a bearer challenge with its own token server, and records every
// request. As a real registry it first validates the whole query document against the schema
// of its version (422 with the validation errors), answers only the fields the named
// operation asks for, adds an error for every unscannable image whose vulnerabilities are
// asked for, and answers the CVE list of an unscannable image with an error and no data.
//
//   ferry_test::FakeZot zot;
//   zot.add_image({"team/app", "latest", "sha256:aa", "2024-05-01T10:00:00Z"});
//   zot.set_cves("team/app:latest", {R"({"Id":"CVE-2024-1","Severity":"HIGH"})", "null"});
//   zot.require_bearer("user", "pw", "tok");
//   run_ferrycat(..., {.env = {{"ZOT_API_URL", zot.base_url()}, ...}});
//   zot.search_requests();   // the POST bodies in order
namespace ferry_test {

struct FakeZotImage {
  std::string repo;
  std::string tag;
  std::optional<std::string> digest;
  std::optional<std::string> last_updated;
  // False for an artifact the registry cannot scan (a Helm chart).
  bool scannable = true;
};

class FakeZot {
public:
  enum class Auth { Anonymous, Basic, Bearer };

  FakeZot();
  FakeZot(const FakeZot&) = delete;
  FakeZot& operator=(const FakeZot&) = delete;

  FakeServer& server() { return m_server; }
  // "http://127.0.0.1:PORT/".
  std::string base_url() const { return m_server.base_url(); }
  // The realm of the bearer challenge: this server's "/token" unless `set_realm` named another.
  std::string token_url() const;
  void set_realm(std::string realm);

  // Appends an image to the ImageList results (every repository shares one list, as a
  // registry that answers with other repositories' images would).
  void add_image(FakeZotImage image);
  // The CVE list of "repo:tag" as raw JSON elements ("null" allowed).
  void set_cves(const std::string& image, std::vector<std::string> entries);
  // Whether pages carry "Page" with "TotalCount" (default true).
  void report_totals(bool on);
  // Answers every page as the first one, as a registry that ignores "offset" does.
  void ignore_offset(bool on);
  // Answers pages of `size` entries whatever "limit" asks, as a registry that ignores it does;
  // none for the limit asked (the default).
  void set_page_size(std::optional<std::size_t> size);
  // The schema the documents are validated against (default 2.1.15).
  void set_version(zot::Version version);
  // The registry wants Basic `user`/`password`; others get 401 with a Basic challenge.
  void require_basic(std::string user, std::string password);
  // The registry wants "Bearer `token`" and challenges anything else; the token server at
  // `token_url()` hands out `token` for Basic `user`/`password` only.
  void require_bearer(std::string user, std::string password, std::string token);

  // Every request so far.
  std::vector<RecordedRequest> requests() const { return m_server.requests(); }
  // The POST bodies of the search extension, in order.
  std::vector<std::string> search_bodies() const;
  // The requests to the token server.
  std::vector<RecordedRequest> token_requests() const;

private:
  Reply search(const RecordedRequest& request);
  Reply token(const RecordedRequest& request);
  std::optional<Reply> refuse(const RecordedRequest& request) const;

  FakeServer m_server;
  mutable std::mutex m_mutex;
  std::vector<FakeZotImage> m_images;
  std::map<std::string, std::vector<std::string>> m_cves;
  bool m_totals = true;
  bool m_ignore_offset = false;
  std::optional<std::size_t> m_page_size;
  zot::Version m_version = zot::Version::V2_1_15;
  Auth m_auth = Auth::Anonymous;
  std::string m_user;
  std::string m_password;
  std::string m_token;
  std::optional<std::string> m_realm;
};

} // namespace ferry_test
