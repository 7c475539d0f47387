/*
 * Drives whole runs of the content select check against a fake HTTP server, a fixed clock and a
 * state file in a temporary folder. A test sets up the old state, queues one answer for each run
 * that gets as far as its request, and runs. It then compares the reports, the exact text of the
 * state file, the request sent, the log or the error thrown. The fixture shares the options,
 * server and folder between these steps, and a fresh fixture for each test keeps runs apart. Many
 * tests check that a run which fails leaves the old state as it was.
 */
#include "platform/fs/fs.hpp"
#include "platform/http/error.hpp"
#include "platform/json/error.hpp"
#include "platform/log/log.hpp"
#include "src/content_select/content_select.hpp"
#include "src/content_select/subcommand.hpp"
#include "tests/support/expect_error/expect_error.hpp"
#include "tests/support/fake_server/fake_server.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace cs = ferrycat::content_select;
using ferry_test::FakeServer;
using ferry_test::Reply;
using platform::time::DateTime;
using platform::time::FixedClock;
using platform::time::parse_display;
using platform::time::UtcOffset;

// Expected states are compared as text, so times are spelled exactly as the state writer prints
// them, with the fraction and the offset down to seconds.
constexpr std::string_view k_now = "2025-03-08 12:00:00.0 +00:00:00";
// Exactly 86400 seconds before `k_now`, which is the fixture's maximum age to the second.
constexpr std::string_view k_day_ago = "2025-03-07 12:00:00.0 +00:00:00";

// The keys stand in the order the state writer uses, own keys first and the extra `name` last, so
// one helper serves both as API answer and as expected state text. Doubled braces are fmt's escape
// for single ones. `name` goes in unescaped and must hold no quotes or backslashes.
std::string mailing_json(std::uint64_t id, std::string_view name) {
  return fmt::format(R"({{"id":{},"type":"TOC","status":"NOT_SENT","name":"{}"}})", id, name);
}

// One element of a state file's list, in the compact form without spaces that the writer produces.
std::string sighting_json(std::string_view at, std::uint64_t id, std::string_view name) {
  return fmt::format(R"(["{}",{}])", at, mailing_json(id, name));
}

// GoogleTest builds a new object for each test, so options changed by one test, queued replies and
// files do not reach the next.
class ContentSelectRun : public ::testing::Test {
protected:
  // The members are already built when this body runs, so `dir` can supply the path. The state
  // file itself is not created: a test that calls no `write_state` starts as a first run.
  ContentSelectRun() {
    options.mailing_type = cs::MailingType::Toc;
    options.sent_status = cs::SentStatus::NotSent;
    options.frontend_id = 12;
    options.limit = 100;
    options.state_file = dir.path() / "state.json";
    // Seconds first, so this is one day, which the report text prints as `1d`.
    options.max_age = {86400, 0};
    redmine.issue_subject = "Stuck mailing";
    redmine.prefix = "P";
    redmine.suffix = "S";
  }

  // Built at each call because the server's address is known only at run time. The key's text is
  // distinctive enough for tests to search messages and logs for it.
  platform::env::Environment environment() const {
    return {{"CONTENT_SELECT_API_KEY", "secret key"},
            {"CONTENT_SELECT_API_URL", server.base_url()}};
  }

  // The clock's local offset is one hour east of UTC. Reports therefore show 13:00 for a sighting
  // at 12:00 UTC, while the state file keeps `+00:00:00`. Exceptions pass through to the caller.
  cs::Outcome run(std::string_view now = k_now) {
    const FixedClock clock(parse_display(now), UtcOffset::from_hms(false, 1, 0, 0));
    return cs::run_content_select(options, redmine, clock, environment());
  }

  // For tests that expect the request to succeed. A failed request is recorded as a test failure
  // before the empty list is returned, so a test expecting no reports cannot pass by mistake.
  std::vector<cs::Report> reports(std::string_view now = k_now) {
    auto outcome = run(now);
    if (auto* failed = std::get_if<cs::FailedRequest>(&outcome)) {
      ADD_FAILURE() << failed->message;
      return {};
    }
    return std::get<std::vector<cs::Report>>(std::move(outcome));
  }

