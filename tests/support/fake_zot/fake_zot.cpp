/*
 * Answers the search and token endpoints of a registry from data a test has set up. Setters and
 * request handlers lock the same mutex, so settings may change between requests. A search passes
 * authorization, body parsing, schema validation and the choice of operation in that order, and
 * the first failure decides the reply. What remains is paged, pruned to the requested fields and
 * sent with any errors beside the data. The recorded requests come from the underlying server
 * rather than from state kept here.
 */
#include "tests/support/fake_zot/fake_zot.hpp"

#include "platform/http/message.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace ferry_test {

namespace {

std::string basic_header(const std::string& user, const std::string& password) {
  return platform::http::basic_authorization(user, password);
}

// The total counts all entries, the item count only those on this page.
nlohmann::json page_info(std::size_t total, std::size_t items) {
  return {{"TotalCount", total}, {"ItemCount", items}};
}

} // namespace

// The handlers capture this, so the object must stay where it was built.
FakeZot::FakeZot() {
  m_server.route(
      "POST", "/v2/_zot/ext/search", [this](const RecordedRequest& r) { return search(r); });
  m_server.route("GET", "/token", [this](const RecordedRequest& r) { return token(r); });
}

std::string FakeZot::token_url() const {
  const std::lock_guard lock(m_mutex);
  return m_realm.value_or(m_server.url("/token"));
}

void FakeZot::set_realm(std::string realm) {
  const std::lock_guard lock(m_mutex);
  m_realm = std::move(realm);
}

void FakeZot::add_image(FakeZotImage image) {
  const std::lock_guard lock(m_mutex);
  m_images.push_back(std::move(image));
}

void FakeZot::set_cves(const std::string& image, std::vector<std::string> entries) {
  const std::lock_guard lock(m_mutex);
  // Replaces an earlier list for the same "repo:tag" key.
  m_cves[image] = std::move(entries);
}

void FakeZot::report_totals(bool on) {
  const std::lock_guard lock(m_mutex);
  m_totals = on;
}

void FakeZot::ignore_offset(bool on) {
  const std::lock_guard lock(m_mutex);
  m_ignore_offset = on;
}

void FakeZot::set_page_size(std::optional<std::size_t> size) {
  const std::lock_guard lock(m_mutex);
  m_page_size = size;
}

void FakeZot::set_version(zot::Version version) {
  const std::lock_guard lock(m_mutex);
  m_version = version;
}

void FakeZot::require_basic(std::string user, std::string password) {
  const std::lock_guard lock(m_mutex);
  // Basic and bearer are exclusive: the later of the two calls decides the mode, and both write
  // the same user and password.
  m_auth = Auth::Basic;
  m_user = std::move(user);
  m_password = std::move(password);
}

void FakeZot::require_bearer(std::string user, std::string password, std::string token) {
  const std::lock_guard lock(m_mutex);
  m_auth = Auth::Bearer;
  m_user = std::move(user);
  m_password = std::move(password);
  m_token = std::move(token);
}

// Filters the server's own record, so refused and invalid searches are included as well. It needs
// no lock here, since no member guarded by the mutex is read.
std::vector<std::string> FakeZot::search_bodies() const {
  std::vector<std::string> bodies;
  for (const auto& request : m_server.requests()) {
    if (request.method == "POST" && request.path() == "/v2/_zot/ext/search") {
      bodies.push_back(request.body);
    }
  }
  return bodies;
}

std::vector<RecordedRequest> FakeZot::token_requests() const {
  std::vector<RecordedRequest> found;
  for (const auto& request : m_server.requests()) {
    if (request.path() == "/token") {
      found.push_back(request);
    }
  }
  return found;
}

// Returns the 401 reply, or nothing when the request may go on. The caller must hold the mutex
// already.
std::optional<Reply> FakeZot::refuse(const RecordedRequest& request) const {
  const auto authorization = request.header("authorization");
  if (m_auth == Auth::Basic && authorization != basic_header(m_user, m_password)) {
    return Reply::json(
               401, R"({"errors":[{"code":"UNAUTHORIZED","message":"authentication required"}]})")
        .header("WWW-Authenticate", R"(Basic realm="zot")");
  }
  // The realm is worked out here instead of through token_url, which would lock the mutex a second
  // time and hang.
  if (m_auth == Auth::Bearer && authorization != "Bearer " + m_token) {
    return Reply::json(
               401, R"({"errors":[{"code":"UNAUTHORIZED","message":"authentication required"}]})")
        .header("WWW-Authenticate",
                "Bearer realm=\"" + m_realm.value_or(m_server.url("/token")) +
                    "\",service=\"zot\",scope=\"repository::pull\"");
  }
  return std::nullopt;
}

Reply FakeZot::token(const RecordedRequest& request) {
  const std::lock_guard lock(m_mutex);
  // Checks the user's own credentials, not the bearer token, which the client is only now asking
  // for.
  if (request.header("authorization") != basic_header(m_user, m_password)) {
    return Reply::json(401, R"({"errors":[{"code":"UNAUTHORIZED","message":"bad credentials"}]})");
  }
  return Reply::json(200, nlohmann::json{{"token", m_token}}.dump());
}

