/*
 * Checks the search requests and replies through a ZotClient talking to a FakeServer, and the
 * paging loop on scripted pages without a server. The Search and CvePage tests queue a reply, call
 * a page function and compare the recorded request, the page or the error text. The FetchAllPages
 * tests pass FakePages or a lambda as the fetch function and compare the offsets asked for, the
 * number of items kept and the lines logged. The query document itself is validated against the
 * schemas of two registry versions.
 */
#include "platform/log/log.hpp"
#include "tests/support/expect_error/expect_error.hpp"
#include "tests/support/fake_server/fake_server.hpp"
#include "tests/support/fake_zot/graphql.hpp"
#include "zot_client/search/query_document.hpp"
#include "zot_client/search/search.hpp"

#include <gtest/gtest.h>

namespace zot_client::search {
namespace {

using client::Anonymous;
using client::ZotClient;
using error::Error;
using ferry_test::FakeServer;
using ferry_test::Reply;
namespace json = platform::json;

// The document as a quoted JSON string, made by the same writer that request_body uses, so the
// expected body below follows the document when its text changes.
std::string escaped_document() {
  json::Writer w;
  w.string(k_query_document);
  return w.take();
}

TEST(Search, SendsVariablesTheWholeDocumentAndTheOperationName) {
  FakeServer server;
  // The base URL has a path and a trailing slash: the request has to arrive below that path, with
  // a single slash at the joint.
  server.enqueue("POST",
                 "/prefix/v2/_zot/ext/search",
                 Reply::json(200, R"({"data":{"ImageList":{"Results":[]}}})"));
  ZotClient client(server.url("/prefix/"), Anonymous{});
  const auto page = fetch_image_page(client, "team/app", 100, 0);
  EXPECT_TRUE(page.items.empty());
  const auto request = server.requests().at(0);
  EXPECT_EQ(request.header("content-type"), "application/json");
  // The body is compared as one text, which also fixes the key order and the explicit nulls:
  // page_input never sets the sort order, and it is sent as null.
  EXPECT_EQ(
      request.body,
      R"({"variables":{"repo":"team/app","requestedPage":{"limit":100,"offset":0,"sortBy":null}},"query":)" +
          escaped_document() + R"(,"operationName":"ImageList"})");

  // fetch_cve_page always sets a requested page, so the form with every optional left unset is
  // written straight from the record.
  generated::cve_list_for_image::Variables variables;
  variables.image = "team/app:1.2";
  EXPECT_EQ(
      json::write_text(variables),
      R"({"image":"team/app:1.2","requestedPage":null,"searchedCVE":null,"excludedCVE":null,"severity":null})");
  generated::PageInput input;
  // A sort order given through other() is written as its own text.
  input.sort_by = generated::SortCriteria::other("NEWEST");
  EXPECT_EQ(json::write_text(input), R"({"limit":null,"offset":null,"sortBy":"NEWEST"})");
}

TEST(Search, TheDocumentAsksOnlyForFieldsEveryRegistryKnows) {
  // Registries validate the whole document, so it has to hold for the oldest in use as well.
  for (const auto version : {ferry_test::zot::Version::V2_0_0, ferry_test::zot::Version::V2_1_15}) {
    SCOPED_TRACE(version == ferry_test::zot::Version::V2_0_0 ? "2.0.0" : "2.1.15");
    EXPECT_EQ(ferry_test::zot::validate(ferry_test::zot::schema(version), k_query_document),
              std::vector<ferry_test::zot::ValidationError>{});
  }
  // Exactly what the records' readers and the collection use.
  EXPECT_EQ(ferry_test::zot::operation_selection(k_query_document, "ImageList")->text(),
            "ImageList{Page{ItemCount TotalCount} Results{Digest LastUpdated RepoName Tag}}");
  // The selection text lists the fields by name, not in document order: PackageList stands third
  // from last in meaning only here, after Id, although the document asks for it last.
  EXPECT_EQ(ferry_test::zot::operation_selection(k_query_document, "CVEListForImage")->text(),
            "CVEListForImage{CVEList{Id PackageList{FixedVersion InstalledVersion Name} "
            "Reference Severity Title} Page{ItemCount TotalCount}}");
}

// Each case sends one reply through fetch_image_page. Together they fix the order of the checks in
// search: the body is parsed first, then a non-empty error list wins even over data that is
// present, and only then is missing data an error. The status matters just for a body that could
// not be read.
TEST(Search, TurnsTheReplyIntoDataOrAnError) {
  struct Case {
    std::string_view name;
    Reply reply;
    std::string outcome;
  };
  // Digest and LastUpdated are left out and an unknown key is added; the image is still read,
  // since neither is an error.
  const std::string one_image =
      R"({"data":{"ImageList":{"Results":[{"RepoName":"a","Tag":"1","Unknown":[1]}]}},"extensions":{"x":1}})";
  // A million arrays under a key the record does not read. Skipping them with one nested call per
  // level could exhaust the stack.
  const std::string deep_unknown = R"({"data":{"ImageList":{"Results":[{"Unknown":)" +
                                   std::string(1'000'000, '[') + std::string(1'000'000, ']') +
                                   "}]}}}";
  std::string deep_extensions = R"({"data":{"ImageList":{"Results":[{}]}},"extensions":)";
  // Even levels open an object and odd levels an array. The count has to be even: the innermost
  // level is then 999,999, an empty array, whereas an object there would have a key without a
  // value and break the JSON.
  for (int i = 0; i < 1'000'000; ++i) {
    deep_extensions += i % 2 == 0 ? R"({"a":)" : "[";
  }
  // The test comes before the decrement, so the body sees 999,999 down to 0 and each bracket
  // closes the kind that was opened at its level.
  for (int i = 1'000'000; i-- > 0;) {
    deep_extensions += i % 2 == 0 ? "}" : "]";
  }
  deep_extensions += "}";
  // Columns count from 1: 51 is the bracket that opens the extensions array, and 59 the one right
  // after the trailing comma. In the GraphQL texts a missing path shows as <query> and an empty
  // one as nothing, missing locations show as 0:0, and of two locations the first is shown.
  const Case cases[] = {
      {"data", Reply::json(200, one_image), "1 images"},
      {"extensions a million levels deep", Reply::json(200, deep_extensions), "1 images"},
      {"extensions not an object",
       Reply::json(200, R"({"data":{"ImageList":{"Results":[]}},"extensions":[]})"),
       "JSON error: invalid type: sequence, expected a map at line 1 column 51"},
      {"extensions broken deep inside",
       Reply::json(200, R"({"data":{"ImageList":{"Results":[]}},"extensions":{"a":[1,]}})"),
       "JSON error: trailing comma at line 1 column 59"},
      {"data with a status outside 2xx", Reply::json(500, one_image), "1 images"},
      {"a value a million levels deep under an unknown key",
       Reply::json(200, deep_unknown),
       "1 images"},
      {"null data, empty errors",
       Reply::json(200, R"({"data":null,"errors":[]})"),
       "GraphQL response contained no data"},
      {"empty object", Reply::json(200, "{}"), "GraphQL response contained no data"},
      {"data and an error",
       Reply::json(
           200,
           R"({"data":{"ImageList":{"Results":[]}},"errors":[{"message":"m","path":["ImageList",3,"Tag"],"locations":[{"line":2,"column":5},{"line":9,"column":9}]}]})"),
       "GraphQL errors: ImageList/3/Tag:2:5: m"},
      {"two errors on 500",
       Reply::json(500, R"({"errors":[{"message":"a"},{"message":"b","path":[]}]})"),
       "GraphQL errors: <query>:0:0: a; :0:0: b"},
      {"a registry error document on 401",
       Reply::json(401, R"({"errors":[{"code":"UNAUTHORIZED","message":"auth required"}]})"),
       "GraphQL errors: <query>:0:0: auth required"},
      {"not JSON on 500",
       Reply::text(500, "oops\xFF"),
       "server returned HTTP status 500 Internal Server Error: oops\xEF\xBF\xBD"},
      {"not JSON on 200",
       Reply::text(200, "oops"),
       "JSON error: expected value at line 1 column 1"},
      {"error without message on 200",
       Reply::json(200, R"({"errors":[{"code":"X"}]})"),
       "JSON error: missing field `message`"},
      {"error without message on 502",
       Reply::json(502, R"({"errors":[{"code":"X"}]})"),
       R"(server returned HTTP status 502 Bad Gateway: {"errors":[{"code":"X"}]})"},
      {"size as a number",
       Reply::json(200, R"({"data":{"ImageList":{"Results":[{"Size":5}]}}})"),
       "JSON error: invalid type"},
      {"referrer size as text",
       Reply::json(
           200,
           R"({"data":{"ImageList":{"Results":[{"Referrers":[{"Size":"5","Annotations":[]}]}]}}})"),
       "JSON error: invalid type"},
      {"null among the results",
       Reply::json(200, R"({"data":{"ImageList":{"Results":[null]}}})"),
       "JSON error: invalid type: null"},
      {"no results",
       Reply::json(200, R"({"data":{"ImageList":{}}})"),
       "JSON error: missing field `Results`"},
      {"page without item count",
       Reply::json(200, R"({"data":{"ImageList":{"Page":{"TotalCount":1},"Results":[]}}})"),
       "JSON error: missing field `ItemCount`"},
      {"a repeated key",
       Reply::json(200, R"({"data":{"ImageList":{"Results":[{"Tag":"1","Tag":"2"}]}}})"),
       "JSON error: duplicate field `Tag`"},
      {"null manifests entry kept",
       Reply::json(200,
                   R"({"data":{"ImageList":{"Results":[{"Manifests":[null,{"Digest":"d"}]}]}}})"),
       "1 images"},
      {"an image in array form",
       Reply::json(200, R"({"data":{"ImageList":{"Results":[["a","1"]]}}})"),
       "JSON error: invalid length 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeServer server;
    server.enqueue("POST", "/v2/_zot/ext/search", c.reply);
    ZotClient client(server.base_url(), Anonymous{});
    const std::string outcome = ferry_test::outcome_of<Error>([&] {
      return std::to_string(fetch_image_page(client, "a", 100, 0).items.size()) + " images";
    });
    // Only the start is compared, so a case may leave out the end of a message, such as the
    // position of a JSON error. The full text is printed on a mismatch.
    EXPECT_EQ(outcome.substr(0, c.outcome.size()), c.outcome) << outcome;
  }
}

// A scripted fetch function: the n-th call gets the n-th page whatever offset it asks for, and
// both arguments are recorded. Past the script it returns an empty page, which ends
// fetch_all_pages, so a loop that runs on too long shows up as extra entries in `asked` and does
// not hang.
struct FakePages {
  std::vector<Page<int>> pages;
  std::vector<std::pair<std::int64_t, std::int64_t>> asked;
  // Index of the call that throws, counted from 0; the default is out of reach.
  std::size_t fail_at = SIZE_MAX;

  Page<int> operator()(std::int64_t limit, std::int64_t offset) {
    asked.emplace_back(limit, offset);
    // The call is already recorded here, so its index is the size less one, and a failing call
    // counts as asked too.
    if (asked.size() - 1 == fail_at) {
      throw Error(error::GraphQlNoData{});
    }
    return asked.size() <= pages.size() ? pages[asked.size() - 1] : Page<int>{};
  }
};

// Items are the numbers from `first` upwards, so pages with different starts differ. `nulls`
// raises only the received count: 98 items and 2 nulls make a page of 98 items that moves the
// offset by 100.
Page<int> page_of(int first, int count, std::optional<std::int64_t> total, std::int64_t nulls = 0) {
  Page<int> page;
  for (int i = 0; i < count; ++i) {
    page.items.push_back(first + i);
  }
  page.total = total;
  page.received = count + nulls;
  return page;
}

TEST(FetchAllPages, MovesTheOffsetByWhatEachPageHeld) {
  struct Case {
    std::string_view name;
    std::vector<Page<int>> pages;
    // Every offset asked for, in order; the length shows where the loop stopped, even when more
    // pages are scripted.
    std::vector<std::int64_t> offsets;
    std::size_t items;
  };
  // With a total of 250 the offset goes to 100, 200 and 250, where it meets the total. Without a
  // total, two full pages of 100 need a third request, whose empty page ends the list. An empty
  // page ends it even if 500 items were announced, and a total of 0 does not discard the 5 items
  // that came.
  const Case cases[] = {
      {"total 250",
       {page_of(0, 100, 250), page_of(100, 100, 250), page_of(200, 50, 250)},
       {0, 100, 200},
       250},
      {"no total, 200 items",
       {page_of(0, 100, {}), page_of(100, 100, {}), page_of(0, 0, {})},
       {0, 100, 200},
       200},
      {"no total, short first page", {page_of(0, 99, {})}, {0}, 99},
      {"total 0 with items", {page_of(0, 5, 0)}, {0}, 5},
      {"empty first page", {page_of(0, 0, 500)}, {0}, 0},
      // A registry that ignores the limit: its first page is taken whole and ends the list.
      {"more than asked", {page_of(0, 150, 300), page_of(150, 150, 300)}, {0}, 150},
      {"more than asked, no total", {page_of(0, 1000, {}), page_of(1000, 1000, {})}, {0}, 1000},
      {"exactly as asked goes on", {page_of(0, 100, 101), page_of(100, 1, 101)}, {0, 100}, 101},
      // Null entries move the offset: nothing fetched twice, and a page full of entries goes on.
      {"nulls with a total", {page_of(0, 98, 200, 2), page_of(100, 100, 200)}, {0, 100}, 198},
      {"nulls without a total", {page_of(0, 99, {}, 1), page_of(100, 3, {})}, {0, 100}, 102},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakePages fake{c.pages, {}};
    const auto items = fetch_all_pages<int>("things", 100, std::ref(fake));
    EXPECT_EQ(items.size(), c.items);
    std::vector<std::int64_t> offsets;
    for (const auto& [limit, offset] : fake.asked) {
      EXPECT_EQ(limit, 100);
      offsets.push_back(offset);
    }
    EXPECT_EQ(offsets, c.offsets);
  }
}

TEST(FetchAllPages, AFailingPageDropsEverything) {
  // The total of 300 makes the loop go on after the first page, and the call with index 1 throws.
  // The 100 items already gathered are lost with the exception, and no third call follows.
  FakePages fake{{page_of(0, 100, 300)}, {}, 1};
  FERRY_EXPECT_THROW_MSG(fetch_all_pages<int>("things", 100, std::ref(fake)),
                         Error,
                         "GraphQL response contained no data");
  EXPECT_EQ(fake.asked.size(), 2U);
}

TEST(FetchAllPages, TheOffsetSaturates) {
  FakePages fake{{page_of(0, 3, {})}, {}};
  fake.pages[0].received = INT64_MAX;
  EXPECT_EQ(fetch_all_pages<int>("things", INT64_MAX, std::ref(fake)).size(), 3U);
}

TEST(FetchAllPages, ARepeatedPageEndsThePagingAndIsDropped) {
  struct Case {
    std::string_view name;
    std::vector<Page<int>> pages;
    // Includes the call that brought the repeated page, although its items are dropped.
    std::size_t requests;
    std::size_t items;
    // The WARN line, when the registry announced more than came.
    std::vector<std::string> log;
  };
  const std::string warn = "WARN zot_client::search: the registry sent the same page of things "
                           "twice; the list ends at ";
  // A page is compared with the one just before it, not with the whole list: after two pages the
  // third is held against items 100 to 199. With fewer nulls the counts are 100 and 99, so the
  // second page is kept, giving 196 items, and ends the list because it is short.
  const Case cases[] = {
      // A registry that ignores the offset, with and without a total it never reaches.
      {"same page, no total", std::vector<Page<int>>(5, page_of(0, 100, {})), 2, 100, {}},
      {"same page, total 1000",
       std::vector<Page<int>>(5, page_of(0, 100, 1000)),
       2,
       100,
       {warn + "100 of the 1000 items it announced"}},
      {"repeat after two pages",
       {page_of(0, 100, {}), page_of(100, 100, {}), page_of(100, 100, {})},
       3,
       200,
       {}},
      {"repeat after two pages, total 250",
       {page_of(0, 100, 250), page_of(100, 100, 250), page_of(100, 100, 250)},
       3,
       200,
       {warn + "200 of the 250 items it announced"}},
      // The repeat itself no longer announces more than came.
      {"repeat with a total reached", {page_of(0, 100, 1000), page_of(0, 100, 100)}, 2, 100, {}},
      // Equal items but another count of null entries is a different page.
      {"same items, fewer nulls", {page_of(0, 98, {}, 2), page_of(0, 98, {}, 1)}, 2, 196, {}},
      {"same items, reordered",
       {page_of(0, 100, {}),
        [] {
          // The same 100 numbers with the first two swapped. The comparison goes by position, so
          // this is a new page, and a third call is needed to reach the empty one.
          auto p = page_of(0, 100, {});
          std::swap(p.items[0], p.items[1]);
          return p;
        }(),
        page_of(0, 0, {})},
       3,
       200,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::log::CaptureForTest capture("trace");
    FakePages fake{c.pages, {}};
    EXPECT_EQ(fetch_all_pages<int>("things", 100, std::ref(fake)).size(), c.items);
    EXPECT_EQ(fake.asked.size(), c.requests);
    // The whole list of lines is compared, so a case with an empty log also checks that no warning
    // was written.
    EXPECT_EQ(capture.lines(), c.log);
  }
}

TEST(FetchAllPages, EndsWithTooManyPagesAtTheCap) {
  std::vector<std::int64_t> offsets;
  // Each page starts at the offset asked for, so no page repeats the one before, and 100 items
  // without a total are never a short page. Only the cap can end this run.
  const auto endless = [&](std::int64_t, std::int64_t offset) {
    offsets.push_back(offset);
    return page_of(static_cast<int>(offset), 100, {});
  };
  const auto e = ferry_test::caught<Error>(
      [&] { fetch_all_pages<int>("CVEs of team/app:1.2", 100, endless, 3); });
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->is<error::TooManyPages>());
  EXPECT_EQ(e->display(), "more than 3 pages of CVEs of team/app:1.2 without a short page");
  EXPECT_EQ(e->debug(), R"(TooManyPages(TooManyPages { list: "CVEs of team/app:1.2", cap: 3 }))");
  // The error comes after the third page has been taken and before a fourth is asked for.
  EXPECT_EQ(offsets, (std::vector<std::int64_t>{0, 100, 200}));
  // The lambda appends to the same vector, so it is emptied before the run that uses the default
  // cap.
  offsets.clear();
  EXPECT_EQ(ferry_test::display_of<Error>([&] { fetch_all_pages<int>("images", 100, endless); }),
            "more than 1000 pages of images without a short page");
  EXPECT_EQ(offsets.size(), 1000U);

  // A total that is reached, or a short page, at the cap still ends normally.
  FakePages reached{{page_of(0, 100, 300), page_of(100, 100, 300), page_of(200, 100, 300)}, {}};
  // The end of the list is checked before the cap: after page 3 the offset is 300, which meets the
  // total, so the items are returned.
  EXPECT_EQ(fetch_all_pages<int>("images", 100, std::ref(reached), 3).size(), 300U);
  FakePages short_last{{page_of(0, 100, {}), page_of(100, 100, {}), page_of(200, 1, {})}, {}};
  EXPECT_EQ(fetch_all_pages<int>("images", 100, std::ref(short_last), 3).size(), 201U);
}

TEST(CvePage, NullEntriesGiveNoItemButCountAsReceived) {
  struct Case {
    std::string_view body;
    std::size_t items;
    std::int64_t received;
    std::optional<std::int64_t> total;
  };
  // A missing list and a null one both count as nothing received. The lower-case "id" is an
  // unknown key, because names match by case; as a second "Id" it would fail as a duplicate field.
  // A null inside PackageList does not affect the counts, which are about CVE entries only.
  const Case cases[] = {
      {R"({"data":{"CVEListForImage":{}}})", 0, 0, std::nullopt},
      {R"({"data":{"CVEListForImage":{"CVEList":null}}})", 0, 0, std::nullopt},
      {R"({"data":{"CVEListForImage":{"CVEList":[null,{"Id":"CVE-1","id":"x"}],"Page":{"TotalCount":7,"ItemCount":2}}}})",
       1,
       2,
       7},
      {R"({"data":{"CVEListForImage":{"CVEList":[{"Title":"no id","PackageList":[null,{"Name":"p"}]}]}}})",
       1,
       1,
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    FakeServer server;
    server.enqueue("POST", "/v2/_zot/ext/search", Reply::json(200, std::string(c.body)));
    ZotClient client(server.base_url(), Anonymous{});
    const auto page = fetch_cve_page(client, "team/app:1", 100, 200);
    EXPECT_EQ(page.items.size(), c.items);
    EXPECT_EQ(page.received, c.received);
    EXPECT_EQ(page.total, c.total);
    // The filters that fetch_cve_page leaves unset still appear in the request, as nulls after the
    // requested page.
    EXPECT_NE(
        server.requests().at(0).body.find(
            R"({"variables":{"image":"team/app:1","requestedPage":{"limit":100,"offset":200,"sortBy":null},"searchedCVE":null,"excludedCVE":null,"severity":null},)"),
        std::string::npos);
  }
  FakeServer server;
  server.enqueue("POST",
                 "/v2/_zot/ext/search",
                 Reply::json(200, R"({"data":{"CVEListForImage":{"CVEList":[{"Severity":3}]}}})"));
  ZotClient client(server.base_url(), Anonymous{});
  // One value of the wrong type fails the whole page, with no partial list. The error is caught as
  // an object so that both its kind and its text can be checked.
  const auto e = ferry_test::caught<Error>([&] { fetch_cve_page(client, "a:1", 100, 0); });
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->is<error::Json>());
  EXPECT_NE(e->display().find("invalid type: integer `3`, expected a string"), std::string::npos)
      << e->display();
}

} // namespace
} // namespace zot_client::search
