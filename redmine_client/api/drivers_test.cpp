/*
 * Runs the client against a fake HTTP server and checks the results, the recorded requests, the
 * log events and the errors. It covers three ways to treat an answer: collecting all pages of a
 * list, reading one wrapped answer, and ignoring the body. Server answers and log captures are set
 * up before the client call, and the recorded requests are read after it. Most paging tests use
 * one membership list whose items are numbered from 1, so that a lost, repeated or misplaced item
 * shows in the ids.
 */
#include "platform/log/log.hpp"
#include "redmine_client/api/issues.hpp"
#include "redmine_client/api/my_account.hpp"
#include "redmine_client/api/project_memberships.hpp"
#include "redmine_client/api/trackers.hpp"
#include "redmine_client/tests/support.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace redmine_client::api {
namespace {

using ferry_test::FakeServer;
using ferry_test::RecordedRequest;
using ferry_test::Reply;
using ferry_test::redmine_api::redmine_at;
using platform::log::CaptureForTest;
using platform::log::Level;
using ::testing::HasSubstr;
using ::testing::Not;

// Doubled braces are how fmt writes a single one. The empty "roles" list has to be there, because
// a membership without that key is a parse error.
std::string membership(std::uint64_t id) {
  return fmt::format(
      R"({{"id":{},"project":{{"id":1,"name":"Web"}},"user":{{"id":{},"name":"u"}},"roles":[]}})",
      id,
      id);
}

// The value of query parameter `name` in a recorded request.
std::uint64_t query_number(const RecordedRequest& request, std::string_view name) {
  const std::string query(request.query().value_or(""));
  const std::string key = std::string(name) + "=";
  auto pos = query.find(key);
  // A match counts only at the start of the query or right after "&". Looking for "id" in
  // "project_id=7&id=3" thus gives 3, not 7.
  if (pos != 0) {
    pos = query.find("&" + key);
    if (pos == std::string::npos) {
      // A missing parameter reads as 0 and looks the same as one sent as 0.
      return 0;
    }
    // Steps over the "&", so that in both cases pos is where the name starts.
    ++pos;
  }
  // The number may be followed by more parameters: stoull stops at the first character that is not
  // a digit, so "0&limit=100" gives 0.
  return std::stoull(query.substr(pos + key.size()));
}

// A membership list of `total` items that answers at most `cap` items per page, echoing the
// request's offset and reporting `cap` as its limit.
void serve_memberships(FakeServer& server, std::uint64_t total, std::uint64_t cap) {
  // The handler runs after this function has returned, so it captures total and cap by value.
  server.route("GET", "/projects/7/memberships.json", [=](const RecordedRequest& r) {
    const std::uint64_t offset = query_number(r, "offset");
    // A request for 100 items at a cap of 50 is answered with 50 items and a reported limit of 50.
    const std::uint64_t limit = std::min(query_number(r, "limit"), cap);
    std::string items;
    // Ids start at 1 while offsets start at 0: offset 100 with limit 100 gives the ids 101 to 200.
    // With a total of 250, offset 200 ends at 250, and an offset at or past the total gives an
    // empty page.
    for (std::uint64_t id = offset + 1; id <= std::min(total, offset + limit); ++id) {
      items += (items.empty() ? "" : ",") + membership(id);
    }
    return Reply::json(
        200,
        fmt::format(R"({{"memberships":[{}],"total_count":{},"offset":{},"limit":{}}})",
                    items,
                    total,
                    offset,
                    limit));
  });
}

// Keeps the order of the list, so comparing the ids also checks that pages were joined in
// sequence.
std::vector<std::uint64_t> ids_of(const std::vector<project_memberships::ProjectMembership>& list) {
  std::vector<std::uint64_t> ids;
  ids.reserve(list.size());
  for (const auto& m : list) {
    ids.push_back(m.id);
  }
  return ids;
}

// The expected ids for a complete read: 3 gives 1, 2, 3, and 0 gives an empty list.
std::vector<std::uint64_t> count_up(std::uint64_t n) {
  std::vector<std::uint64_t> ids;
  for (std::uint64_t i = 1; i <= n; ++i) {
    ids.push_back(i);
  }
  return ids;
}

// Project "7" leads to the path /projects/7/memberships.json, which must stay the same as the path
// in the fake server's routes.
const auto k_memberships =
    project_memberships::ListProjectMemberships::build({.project_id_or_name = "7"});

TEST(Paging, ReadsAllPagesWithOffsetsOfOneHundred) {
  FakeServer server;
  // 250 items at 100 per page need three requests, the last one bringing 50 items.
  serve_memberships(server, 250, 100);
  CaptureForTest capture("trace");
  const auto all = redmine_at(server.base_url()).json_response_body_all_pages(k_memberships);
  EXPECT_EQ(ids_of(all), count_up(250));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].target, "/projects/7/memberships.json?offset=0&limit=100");
  EXPECT_EQ(requests[1].target, "/projects/7/memberships.json?offset=100&limit=100");
  EXPECT_EQ(requests[2].target, "/projects/7/memberships.json?offset=200&limit=100");

  std::vector<std::string> page_fields;
  for (const auto& event : capture.events()) {
    // Other events are captured too, so the page events are picked by the start of their message.
    // Their fields are read by position: total_count, offset and limit must stay the first three,
    // in this order.
    if (event.message.starts_with("Parsed response body:")) {
      page_fields.push_back(fmt::format("{}={} {}={} {}={}",
                                        event.fields.at(0).first,
                                        event.fields.at(0).second,
                                        event.fields.at(1).first,
                                        event.fields.at(1).second,
                                        event.fields.at(2).first,
                                        event.fields.at(2).second));
    }
  }
  EXPECT_THAT(page_fields,
              ::testing::ElementsAre("total_count=250 offset=0 limit=100",
                                     "total_count=250 offset=100 limit=100",
                                     "total_count=250 offset=200 limit=100"));
}

