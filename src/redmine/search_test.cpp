/*
 * Runs get_redmine_issues against a fake HTTP server and checks what it asks for, what it keeps
 * and what it logs. A test registers the status answer as a route and queues its issue lists, then
 * searches and compares the returned ids, the recorded requests or the captured log. The queued
 * lists are used up in order, so they must be enqueued in the order of the searches. ids_of and
 * query_pairs turn issues and raw query strings into values that can be compared directly.
 */
#include "platform/log/log.hpp"
#include "src/redmine/lookup_error.hpp"
#include "src/redmine/search.hpp"
#include "src/redmine/testing.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferrycat::redmine {
namespace {

using namespace ferry_test::redmine;
using ::testing::ElementsAre;

// Keeps the order of the issues, so that an ElementsAre on the result checks the order as well as
// the selection.
std::vector<std::uint64_t> ids_of(const std::vector<redmine_client::api::issues::Issue>& issues) {
  std::vector<std::uint64_t> ids;
  ids.reserve(issues.size());
  for (const auto& issue : issues) {
    ids.push_back(issue.id);
  }
  return ids;
}

// The query's pairs with "+" and percent escapes decoded.
std::vector<std::pair<std::string, std::string>> query_pairs(std::string_view query) {
  // Turns "+" into a space and "%7C" into "|" (hex 7C is 124). A "%" with fewer than two
  // characters after it is copied as it stands; std::stoi throws if the two do not begin with a
  // hex digit.
  const auto decode = [](std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '+') {
        out.push_back(' ');
      } else if (text[i] == '%' && i + 2 < text.size()) {
        out.push_back(
            static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
        // Steps over the two digits; the loop's own increment steps over the "%".
        i += 2;
      } else {
        out.push_back(text[i]);
      }
    }
    return out;
  };
  std::vector<std::pair<std::string, std::string>> pairs;
  // Splits at "&" and "=" before decoding, so that an escaped "%26" or "%3D" stays part of its
  // value. The subject "Disk full & more=1" would otherwise fall apart into two pairs.
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const auto eq = pair.find('=');
    pairs.emplace_back(decode(pair.substr(0, eq)), decode(pair.substr(eq + 1)));
    // The last pair has no "&" after it, and the empty view ends the loop.
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
  }
  return pairs;
}

// Each search asks for the status list once per searched status and then for the issues, four
// requests in all. Requests 0 to 2 and 4 to 6 are therefore status look-ups, and 3 and 7 are the
// lists.
TEST(GetRedmineIssues, AsksForTheStatusesThenListsWithFiveFilters) {
  FakeServer server;
  serve_statuses(server);
  enqueue_issue_list(server, {});
  enqueue_issue_list(server, {});
  const auto redmine = redmine_at(server);
  EXPECT_TRUE(get_redmine_issues(redmine, 7, 2, "Disk full & more=1").empty());
  EXPECT_TRUE(get_redmine_issues(redmine, 7, std::nullopt, "S").empty());

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 8u);
  for (const std::size_t i : {0U, 1U, 2U, 4U, 5U, 6U}) {
    EXPECT_EQ(requests[i].path(), "/issue_statuses.json");
  }
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  // The client joins the status ids with its multi-value separator.
  const auto statuses = query_pairs(*requests[3].query()).at(2).second;
  // Three one-digit ids with a one-character separator between them make five characters, so the
  // ids stand at 0, 2 and 4. The order 1, 2, 3 is that of k_searched_statuses; the served list
  // begins with 5, "Erledigt", which must not appear.
  ASSERT_EQ(statuses.size(), 5u);
  const std::string ids = {statuses[0], statuses[2], statuses[4]};
  EXPECT_EQ(ids, "123");
  EXPECT_EQ(query_pairs(*requests[3].query()),
            (Pairs{{"project_id", "7"},
                   {"tracker_id", "2"},
                   {"status_id", statuses},
                   {"subject", "Disk full & more=1"},
                   {"author_id", "me"},
                   {"offset", "0"},
                   {"limit", "100"}}));
  // Without a tracker the tracker_id pair is left out rather than sent empty, and the later pairs
  // move up by one.
  EXPECT_EQ(query_pairs(*requests[7].query()),
            (Pairs{{"project_id", "7"},
                   {"status_id", statuses},
                   {"subject", "S"},
                   {"author_id", "me"},
                   {"offset", "0"},
                   {"limit", "100"}}));
}

// The served name "neu" differs from "Neu" only in case, which shows that names are matched
// exactly. "Neu" is looked up first, so the search ends after a single request and no issue list
// needs to be queued.
TEST(GetRedmineIssues, AMissingStatusEndsTheSearchBeforeTheList) {
  FakeServer server;
  server.route("GET", "/issue_statuses.json", [](const auto&) {
    return Reply::json(200,
                       R"({"issue_statuses":[{"id":1,"name":"neu","is_closed":false},)"
                       R"({"id":2,"name":"Angebotsphase","is_closed":false},)"
                       R"({"id":3,"name":"Umsetzungsphase","is_closed":false}]})");
  });
  FERRY_EXPECT_THROW_MSG(get_redmine_issues(redmine_at(server), 7, 2, "S"),
                         LookupError,
                         "issue status not found in list");
  EXPECT_EQ(server.requests().size(), 1u);
}