  // Queues a single reply; a test with several runs needs one for each of them.
  void answer(int status, std::string body) {
    server.enqueue("GET", "/api/mailings", Reply::json(status, std::move(body)));
  }
  void write_state(const std::string& text) const {
    platform::fs::write_file_atomically(options.state_file, text);
  }
  // The raw text, so that a comparison also notices changes in whitespace or key order.
  std::string state() const { return platform::fs::read_file(options.state_file); }

  platform::fs::TempDir dir{"ferry-test-"};
  FakeServer server;
  ferrycat::options::ContentSelectOptions options;
  ferrycat::options::RedmineOptions redmine;
};

// The API lists 10 before 9, but the state must come out in numeric order; sorting the ids as text
// would put "10" first. A mailing seen for the first time has no earlier sighting to be overdue
// by, hence no report.
TEST_F(ContentSelectRun, FirstRunRecordsEveryMailingAndReportsNothing) {
  answer(200, "[" + mailing_json(10, "b") + "," + mailing_json(9, "a") + "]");
  EXPECT_TRUE(reports().empty());
  EXPECT_EQ(state(),
            R"({"mailings":{"9":[)" + sighting_json(k_now, 9, "a") + R"(],"10":[)" +
                sighting_json(k_now, 10, "b") + "]}}");

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/api/mailings?status=NOT_SENT&frontend_id=12&type=TOC&_limit=100");
  EXPECT_EQ(requests[0].header("ApiKey"), "secret key");
  EXPECT_EQ(requests[0].body, "");
}

// A second run on the same state waits for the first one's whole run, issue loop included, so
// the run keeps the state folder's lock in its guard; killed runs' temporaries go.
TEST_F(ContentSelectRun, TheRunKeepsTheStateLockUntilItsGuardEndsAndClearsDeadTemporaries) {
  write_state(R"({"mailings":{}})");
  // Named like a temporary file of an interrupted write of `state.json`; the run has to clear it
  // away.
  platform::fs::write_file_atomically(dir.path() / ".state.json.tmp-5dead", "half a state");
  answer(200, "[" + mailing_json(9, "a") + "]");
  const FixedClock clock(parse_display(k_now), UtcOffset::from_hms(false, 1, 0, 0));
  const ferrycat::RunContext context{environment(), clock};
  const ferrycat::ResolvedTarget target;
  // The call needs a handle, but mailing 9 has no earlier sighting, so there is nothing to report
  // to Redmine.
  const redmine_client::api::Redmine handle(
      platform::http::Client(), platform::url::Url::parse("http://127.0.0.1:9/"), "key");
  std::vector<ferrycat::PotentialIssue> issues;
  // The guard must be kept in a variable: it owns the lock, and discarding the result would
  // release it at once.
  ferrycat::RunGuard guard =
      cs::Subcommand{options}.run({context, redmine, false, target, handle}, issues);
  using std::chrono::milliseconds;
  // With a wait of zero, acquiring fails at once instead of blocking the test on a lock held by
  // its own process.
  EXPECT_THROW(platform::fs::FolderLock::acquire(options.state_file, milliseconds(0)),
               platform::fs::Error);
  guard.reset();
  // The lock acquired here is a temporary and is released at the end of the statement.
  EXPECT_NO_THROW(platform::fs::FolderLock::acquire(options.state_file, milliseconds(0)));
  // The one entry left is the state file: the dead temporary is gone, and the lock leaves no file
  // in this folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
  EXPECT_EQ(state(), R"({"mailings":{"9":[)" + sighting_json(k_now, 9, "a") + "]}}");
}