Reply FakeZot::search(const RecordedRequest& request) {
  const std::lock_guard lock(m_mutex);
  // Authorization comes before parsing, so a malformed body without valid credentials gets 401 and
  // not 422.
  if (auto refused = refuse(request)) {
    return *refused;
  }
  // With exceptions turned off a syntax error gives a discarded value, which becomes a 422 reply.
  const auto body = nlohmann::json::parse(request.body, nullptr, false);
  if (body.is_discarded() || !body.contains("variables")) {
    return Reply::json(422, R"({"errors":[{"message":"bad request"}]})");
  }
  const std::string query = body.value("query", "");
  const std::string operation = body.value("operationName", "");
  // Validation covers the whole document, so an error in an operation that was not asked for also
  // refuses the request.
  const auto invalid = zot::validate(zot::schema(m_version), query);
  if (!invalid.empty()) {
    nlohmann::json errors = nlohmann::json::array();
    for (const auto& e : invalid) {
      errors.push_back({{"message", e.message},
                        {"locations", {{{"line", e.line}, {"column", e.column}}}},
                        {"extensions", {{"code", "GRAPHQL_VALIDATION_FAILED"}}}});
    }
    return Reply::json(422, nlohmann::json{{"errors", errors}, {"data", nullptr}}.dump());
  }
  // Only a named operation can match, so the request has to carry its operationName.
  const auto selection = zot::operation_selection(query, operation);
  if (!selection) {
    return Reply::json(422, R"({"errors":[{"message":"operation not found"}],"data":null})");
  }
  const auto& variables = body["variables"];
  // A missing or null page becomes an empty object, so the defaults below apply.
  const auto page = variables.contains("requestedPage") && variables["requestedPage"].is_object()
                        ? variables["requestedPage"]
                        : nlohmann::json::object();
  // A fixed page size wins over the limit asked for; without either, a page has 100 entries.
  const auto limit = m_page_size.value_or(page.value("limit", std::size_t{100}));
  const auto offset = m_ignore_offset ? std::size_t{0} : page.value("offset", std::size_t{0});
  nlohmann::json data;
  nlohmann::json errors = nlohmann::json::array();
  // The operation's root field decides, as it does for the registry.
  if (selection->fields.contains("ImageList")) {
    const auto& asked = selection->fields.at("ImageList").fields;
    const auto results_asked = asked.find("Results");
    // Looks at the requested fields, because the error for an unscannable image is due only when
    // its vulnerabilities were asked for.
    const bool vulnerabilities_asked =
        results_asked != asked.end() && results_asked->second.fields.contains("Vulnerabilities");
    nlohmann::json results = nlohmann::json::array();
    // With 5 images, offset 2 and limit 2 this lists the images at 2 and 3, and the page info says
    // 5 in total and 2 items. An offset past the end gives an empty list.
    for (std::size_t i = offset; i < m_images.size() && i < offset + limit; ++i) {
      const auto& image = m_images[i];
      nlohmann::json entry = {{"RepoName", image.repo}, {"Tag", image.tag}, {"IsSigned", false}};
      entry["Digest"] = image.digest ? nlohmann::json(*image.digest) : nlohmann::json(nullptr);
      entry["LastUpdated"] =
          image.last_updated ? nlohmann::json(*image.last_updated) : nlohmann::json(nullptr);
      results.push_back(entry);
      // The image stays in the results and the error is added beside it. The path uses the
      // position within this page, hence results.size() - 1 and not i: at offset 2 the first entry
      // has index 0.
      if (!image.scannable && vulnerabilities_asked) {
        errors.push_back(
            {{"message", "image is not scannable: " + image.repo + ":" + image.tag},
             {"path", {"ImageList", "Results", results.size() - 1, "Vulnerabilities"}}});
      }
    }
    nlohmann::json list = {{"Results", results}};
    if (m_totals) {
      list["Page"] = page_info(m_images.size(), results.size());
    }
    data = {{"ImageList", list}};
  } else if (selection->fields.contains("CVEListForImage")) {
    const std::string image = variables.value("image", "");
    const bool unscannable = std::any_of(m_images.begin(), m_images.end(), [&](const auto& i) {
      return !i.scannable && i.repo + ":" + i.tag == image;
    });
    // The whole answer fails here, unlike in ImageList, where the other results are still
    // delivered.
    if (unscannable) {
      // As the registry answers for an artifact whose media type its scanner does not take.
      return Reply::json(200,
                         nlohmann::json{{"errors",
                                         {{{"message",
                                            "image " + image +
                                                ": scanning is not supported for given media type "
                                                "application/vnd.cncf.helm.config.v1+json"},
                                           {"path", {"CVEListForImage"}}}}},
                                        {"data", nullptr}}
                             .dump());
    }
    const auto found = m_cves.find(image);
    // A named empty list for the reference below to bind to: an unknown image gets an empty CVE
    // list, not an error.
    const std::vector<std::string> none;
    const auto& entries = found == m_cves.end() ? none : found->second;
    nlohmann::json list = nlohmann::json::array();
    for (std::size_t i = offset; i < entries.size() && i < offset + limit; ++i) {
      // Each entry is parsed only when its page is asked for; "null" becomes a null element of the
      // list.
      list.push_back(nlohmann::json::parse(entries[i]));
    }
    nlohmann::json cves = {{"Tag", "t"}, {"CVEList", list}};
    if (m_totals) {
      cves["Page"] = page_info(entries.size(), list.size());
    }
    data = {{"CVEListForImage", cves}};
  } else {
    // Reached by valid documents with another root field, such as CVEDiffListForImages of the
    // newer schema. The status is still 200, with the failure in the body.
    return Reply::json(200, R"({"errors":[{"message":"unknown operation"}]})");
  }
  // The data above is built without regard to most of the selection; pruning removes the fields
  // the operation did not name.
  nlohmann::json answer = {{"data", zot::prune(data, *selection)}};
  if (!errors.empty()) {
    answer["errors"] = errors;
  }
  return Reply::json(200, answer.dump());
}

} // namespace ferry_test