// The server reads "!disk" as "not disk" and "a|b" as "a or b"; only the exact subject counts.
TEST(GetRedmineIssues, KeepsOnlyIssuesWithExactlyTheSubjectInServerOrder) {
  // Issue 33 differs from the subject only in case and is dropped like 31, although a substring
  // query may well return both. The second list holds "a", which the server's reading of "a|b"
  // would match, and only 41 survives.
  FakeServer server;
  serve_statuses(server);
  enqueue_issue_list(server,
                     {{.id = 30, .subject = "!disk"},
                      {.id = 31, .subject = "other"},
                      {.id = 32, .subject = "!disk"},
                      {.id = 33, .subject = "!Disk"}});
  enqueue_issue_list(server, {{.id = 40, .subject = "a"}, {.id = 41, .subject = "a|b"}});
  const auto redmine = redmine_at(server);
  // The capture has to exist before the searches run, since the lines are compared afterwards.
  platform::log::CaptureForTest log("info");
  EXPECT_THAT(ids_of(get_redmine_issues(redmine, 7, 2, "!disk")), ElementsAre(30, 32));
  EXPECT_THAT(ids_of(get_redmine_issues(redmine, 7, 2, "a|b")), ElementsAre(41));
  // Such subjects are asked for as a substring, since an exact query could never list them;
  // with a "|", by the longest part between them.
  std::vector<std::string> subjects;
  // With a tracker given, the pairs are project, tracker, status and subject, so the subject is at
  // index 3.
  for (const auto& request : requests_to(server, "/issues.json")) {
    subjects.push_back(query_pairs(*request.query()).at(3).second);
  }
  // Both parts of "a|b" have one character, and on such a tie the first one is used.
  EXPECT_THAT(subjects, ElementsAre("~!disk", "~a"));
  // Only the issues that pass the exact check are logged; 31, 33 and 40 leave no line.
  EXPECT_THAT(
      log.lines(),
      ElementsAre(
          "INFO ferrycat::redmine: Found issue " + server.url("/issues/30") + " issue_id=30",
          "INFO ferrycat::redmine: Found issue " + server.url("/issues/32") + " issue_id=32",
          "INFO ferrycat::redmine: Found issue " + server.url("/issues/41") + " issue_id=41"));
}

// The descriptions are raw JSON: null, an empty string, and a text whose \r\n escapes become a
// real CR LF when the answer is parsed. An empty description still counts as one, so it gives the
// heading with nothing after it. All three issues have the default subject "S" and so pass the
// subject check.
TEST(GetRedmineIssues, TracesEachDescriptionOrItsAbsence) {
  FakeServer server;
  serve_statuses(server);
  enqueue_issue_list(server,
                     {{.id = 1, .description = "null"},
                      {.id = 2, .description = R"("")"},
                      {.id = 3, .description = R"("a\r\nb")"}});
  const auto redmine = redmine_at(server);
  platform::log::CaptureForTest log("ferrycat::redmine=trace");
  get_redmine_issues(redmine, 7, 2, "S");
  std::vector<std::string> traces;
  // The trace setting also lets through higher levels, such as the "Found issue" lines at INFO, so
  // the events are filtered by level.
  for (const auto& event : log.events()) {
    if (event.level == platform::log::Level::Trace) {
      traces.push_back(event.message);
    }
  }
  EXPECT_THAT(traces,
              ElementsAre("No description", "Issue description:\n", "Issue description:\na\r\nb"));
}

// Redmine refuses a substring query with a blank part between "|" (422), so such a subject
// is searched by its longest part that is not blank, or not by subject at all.
TEST(GetRedmineIssues, SearchesASubjectWithBarsByItsLongestNonBlankPart) {
  struct Case {
    std::string subject;
    // Empty when the query must carry no subject pair at all.
    std::optional<std::string> query;
  };
  // "a| |bcd|" has the parts "a", " ", "bcd" and "", of which "bcd" is the longest that is not
  // blank. Where every part is blank, no subject filter is sent and the exact check alone selects
  // the issue.
  const Case cases[] = {
      {"|x", "~x"},
      {"a| |bcd|", "~bcd"},
      {"  |Disk full| ab", "~Disk full"},
      {"|", std::nullopt},
      {" | \t|", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.subject);
    // A new server for each case keeps the recorded requests apart, so exactly one list request is
    // expected below.
    FakeServer server;
    serve_statuses(server);
    // Issue 6 has the subject "x", which "~x" would find too, so the exact check must remove it.
    enqueue_issue_list(server, {{.id = 5, .subject = c.subject}, {.id = 6, .subject = "x"}});
    EXPECT_THAT(ids_of(get_redmine_issues(redmine_at(server), 7, 2, c.subject)), ElementsAre(5));
    const auto lists = requests_to(server, "/issues.json");
    ASSERT_EQ(lists.size(), 1u);
    std::optional<std::string> query;
    // Looks the pair up by name, because it may be absent and an index would then hit another
    // filter.
    for (const auto& [name, value] : query_pairs(*lists[0].query())) {
      if (name == "subject") {
        query = value;
      }
    }
    EXPECT_EQ(query, c.query);
  }
}

} // namespace
} // namespace ferrycat::redmine