// Covers the four fates of a mailing in one run. Id 5 is no longer listed and is dropped, however
// old. Id 7 is due, id 8 was first seen an hour ago and is kept without a report, and id 11 is
// new. For id 7 the first sighting decides: it is two days old, while the second is exactly one
// day old and would not be due by itself.
TEST_F(ContentSelectRun, LaterRunReportsDueMailingsKeepsListedOnesAndDropsTheRest) {
  write_state(R"({"mailings":{)"
              R"("5":[)" +
              sighting_json("2020-01-01 00:00:00.0 +00:00:00", 5, "gone") +
              "],"
              R"("7":[)" +
              sighting_json("2025-03-06 12:00:00.0 +00:00:00", 7, "first") + "," +
              sighting_json(k_day_ago, 7, "second") +
              "],"
              R"("8":[)" +
              sighting_json("2025-03-08 11:00:00.0 +00:00:00", 8, "recent") + "]}}");
  // Id 7 twice: the later one is the current mailing.
  answer(200,
         "[" + mailing_json(7, "stale") + "," + mailing_json(8, "recent") + "," +
             mailing_json(11, "new") + "," + mailing_json(7, "now") + "]");
  // Mode 0640. The rewrite goes through a temporary file that takes the old one's place, so the
  // permissions survive only if they are carried over.
  const auto mode = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                    std::filesystem::perms::group_read;
  std::filesystem::permissions(options.state_file, mode);
  platform::log::CaptureForTest log("info");

  const auto found = reports();
  EXPECT_EQ(std::filesystem::status(options.state_file).permissions(), mode);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].mailing_id, 7u);
  EXPECT_EQ(found[0].subject, "Stuck mailing - 7");
  const std::string& text = found[0].text;
  // `rfind` with position 0 can match only at the start, so this is a prefix test. The text around
  // the JSON blocks uses CRLF, the JSON inside them plain line feeds.
  EXPECT_EQ(text.rfind("P\r\n\r\n\r\nFound mailing 7 first seen at 2025-03-06 13:00:00\r\n\r\n", 0),
            0u)
      << text;
  // The report contrasts the latest stored sighting ("second", 12:00 UTC shown as 13:00 local)
  // with the mailing as listed now, although the age was measured from the first sighting.
  EXPECT_NE(text.find("that was seen at local time 2025-03-07 13:00:00\r\n\r\n<pre>\n{\n  "
                      "\"id\": 7,\n  \"type\": \"TOC\",\n  \"status\": \"NOT_SENT\",\n  "
                      "\"name\": \"second\"\n}\n</pre>\r\n\r\n"
                      "and is still around now after more than 1d\r\n\r\n<pre>\n{\n  \"id\": 7,\n"
                      "  \"type\": \"TOC\",\n  \"status\": \"NOT_SENT\",\n  \"name\": \"now\"\n}\n"
                      "</pre>\r\n\r\nS\r\n\r\n\r\n"),
            std::string::npos)
      << text;
  // The earlier of two entries with the same id must be gone from the report as well as from the
  // state.
  EXPECT_EQ(text.find("stale"), std::string::npos);
  EXPECT_EQ(
      log.lines(),
      std::vector<std::string>{"INFO ferrycat: Found mailing 7 first seen at 2025-03-06 13:00:00"});

  // The current sighting is appended after the old ones, for the reported mailing too: id 7 grows
  // from two sightings to three, id 8 from one to two, and id 11 starts with one.
  EXPECT_EQ(state(),
            R"({"mailings":{"7":[)" + sighting_json("2025-03-06 12:00:00.0 +00:00:00", 7, "first") +
                "," + sighting_json(k_day_ago, 7, "second") + "," + sighting_json(k_now, 7, "now") +
                R"(],"8":[)" + sighting_json("2025-03-08 11:00:00.0 +00:00:00", 8, "recent") + "," +
                sighting_json(k_now, 8, "recent") + R"(],"11":[)" +
                sighting_json(k_now, 11, "new") + "]}}");
}