TEST(Paging, StopsOnEmptyPagesAndExactMultiples) {
  // With 0 items the first page already ends the read. With 100 items the first page is exactly
  // full, a second request follows, and its empty page is a normal end, not an error.
  for (std::uint64_t total : {0U, 100U}) {
    SCOPED_TRACE(total);
    FakeServer server;
    serve_memberships(server, total, 100);
    const auto all = redmine_at(server.base_url()).json_response_body_all_pages(k_memberships);
    EXPECT_EQ(all.size(), total);
    EXPECT_EQ(server.requests().size(), total == 0 ? 1u : 2u);
  }
}

TEST(Paging, FollowsAServerThatCapsThePageSize) {
  FakeServer server;
  // The client keeps asking for 100 items but moves on by the limit the server reports, giving the
  // offsets 0, 50 and 100. Steps of 100 would skip the ids 51 to 100.
  serve_memberships(server, 120, 50);
  const auto all = redmine_at(server.base_url()).json_response_body_all_pages(k_memberships);
  EXPECT_EQ(ids_of(all), count_up(120));
  std::vector<std::uint64_t> offsets;
  for (const auto& r : server.requests()) {
    offsets.push_back(query_number(r, "offset"));
    EXPECT_EQ(query_number(r, "limit"), 100u);
  }
  EXPECT_EQ(offsets, (std::vector<std::uint64_t>{0, 50, 100}));
}