// The age must be strictly greater than the maximum. At 12:00:00 the sighting is 86400 s old and
// not due; one nanosecond later it is.
TEST_F(ContentSelectRun, ASightingExactlyAsOldAsTheMaximumAgeIsNotDue) {
  for (const auto& [now, due] : std::vector<std::pair<std::string, bool>>{
           {"2025-03-08 12:00:00.0 +00:00:00", false},
           {"2025-03-08 12:00:00.000000001 +00:00:00", true}}) {
    SCOPED_TRACE(now);
    // Written again in each pass because the run before has added its own sighting to the file.
    write_state(R"({"mailings":{"7":[)" + sighting_json(k_day_ago, 7, "x") + "]}}");
    answer(200, "[" + mailing_json(7, "x") + "]");
    EXPECT_EQ(reports(now).size(), due ? 1u : 0u);
  }
}

// The stored sighting is years old, yet a mailing must still be listed to be reported. An empty
// list with status 200 keeps the file with an empty map, unlike a 204, which removes it.
TEST_F(ContentSelectRun, AnEmptyListingForgetsEveryMailing) {
  write_state(R"({"mailings":{"7":[)" + sighting_json("2020-01-01 00:00:00.0 +00:00:00", 7, "x") +
              "]}}");
  answer(200, "[]");
  EXPECT_TRUE(reports().empty());
  EXPECT_EQ(state(), R"({"mailings":{}})");
}

// Both runs succeed and log the same line, whether or not there was a file to remove.
TEST_F(ContentSelectRun, NoContentRemovesTheStateFile) {
  write_state(R"({"mailings":{}})");
  server.enqueue("GET", "/api/mailings", Reply::empty(204));
  server.enqueue("GET", "/api/mailings", Reply::empty(204));
  platform::log::CaptureForTest log("info");
  EXPECT_TRUE(reports().empty());
  EXPECT_FALSE(std::filesystem::exists(options.state_file));
  // Without a state file there is nothing to remove.
  EXPECT_TRUE(reports().empty());
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"INFO ferrycat: All mailings have been sent",
                                      "INFO ferrycat: All mailings have been sent"}));
}

// Runs may reach one state through links in several folders; a 204 through any of them must
// leave none of them with the sightings from before it.
TEST_F(ContentSelectRun, NoContentThroughALinkRemovesTheStateEveryLinkLeadsTo) {
  namespace stdfs = std::filesystem;
  for (const char* folder : {"real", "one", "two"}) {
    stdfs::create_directory(dir.path() / folder);
  }
  const auto real = dir.path() / "real" / "state.json";
  const auto one = dir.path() / "one" / "state.json";
  const auto two = dir.path() / "two" / "state.json";
  // A relative target is resolved from the link's own folder, `one`, not from the working
  // directory. The second link is absolute, so both kinds are covered.
  stdfs::create_symlink("../real/state.json", one);
  stdfs::create_symlink(real, two);
  // A sighting from 2020: if it outlived the 204, the run through the other link would report it
  // at once.
  platform::fs::write_file_atomically(
      real,
      R"({"mailings":{"7":[)" + sighting_json("2020-01-01 00:00:00.0 +00:00:00", 7, "x") + "]}}");

  options.state_file = one;
  server.enqueue("GET", "/api/mailings", Reply::empty(204));
  EXPECT_TRUE(reports().empty());
  // The removal acts on the file at the end of the link. Both links stay behind, now leading
  // nowhere.
  EXPECT_FALSE(stdfs::exists(real));
  EXPECT_TRUE(stdfs::is_symlink(one));
  EXPECT_TRUE(stdfs::is_symlink(two));

  // The next run through the other link starts afresh: nothing is due.
  options.state_file = two;
  // Writing through the dangling link creates the real file again, with the new sighting alone.
  answer(200, "[" + mailing_json(7, "x") + "]");
  EXPECT_TRUE(reports().empty());
  EXPECT_EQ(platform::fs::read_file(real),
            R"({"mailings":{"7":[)" + sighting_json(k_now, 7, "x") + "]}}");
  EXPECT_TRUE(stdfs::is_symlink(two));
}

// A link set up before the first run: the state goes where it leads, the link stays a link; a
// target in a folder that does not exist ends the run with the file error.
TEST_F(ContentSelectRun, AFirstRunThroughALinkCreatesItsTarget) {
  namespace stdfs = std::filesystem;
  stdfs::create_directory(dir.path() / "volume");
  const auto target = dir.path() / "volume" / "state.json";
  options.state_file = dir.path() / "link.json";
  // Relative to the folder that holds the link, which is the temporary folder itself.
  stdfs::create_symlink("volume/state.json", options.state_file);
  answer(200, "[" + mailing_json(9, "a") + "]");
  EXPECT_TRUE(reports().empty());
  EXPECT_TRUE(stdfs::is_symlink(options.state_file));
  EXPECT_EQ(platform::fs::read_file(target),
            R"({"mailings":{"9":[)" + sighting_json(k_now, 9, "a") + "]}}");

  // Writing cannot create the missing folder, so the run throws. The error names the path from the
  // options, not the link's target; code 2 is ENOENT.
  options.state_file = dir.path() / "nowhere.json";
  stdfs::create_symlink("missing/state.json", options.state_file);
  answer(200, "[" + mailing_json(9, "a") + "]");
  EXPECT_EQ(ferry_test::debug_of<platform::fs::Error>([&] { run(); }),
            R"(FileError { operation: "failed to create a temporary file to write", path: ")" +
                options.state_file.string() +
                R"(", code: 2, message: "No such file or directory" })");
  EXPECT_TRUE(stdfs::is_symlink(options.state_file));
  EXPECT_EQ(stdfs::directory_iterator(dir.path() / "volume")->path(), target);
}

TEST_F(ContentSelectRun, StatusOutsideSuccessEndsAtOnceAndLeavesTheStateAlone) {
  // The trailing space makes a rewrite visible: the writer's compact JSON would not have it, even
  // if the sightings stayed the same.
  const std::string old = R"({"mailings":{"7":[)" + sighting_json(k_day_ago, 7, "x") + "]}} ";
  write_state(old);
  // The 301 belongs here because a redirect is reported as a failure like any other status outside
  // 2xx, not followed.
  for (const int status : {500, 404, 301}) {
    SCOPED_TRACE(status);
    server.enqueue("GET", "/api/mailings", Reply::text(status, "broken"));
    // Captures from the lowest level up, so that the search for the key below also covers debug
    // and trace events.
    platform::log::CaptureForTest log("trace");
    auto outcome = run();
    // An unwanted status is returned as a value, not thrown, which leaves it to the caller how to
    // show the message.
    ASSERT_TRUE(std::holds_alternative<cs::FailedRequest>(outcome));
    const std::string& message = std::get<cs::FailedRequest>(outcome).message;
    EXPECT_EQ(
        message.rfind(
            "Request to content select API failed with: Response {\n    url: \"" +
                server.url("/api/mailings?status=NOT_SENT&frontend_id=12&type=TOC&_limit=100") +
                "\",\n    status: " + std::to_string(status) + ",\n",
            0),
        0u)
        << message;
    EXPECT_EQ(message.back(), '\n');
    EXPECT_EQ(message.find("secret key"), std::string::npos);
    EXPECT_EQ(state(), old);
    // The run itself logs nothing at error level; the message travels in the outcome.
    for (const auto& event : log.events()) {
      EXPECT_NE(event.level, platform::log::Level::Error) << event.message;
      EXPECT_EQ(event.message.find("secret key"), std::string::npos);
    }
  }
}