TEST(Paging, AServerThatDoesNotAdvanceEndsTheReadWithAnError) {
  struct Case {
    const char* name;
    std::string first;
    std::string later;
  };
  // In the first case the server repeats its first page whatever offset is asked for. In the
  // second it follows the offset but sends no items at 100, although it reports 250 in total.
  const Case cases[] = {
      {"offset ignored",
       fmt::format(R"({{"memberships":[{}],"total_count":250,"offset":0,"limit":100}})",
                   membership(1)),
       fmt::format(R"({{"memberships":[{}],"total_count":250,"offset":0,"limit":100}})",
                   membership(1))},
      {"empty page before the end",
       fmt::format(R"({{"memberships":[{}],"total_count":250,"offset":0,"limit":100}})",
                   membership(1)),
       R"({"memberships":[],"total_count":250,"offset":100,"limit":100})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeServer server;
    // The queued answer serves the first request and the route serves the later ones, so a client
    // that went on asking would keep getting the same answer.
    server.enqueue("GET", "/projects/7/memberships.json", Reply::json(200, c.first));
    // The handler refers to c, which outlives the server created in this round of the loop.
    server.route("GET", "/projects/7/memberships.json", [&](const RecordedRequest&) {
      return Reply::json(200, c.later);
    });
    auto error = ferry_test::caught<Error>(
        [&] { redmine_at(server.base_url()).json_response_body_all_pages(k_memberships); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), Error::Kind::PaginationNoProgress);
    // The offset named is the one the second request asked for: 0 plus the limit of 100.
    EXPECT_EQ(error->display(), "JSON wrapper pagination does not advance at offset: 100");
    // One repeated or empty page is enough to give up; there is no third attempt.
    EXPECT_EQ(server.requests().size(), 2u);
  }
}

TEST(Paging, AnOffsetNearTheLimitOfSixtyFourBitsStops) {
  FakeServer server;
  // The reported offset is 16 below 2 to the power of 64. Adding the limit of 100 would wrap round
  // to 84, which looks like an ordinary next offset below the total. The read must end here with
  // the one item it has.
  server.enqueue(
      "GET",
      "/projects/7/memberships.json",
      Reply::json(
          200,
          fmt::format(
              R"({{"memberships":[{}],"total_count":18446744073709551615,"offset":18446744073709551600,"limit":100}})",
              membership(1))));
  const auto all = redmine_at(server.base_url()).json_response_body_all_pages(k_memberships);
  EXPECT_EQ(all.size(), 1u);
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST(Paging, AnswerErrors) {
  // An empty display means that the message is not compared, as for the syntax error, where only
  // the kind is checked.
  struct Case {
    const char* name;
    Reply reply;
    Error::Kind kind;
    std::string display;
  };
  // The three paging keys must be non-negative integers, so even 1.0 is refused as an offset. The
  // item key differs from them: when it is missing the error is a pagination error, but when its
  // value has the wrong type it is a JSON error.
  const Case cases[] = {
      {"empty",
       Reply::empty(200),
       Error::Kind::EmptyResponseBody,
       "empty response body with status: 200 OK"},
      {"array",
       Reply::json(200, "[]"),
       Error::Kind::NonObjectResponseBody,
       "JSON but non-object response body with status: 200 OK"},
      {"no offset",
       Reply::json(200, R"({"memberships":[],"total_count":0,"limit":100})"),
       Error::Kind::PaginationKeyMissing,
       "JSON wrapper pagination key missing: offset"},
      {"string limit",
       Reply::json(200, R"({"memberships":[],"total_count":0,"offset":0,"limit":"100"})"),
       Error::Kind::PaginationKeyHasWrongType,
       "JSON wrapper pagination key has an unexpected type: limit"},
      {"negative total",
       Reply::json(200, R"({"memberships":[],"total_count":-1,"offset":0,"limit":100})"),
       Error::Kind::PaginationKeyHasWrongType,
       "JSON wrapper pagination key has an unexpected type: total_count"},
      {"fractional offset",
       Reply::json(200, R"({"memberships":[],"total_count":0,"offset":1.0,"limit":100})"),
       Error::Kind::PaginationKeyHasWrongType,
       "JSON wrapper pagination key has an unexpected type: offset"},
      {"no items",
       Reply::json(200, R"({"total_count":0,"offset":0,"limit":100})"),
       Error::Kind::PaginationKeyMissing,
       "JSON wrapper pagination key missing: memberships"},
      {"items an object",
       Reply::json(200, R"({"memberships":{},"total_count":0,"offset":0,"limit":100})"),
       Error::Kind::JsonError,
       "error in json serialization/deserialization: invalid type: map, expected a sequence"},
      {"bad item",
       Reply::json(
           200,
           R"({"memberships":[{"id":1,"project":{"id":1,"name":"W"}}],"total_count":1,"offset":0,"limit":100})"),
       Error::Kind::JsonError,
       "error in json serialization/deserialization: missing field `roles`"},
      {"syntax", Reply::json(200, "{"), Error::Kind::JsonError, ""},
      {"status",
       Reply::json(403, "{}"),
       Error::Kind::HttpErrorResponse,
       "HTTP Error response: 403 Forbidden"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeServer server;
    server.enqueue("GET", "/projects/7/memberships.json", c.reply);
    CaptureForTest quiet("off");
    auto error = ferry_test::caught<Error>(
        [&] { redmine_at(server.base_url()).json_response_body_all_pages(k_memberships); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), c.kind);
    if (!c.display.empty()) {
      EXPECT_EQ(error->display(), c.display);
    }
  }
}

// Here a repeated key is accepted, both in the page wrapper and inside an item. The single request
// shows that the second total_count was used: with 500 the client would have asked for the next
// page. A single answer, by contrast, refuses a repeated wrapper key.
TEST(Paging, RepeatedKeysInAPageKeepTheLastValue) {
  FakeServer server;
  server.enqueue(
      "GET",
      "/projects/7/memberships.json",
      Reply::json(
          200,
          R"({"memberships":[{"id":1,"id":2,"project":{"id":1,"name":"W"},"roles":[]}],"total_count":500,"total_count":1,"offset":0,"limit":100})"));
  const auto all = redmine_at(server.base_url()).json_response_body_all_pages(k_memberships);
  EXPECT_EQ(ids_of(all), (std::vector<std::uint64_t>{2}));
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST(Paging, TheEndpointsFiltersComeBeforeOffsetAndLimit) {
  FakeServer server;
  server.enqueue("GET",
                 "/issues.json",
                 Reply::json(200, R"({"issues":[],"total_count":0,"offset":0,"limit":100})"));
  // The filters cover the encodings that matter in a query: several status ids are joined by "|",
  // which is sent as %7C, the space in the subject becomes "+", and the current user is sent as
  // "me".
  const auto list = issues::ListIssues::build({
      .project_id = {{7}},
      .tracker_id = {{2}},
      .status_id = {{issues::IssueStatusFilter::Kind::TheseStatuses, {1, 2, 3}}},
      .subject = {{StringFieldFilter::Kind::ExactMatch, "Disk full"}},
      .author = {{issues::UserFilter::Kind::Me, {}}},
  });
  EXPECT_TRUE(redmine_at(server.base_url()).json_response_body_all_pages(list).empty());
  EXPECT_EQ(server.requests().at(0).target,
            "/issues.json?project_id=7&tracker_id=2&status_id=1%7C2%7C3&subject=Disk+full&"
            "author_id=me&offset=0&limit=100");
}

TEST(SingleAnswer, ReadsTheWrapperAndLogsItPretty) {
  FakeServer server;
  server.enqueue(
      "GET",
      "/trackers.json",
      Reply::json(
          200,
          R"({"trackers":[{"id":1,"name":"Bug","default_status":{"id":1,"name":"Neu"},"description":null,"enabled_standard_fields":[]}]})"));
  CaptureForTest capture("trace");
  const auto answer = redmine_at(server.base_url()).json_response_body(trackers::ListTrackers{});
  ASSERT_EQ(answer.trackers.size(), 1u);
  EXPECT_EQ(answer.trackers[0].name, "Bug");
  const auto events = capture.events();
  ASSERT_FALSE(events.empty());
  // The dump must be the last event of the call and equal the pretty form of the very answer that
  // was returned.
  EXPECT_EQ(events.back().message,
            "Parsed response body:\n" + platform::debug::to_pretty_string(answer));
  // Pins the layout over several lines, which the comparison above would not notice if the pretty
  // form itself changed.
  EXPECT_THAT(events.back().message, HasSubstr("\n    trackers: [\n"));
}

TEST(SingleAnswer, TheAccountKeyNeverShowsInTheParsedDump) {
  FakeServer server;
  server.enqueue(
      "GET",
      "/my/account.json",
      Reply::json(
          200,
          R"({"user":{"id":1,"login":"admin","admin":true,"firstname":"R","lastname":"A","created_on":"2024-01-31T08:15:00Z","last_login_on":null,"api_key":"0123abcd"}})"));
  CaptureForTest capture("trace");
  const auto answer = redmine_at(server.base_url()).json_response_body(my_account::GetMyAccount{});
  // Shows that the key was read and reaches the caller. Without this check the test would also
  // pass if the key had been lost in parsing.
  EXPECT_EQ(answer.user.api_key, "0123abcd");
  EXPECT_THAT(platform::debug::to_pretty_string(answer), Not(HasSubstr("0123abcd")));
  // Looks at all events captured at trace level, not just the dump of the parsed answer, so a key
  // logged anywhere else in the call fails the test too.
  for (const auto& event : capture.events()) {
    EXPECT_THAT(event.message, Not(HasSubstr("0123abcd")));
  }
}

TEST(SingleAnswer, Errors) {
  struct Case {
    const char* name;
    Reply reply;
    Error::Kind kind;
    std::string display;
  };
  // Unlike the paging errors, these messages end with a position. Column 21 is the brace that
  // closes the tracker without a name, column 17 is the stray "x", and column 25 is the closing
  // quote of the second "trackers".
  const Case cases[] = {
      {"empty",
       Reply::empty(200),
       Error::Kind::EmptyResponseBody,
       "empty response body with status: 200 OK"},
      {"missing key",
       Reply::json(200, R"({"trackers":[{"id":1}]})"),
       Error::Kind::JsonError,
       "error in json serialization/deserialization: missing field `name` at line 1 column 21"},
      {"trailing",
       Reply::json(200, R"({"trackers":[]} x)"),
       Error::Kind::JsonError,
       "error in json serialization/deserialization: trailing characters at line 1 column 17"},
      {"repeated wrapper key",
       Reply::json(200, R"({"trackers":[],"trackers":[]})"),
       Error::Kind::JsonError,
       "error in json serialization/deserialization: duplicate field `trackers` at line 1 column "
       "25"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeServer server;
    server.enqueue("GET", "/trackers.json", c.reply);
    auto error = ferry_test::caught<Error>(
        [&] { redmine_at(server.base_url()).json_response_body(trackers::ListTrackers{}); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), c.kind);
    EXPECT_EQ(error->display(), c.display);
  }
}

TEST(IgnoreBody, OnlyA2xxAnswerIsSuccess) {
  // Only the id and the notes are set. The id goes into the path, and the body holds just the
  // notes, so fields left unset are not sent at all.
  const auto note = issues::UpdateIssue::build({.id = 12, .notes = "hello"});
  {
    FakeServer server;
    server.enqueue("PUT", "/issues/12.json", Reply::empty(204));
    EXPECT_NO_THROW(redmine_at(server.base_url()).ignore_response_body(note));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].body, R"({"issue":{"notes":"hello"}})");
  }
  // A redirect is reported as an error with its own status, even though a Location header is
  // present.
  for (int status : {301, 302, 304}) {
    SCOPED_TRACE(status);
    FakeServer server;
    server.enqueue("PUT", "/issues/12.json", Reply::empty(status).header("Location", "/x"));
    auto error = ferry_test::caught<Error>(
        [&] { redmine_at(server.base_url()).ignore_response_body(note); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), Error::Kind::HttpErrorResponse);
    EXPECT_EQ(error->status(), status);
  }
}

TEST(IgnoreBody, ABodyThatCannotBeWrittenIsReportedBeforeSending) {
  FakeServer server;
  // The byte 0xff never occurs in UTF-8, so the text can't be written as JSON. The space after it
  // is needed: the "b" of "byte" is a hex digit and would otherwise become part of the escape.
  const auto note = issues::UpdateIssue::build({.id = 1, .notes = "bad \xff byte"});
  auto error =
      ferry_test::caught<Error>([&] { redmine_at(server.base_url()).ignore_response_body(note); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), Error::Kind::JsonError);
  // No request was recorded, so a body that fails to serialize leaves the issue on the server
  // untouched.
  EXPECT_TRUE(server.requests().empty());
}

} // namespace
} // namespace redmine_client::api