// Each block makes the run fail at a different step, after the answer has arrived, and checks that
// the file still holds the text it had. The maximum age is put back in between so that one block's
// setting does not cause the next one's error.
TEST_F(ContentSelectRun, FailuresBeforeTheRewriteLeaveTheStateFileAsItWas) {
  const std::string old = R"({"mailings":{"7":[)" + sighting_json(k_day_ago, 7, "x") + "]}}";
  write_state(old);

  answer(200, R"({"id":7})");
  EXPECT_EQ(ferry_test::debug_of<cs::Error>([&] { run(); }),
            R"(Decode(Error("invalid type: map, expected a sequence", line: 1, column: 1)))");
  EXPECT_EQ(state(), old);

  // 2^63 seconds is one more than a signed 64-bit integer holds. The run rejects it even though
  // the empty list has no mailing to compare.
  options.max_age = {std::uint64_t{1} << 63, 0};
  answer(200, "[]");
  EXPECT_EQ(ferry_test::debug_of<cs::Error>([&] { run(); }),
            R"(MaxAgeOutOfRange("9223372036854775808 seconds"))");
  EXPECT_EQ(state(), old);
  options.max_age = {86400, 0};

  // A sighting at the end of the supported years cannot be shown an hour east of UTC.
  const std::string at_the_end =
      R"({"mailings":{"7":[)" + sighting_json("9999-12-31 23:00:00.0 +00:00:00", 7, "x") + "]}}";
  write_state(at_the_end);
  answer(200, "[" + mailing_json(7, "x") + "]");
  options.max_age = {1, 0};
  // The sighting is 1800 s old against a maximum of 1 s, so it is due and its local time has to be
  // printed. 23:00 UTC plus one hour falls in the year 10000, which is out of range, and the error
  // comes before the state is rewritten.
  const FixedClock far(parse_display("9999-12-31 23:30:00.0 +00:00:00"),
                       UtcOffset::from_hms(false, 1, 0, 0));
  EXPECT_EQ(ferry_test::debug_of<platform::time::TimeError>(
                [&] { cs::run_content_select(options, redmine, far, environment()); }),
            R"(Range("local datetime out of valid range"))");
  EXPECT_EQ(state(), at_the_end);
  options.max_age = {86400, 0};

  // A state that does not parse names its file before the reader's error.
  const std::string named = "state file `" + options.state_file.string() + "`: ";
  write_state("{}");
  answer(200, "[]");
  // The debug and display forms differ in how they show the position, but both begin with the
  // file's name; the JSON error stays reachable as the cause.
  if (const auto e = ferry_test::caught<cs::StateFileError>([&] { run(); })) {
    EXPECT_EQ(e->debug(), named + R"(Error("missing field `mailings`", line: 1, column: 2))");
    EXPECT_EQ(e->display(), named + "missing field `mailings` at line 1 column 2");
    ASSERT_NE(dynamic_cast<const platform::json::Error*>(e->cause()), nullptr);
  }
  EXPECT_EQ(state(), "{}");

  // An empty file is a parse error, not the same as a missing file, which counts as a first run.
  write_state("");
  answer(200, "[]");
  const std::string empty = ferry_test::debug_of<cs::StateFileError>([&] { run(); });
  EXPECT_TRUE(empty.starts_with(named + "Error(\"EOF while parsing a value")) << empty;
  EXPECT_EQ(state(), "");
}

// A directory in the file's place exists but cannot be read. That must end the run with an error
// and not be taken for a first run without state.
TEST_F(ContentSelectRun, AStateFileThatCannotBeReadEndsTheRun) {
  std::filesystem::create_directory(options.state_file);
  answer(200, "[]");
  EXPECT_NE(ferry_test::debug_of<platform::fs::Error>([&] { run(); }).find("state.json"),
            std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(options.state_file));
}

// The order of the checks shows in the cases: those about the URL need a valid key first. The byte
// `\xff` cannot occur in UTF-8. An API URL set to the empty text is an error and does not fall
// back to the default address, as an unset one does.
TEST_F(ContentSelectRun, TheApiKeyAndBaseAreCheckedBeforeAnyRequest) {
  struct Case {
    platform::env::Environment environment;
    std::string debug;
  };
  const std::vector<Case> cases = {
      {{}, R"(ApiKeyNotPresent("CONTENT_SELECT_API_KEY"))"},
      {{{"CONTENT_SELECT_API_KEY", "\xff"}}, R"(ApiKeyNotUnicode("CONTENT_SELECT_API_KEY"))"},
      {{{"CONTENT_SELECT_API_KEY", "k"}, {"CONTENT_SELECT_API_URL", "ftp://127.0.0.1/"}},
       R"(InvalidApiUrl("the scheme must be http or https"))"},
      {{{"CONTENT_SELECT_API_KEY", "k"}, {"CONTENT_SELECT_API_URL", "http://u:p@127.0.0.1/"}},
       R"(InvalidApiUrl("user name and password are not allowed"))"},
      {{{"CONTENT_SELECT_API_KEY", "k"}, {"CONTENT_SELECT_API_URL", ""}},
       R"(InvalidApiUrl(RelativeUrlWithoutBase))"},
  };
  const FixedClock clock(parse_display(k_now), UtcOffset{});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.debug);
    EXPECT_EQ(ferry_test::debug_of<cs::Error>(
                  [&] { cs::run_content_select(options, redmine, clock, c.environment); }),
              c.debug);
  }
  // No case gets as far as asking the server or creating a state file.
  EXPECT_TRUE(server.requests().empty());
  EXPECT_FALSE(std::filesystem::exists(options.state_file));
}

// Of the base only the scheme, host and port survive; its path, query and fragment are replaced. A
// frontend id of 0 is still sent, and the limit is the largest 64-bit value, which must be printed
// without loss.
TEST(MailingsUrl, KeepsTheFixedPathAndQueryOnAnyBase) {
  ferrycat::options::ContentSelectOptions options;
  options.mailing_type = cs::MailingType::Activation;
  options.sent_status = cs::SentStatus::ToAuthorizeSent;
  options.frontend_id = 0;
  options.limit = 18446744073709551615u;
  EXPECT_EQ(cs::mailings_url(options, {}).href(),
            "https://api.content-select.com/api/mailings?status=TO_AUTHORIZE_SENT&frontend_id=0&"
            "type=ACTIVATION&_limit=18446744073709551615");
  EXPECT_EQ(
      cs::mailings_url(options, {{"CONTENT_SELECT_API_URL", "http://h:8080/x/y?q=1#f"}}).href(),
      "http://h:8080/api/mailings?status=TO_AUTHORIZE_SENT&frontend_id=0&type=ACTIVATION&"
      "_limit=18446744073709551615");
}

TEST_F(ContentSelectRun, TransportFailureEndsTheRunWithTheClientError) {
  options.state_file = dir.path() / "never.json";
  const FixedClock clock(parse_display(k_now), UtcOffset{});
  // A port nobody listens on: bind one, then close it.
  std::string url;
  {
    // The server's destructor at the end of this block frees the port, while `url` keeps the
    // address.
    FakeServer gone;
    url = gone.base_url();
  }
  // No HTTP answer exists in this case, so the client's exception comes through instead of a
  // `FailedRequest`.
  EXPECT_NE(ferry_test::debug_of<platform::http::Error>([&] {
              cs::run_content_select(
                  options,
                  redmine,
                  clock,
                  {{"CONTENT_SELECT_API_KEY", "k"}, {"CONTENT_SELECT_API_URL", url}});
            }).find("Connect"),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(options.state_file));
}

// A full disk while the new state is written: the old state stays whole and no temporary file
// is left beside it.
TEST_F(ContentSelectRun, AFailedRewriteKeepsTheOldState) {
  const std::string old = R"({"mailings":{"7":[)" + sighting_json(k_day_ago, 7, "x") + "]}}";
  write_state(old);
  std::string many = "[";
  // Each entry takes at least 58 bytes, so 200 of them need over 11600 bytes in the new state,
  // well beyond the 4096 allowed below.
  for (int id = 0; id < 200; ++id) {
    many += (id == 0 ? "" : ",") + mailing_json(static_cast<std::uint64_t>(id), "padding");
  }
  answer(200, many + "]");

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Must come before the limit is lowered: by default SIGXFSZ ends the process. Once it is
  // ignored, the write fails with EFBIG, which the run can report.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Lowers the soft limit alone; with the hard limit unchanged, the process may raise it again
  // afterwards.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The error is stored first and checked later, because the limit holds for the whole process and
  // should be lifted before anything else is written.
  const std::string error = ferry_test::debug_of<platform::fs::Error>([&] { run(); });
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_NE(error.find("File too large"), std::string::npos) << error;
  EXPECT_EQ(state(), old);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

} // namespace
