/*
 * Runs the real binary against one fake server that plays both Redmine and the mailings API, with
 * the state file in a temporary folder. A typical test writes an old state, queues the API's
 * answer, runs the program and then compares the exit code, the output, the Redmine writes and the
 * state file. The later tests put obstacles in the way of reading or replacing that file, and
 * expect an error exit with the old file unchanged.
 */
#include "platform/fs/fs.hpp"
#include "platform/process/process.hpp"
#include "platform/time/time.hpp"
#include "tests/support/fake_redmine/fake_redmine.hpp"
#include "tests/support/fake_server/fake_server.hpp"
#include "tests/support/runner/runner.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <compare>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using ferry_test::FakeServer;
using ferry_test::RecordedRequest;
using ferry_test::Reply;
namespace fs = std::filesystem;

// The API's form of a mailing, with name in second place. The doubled braces are fmt's escape for
// a single one.
std::string mailing_json(std::uint64_t id, std::string_view name) {
  return fmt::format(R"({{"id":{},"name":"{}","type":"TOC","status":"NOT_SENT"}})", id, name);
}

// The state file's form of a mailing: its own keys first.
std::string stored_mailing(std::uint64_t id, std::string_view name) {
  // The same fields with name moved to the end, so a state that merely copied the API's text would
  // not match.
  return fmt::format(R"({{"id":{},"type":"TOC","status":"NOT_SENT","name":"{}"}})", id, name);
}

// One entry of a mailing's history: a two-element array of the time it was seen and the mailing as
// it was then.
std::string sighting(std::string_view at, std::uint64_t id, std::string_view name) {
  return fmt::format(R"(["{}",{}])", at, stored_mailing(id, name));
}

// The form shown inside the issue's pre blocks: two spaces of indent and the state file's key
// order.
std::string pretty_mailing(std::uint64_t id, std::string_view name) {
  return fmt::format("{{\n  \"id\": {},\n  \"type\": \"TOC\",\n  \"status\": \"NOT_SENT\",\n  "
                     "\"name\": \"{}\"\n}}",
                     id,
                     name);
}

// The fake Redmine (project "web" = 7, tracker "Bug" = 1, account 3, no issues) and the
// mailings API on one server.
class ContentSelectBinary : public ::testing::Test {
protected:
  // dir is declared before state_file, so the folder exists by the time the path is built from it.
  ContentSelectBinary() : state_file(dir.path() / "state.json") {}

  std::map<std::string, std::string> environment() const {
    auto env = redmine.env();
    // insert leaves existing keys alone, so these values are added beside the Redmine ones and
    // replace none of them.
    env.insert({{"CONTENT_SELECT_API_KEY", "select-key"},
                {"CONTENT_SELECT_API_URL", server.base_url()},
                // Two hours east of UTC all year, without a zone database.
                {"TZ", "XYZ-2"}});
    return env;
  }

  // The words in before end up ahead of everything else, where main options such as --dry-run
  // belong. state_file is read at the time of the call, so a test that points it elsewhere has to
  // do so first.
  std::vector<std::string> arguments(std::vector<std::string> before = {}) const {
    before.insert(before.end(),
                  {"--project",
                   "web",
                   "--tracker",
                   "Bug",
                   "--subject",
                   "Mailing stuck",
                   "--prefix",
                   "PRE",
                   "--suffix",
                   "SUF",
                   "content-select",
                   "--mailing-type",
                   "toc",
                   "--sent-status",
                   "NOT_SENT",
                   "--frontend-id",
                   "3",
                   "--limit",
                   "50",
                   "--state-file",
                   state_file.string(),
                   "--max-age",
                   "1d"});
    return before;
  }

  // The usual way to run the binary. Tests that change the environment or need a time limit build
  // their own RunOptions from environment() and arguments().
  ferry_test::RunResult run(std::vector<std::string> before = {}) const {
    ferry_test::RunOptions options;
    options.env = environment();
    return ferry_test::run_ferrycat(arguments(std::move(before)), options);
  }

  void answer(Reply reply) { server.enqueue("GET", "/api/mailings", std::move(reply)); }
  void write_state(const std::string& text) const {
    platform::fs::write_file_atomically(state_file, text);
  }
  std::string state() const { return platform::fs::read_file(state_file); }

  // The requests by which the program changed Redmine; reads are not among them.
  std::vector<RecordedRequest> posts() const { return redmine.writes(); }

  platform::fs::TempDir dir{"ferry-test-"};
  fs::path state_file;
  ferry_test::FakeRedmine redmine;
  // Refers to the server inside redmine, so it has to be declared after it.
  FakeServer& server = redmine.server();
};

TEST_F(ContentSelectBinary, FirstRunWritesTheStateAndFilesNothing) {
  answer(Reply::json(200, "[" + mailing_json(10, "b") + "," + mailing_json(9, "a") + "]"));
  // The program uses the real clock here, so the test can't know the exact time. It takes the time
  // before and after the run and expects the recorded one to lie between them.
  const auto before = platform::time::system_clock().now_utc();
  const auto result = run();
  const auto after = platform::time::system_clock().now_utc();
  ASSERT_EQ(result.exit_code(), 0) << result.summary();
  EXPECT_TRUE(posts().empty());

  // Redmine's requests land on the same server, so the mailings request is searched for by path.
  // Without this flag the loop would also pass if no such request had been made.
  bool asked = false;
  for (const auto& request : server.requests()) {
    if (request.path() == "/api/mailings") {
      asked = true;
      EXPECT_EQ(request.target, "/api/mailings?status=NOT_SENT&frontend_id=3&type=TOC&_limit=50");
      EXPECT_EQ(request.header("ApiKey"), "select-key");
    }
  }
  EXPECT_TRUE(asked);

  // Ids in numeric order; every sighting carries the one run instant.
  const std::string text = state();
  const auto parsed = nlohmann::json::parse(text);
  // The path leads to the first sighting of mailing 9 and then to its first element, the time.
  const std::string seen = parsed["mailings"]["9"][0][0];
  const auto seen_at = platform::time::parse_display(seen);
  EXPECT_TRUE(std::is_gteq(seen_at.compare_instant(before)) &&
              std::is_lteq(seen_at.compare_instant(after)))
      << seen;
  // The answer listed 10 before 9. Sorting the ids as text would also put "10" first, so only a
  // numeric order gives this result. The same time is expected for both mailings.
  EXPECT_EQ(text,
            R"({"mailings":{"9":[)" + sighting(seen, 9, "a") + R"(],"10":[)" +
                sighting(seen, 10, "b") + "]}}");
  // The time is stored in UTC although the binary runs with a local time two hours ahead.
  EXPECT_NE(seen.find(" +00:00:00"), std::string::npos);
}

TEST_F(ContentSelectBinary, ARunPastTheMaximumAgeCreatesTheIssueWithTheWholeHistory) {
  // The two times carry different offsets. 10:00 at +00:00 is 12:00 local time, while 10:00 at
  // +01:00 is 09:00 UTC and so 11:00 local time; the issue has to show both converted.
  write_state(R"({"mailings":{"7":[)" + sighting("2025-01-01 10:00:00.5 +00:00:00", 7, "first") +
              "," + sighting("2025-01-02 10:00:00.0 +01:00:00", 7, "second") + "]}}");
  answer(Reply::json(200, "[" + mailing_json(7, "now") + "]"));
  const auto result = run();
  ASSERT_EQ(result.exit_code(), 0) << result.summary();
  EXPECT_NE(result.out.find("Found mailing 7 first seen at 2025-01-01 12:00:00"), std::string::npos)
      << result.out;

  const auto created = posts();
  ASSERT_EQ(created.size(), 1u);
  const auto issue = nlohmann::json::parse(created[0].body)["issue"];
  EXPECT_EQ(issue["project_id"], 7);
  EXPECT_EQ(issue["tracker_id"], 1);
  EXPECT_EQ(issue["subject"], "Mailing stuck - 7");
  // Each block shows the mailing as it was at that sighting, so the names run from "first" and
  // "second" in the state to "now" in the answer. Fractions of a second are not shown.
  EXPECT_EQ(issue["description"].get<std::string>(),
            "PRE\r\n\r\n\r\n"
            "Found mailing 7 first seen at 2025-01-01 12:00:00\r\n\r\n"
            "that was seen at local time 2025-01-01 12:00:00\r\n\r\n<pre>\n" +
                pretty_mailing(7, "first") +
                "\n</pre>\r\n\r\n"
                "that was seen at local time 2025-01-02 11:00:00\r\n\r\n<pre>\n" +
                pretty_mailing(7, "second") +
                "\n</pre>\r\n\r\n"
                "and is still around now after more than 1d\r\n\r\n<pre>\n" +
                pretty_mailing(7, "now") + "\n</pre>\r\n\r\nSUF\r\n\r\n\r\n");

  const auto stored = nlohmann::json::parse(state())["mailings"]["7"];
  // The current sighting is added to the history even though the issue has been created.
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[2][1]["name"], "now");
}

TEST_F(ContentSelectBinary, ASightingExactlyAsOldAsTheMaximumAgeIsNotReported) {
  struct Case {
    std::string now;
    std::string recorded;
    std::size_t issues;
  };
  // 1741435200 is 2025-03-08 12:00:00 UTC, one day after the stored sighting.
  const std::vector<Case> cases = {
      {"1741435200.0", "2025-03-08 12:00:00.0 +00:00:00", 0},
      {"1741435200.000000001", "2025-03-08 12:00:00.000000001 +00:00:00", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.now);
    // The fake keeps the writes of earlier cases, so each case counts just those it added.
    const auto posted_before = posts().size();
    write_state(R"({"mailings":{"7":[)" + sighting("2025-03-07 12:00:00.0 +00:00:00", 7, "x") +
                "]}}");
    answer(Reply::json(200, "[" + mailing_json(7, "x") + "]"));
    ferry_test::RunOptions options;
    options.env = environment();
    // The preloaded library gives the binary the time in FERRY_TEST_FIXED_NOW, which makes a
    // difference of one nanosecond testable.
    options.env["LD_PRELOAD"] = FERRY_FIXED_CLOCK_PRELOAD;
    options.env["FERRY_TEST_FIXED_NOW"] = c.now;
    // A sanitizer build wants its runtime first; the preloaded clock comes before it.
    options.env["ASAN_OPTIONS"] = "verify_asan_link_order=0";
    const auto result = ferry_test::run_ferrycat(arguments(), options);
    ASSERT_EQ(result.exit_code(), 0) << result.summary();
    EXPECT_EQ(posts().size() - posted_before, c.issues);
    // The new sighting is stored whether or not an issue was due. Its fraction is written as ".0"
    // for a whole second and in full otherwise.
    EXPECT_EQ(state(),
              R"({"mailings":{"7":[)" + sighting("2025-03-07 12:00:00.0 +00:00:00", 7, "x") + "," +
                  sighting(c.recorded, 7, "x") + "]}}");
  }
}

TEST_F(ContentSelectBinary, AMailingNoLongerListedIsDropped) {
  // Mailing 5 is in the state but not in the answer below, so its history has to go, while 7 is in
  // both and stays.
  write_state(R"({"mailings":{"5":[)" + sighting("2020-01-01 00:00:00.0 +00:00:00", 5, "old") +
              R"(],"7":[)" + sighting("2020-01-01 00:00:00.0 +00:00:00", 7, "x") + "]}}");
  answer(Reply::json(200, "[" + mailing_json(7, "x") + "]"));
  const auto result = run({"--dry-run"});
  ASSERT_EQ(result.exit_code(), 0) << result.summary();
  // The state is rewritten in a dry run too; --dry-run holds back just the changes to Redmine.
  const auto mailings = nlohmann::json::parse(state())["mailings"];
  EXPECT_EQ(mailings.size(), 1u);
  EXPECT_TRUE(mailings.contains("7"));
  // Dry run: mailing 7 is due, but nothing is written to Redmine.
  EXPECT_TRUE(posts().empty());
}

TEST_F(ContentSelectBinary, NoContentRemovesTheStateFileAlsoInDryRun) {
  write_state(R"({"mailings":{}})");
  // A 204 has no body to parse; the program takes it to mean that no mailing is waiting.
  answer(Reply::empty(204));
  const auto result = run({"--dry-run"});
  ASSERT_EQ(result.exit_code(), 0) << result.summary();
  EXPECT_NE(result.out.find("INFO ferrycat: All mailings have been sent"), std::string::npos)
      << result.out;
  EXPECT_FALSE(fs::exists(state_file));
}

TEST_F(ContentSelectBinary, AFailedRequestEndsAtOnceAndLeavesTheStateByteIdentical) {
  // The line break at the end is not part of the form the program writes, so even a rewrite with
  // equal content would be noticed below.
  const std::string old =
      "{\"mailings\":{\"7\":[" + sighting("2020-01-01 00:00:00.0 +00:00:00", 7, "x") + "]}}\n";
  write_state(old);
  answer(Reply::text(500, "down"));
  const auto result = run();
  EXPECT_EQ(result.exit_code(), 1) << result.summary();
  // rfind with position 0 looks at the start alone, so this checks that the output begins with the
  // message.
  EXPECT_EQ(result.err.rfind("Request to content select API failed with: Response {\n", 0), 0u)
      << result.err;
  EXPECT_NE(result.err.find("    status: 500,\n"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.back(), '\n');
  // This failure is printed without the "Error: " in front that other failures have, and it must
  // not be logged as well.
  EXPECT_EQ(result.err.find("Error: "), std::string::npos);
  EXPECT_EQ(result.out.find("ERROR"), std::string::npos) << result.out;
  EXPECT_EQ(result.err.find("select-key"), std::string::npos);
  EXPECT_EQ(state(), old);
  EXPECT_TRUE(posts().empty());
}

TEST_F(ContentSelectBinary, AStateFileWithoutMailingsEndsTheRun) {
  // Valid JSON but without the required key. The message points to column 2, the closing brace,
  // where the object ended without it.
  write_state("{}");
  answer(Reply::json(200, "[]"));
  const auto result = run();
  EXPECT_EQ(result.exit_code(), 1) << result.summary();
  EXPECT_EQ(result.err,
            "Error: state file `" + state_file.string() +
                "`: Error(\"missing field `mailings`\", line: 1, column: 2)\n");
  // An unreadable state is left as it is and not replaced by a fresh one.
  EXPECT_EQ(state(), "{}");
}

TEST_F(ContentSelectBinary, AMissingApiKeyEndsTheRunBeforeTheRequest) {
  ferry_test::RunOptions options;
  options.env = environment();
  options.env.erase("CONTENT_SELECT_API_KEY");
  const auto result = ferry_test::run_ferrycat(arguments(), options);
  EXPECT_EQ(result.exit_code(), 1) << result.summary();
  EXPECT_EQ(result.err, "Error: ApiKeyNotPresent(\"CONTENT_SELECT_API_KEY\")\n");
  // Other requests may have been made before the key was missed, so just the mailings path is
  // ruled out.
  for (const auto& request : server.requests()) {
    EXPECT_NE(request.path(), "/api/mailings");
  }
}

// The run holds the folder lock while it reads the state: what is no regular file of at most
// the answers' limit must end the run at once, not wait for a writer or fill the memory.
TEST_F(ContentSelectBinary, AStateFileThatIsNoRegularFileEndsTheRunUntouched) {
  // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
  const fs::path fifo = dir.path() / "fifo.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path device = dir.path() / "zero.json";
  // Reading this device never reaches an end, so a read up to the end of the file would keep
  // growing. The link also shows that the target is what gets judged.
  fs::create_symlink("/dev/zero", device);
  const fs::path folder = dir.path() / "folder.json";
  fs::create_directory(folder);
  const fs::path huge = dir.path() / "huge.json";
  platform::fs::write_file_atomically(huge, "");
  // One byte over the limit of 2^30 = 1073741824. Resizing extends the file without writing the
  // data, so the test itself has no gigabyte to write.
  fs::resize_file(huge, (std::uintmax_t{1} << 30) + 1);

  struct Case {
    fs::path path;
    int code;
    std::string reason;
  };
  const Case cases[] = {
      {fifo, 22, "not a regular file"},
      {device, 22, "not a regular file"},
      {folder, 22, "not a regular file"},
      {huge, 27, "larger than 1073741824 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    // arguments() picks up the new path, so each round hands another kind of file to the binary.
    state_file = c.path;
    answer(Reply::json(200, "[" + mailing_json(7, "x") + "]"));
    ferry_test::RunOptions options;
    options.env = environment();
    // A run that blocks on one of these files ends here and fails on timed_out, instead of
    // stopping the whole test program.
    options.time_limit = std::chrono::seconds(20);
    const auto result = ferry_test::run_ferrycat(arguments(), options);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code(), 1) << result.summary();
    EXPECT_EQ(result.err,
              fmt::format("Error: FileError {{ operation: \"failed to read from file\", path: "
                          "\"{}\", code: {}, message: \"{}\" }}\n",
                          c.path.string(),
                          c.code,
                          c.reason));
    EXPECT_TRUE(posts().empty());
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_symlink(device));
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(fs::file_size(huge), (std::uintmax_t{1} << 30) + 1);
  // The folder still holds just the four entries made above, so no temporary file was left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 4);
}

// Runs the binary through `sh -c script`, where the script ends in `exec "$0" "$@"`.
platform::process::Output run_wrapped(const std::string& script,
                                      const std::vector<std::string>& args,
                                      const std::map<std::string, std::string>& env,
                                      const fs::path& working_directory) {
  // With sh -c the first word after the script becomes $0 and the others become $@, so the script
  // can start the binary with its arguments unchanged by the shell.
  std::vector<std::string> words = {"-c", script, ferry_test::ferrycat_path().string()};
  words.insert(words.end(), args.begin(), args.end());
  platform::process::Options options;
  options.environment.clear = true;
  options.environment.set = env;
  // The environment starts out empty, so PATH is handed on for the shell to find its commands.
  // emplace keeps a value that env already has.
  options.environment.set.emplace("PATH",
                                  std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
  options.environment.set.emplace("NO_COLOR", "1");
  options.working_directory = working_directory.string();
  options.timeout = std::chrono::seconds(60);
  return platform::process::run("/bin/sh", words, options);
}

// At 58 bytes or more for each of the 100 mailings the answer is over 5 KB, so the new state can't
// fit within the 512-byte limit of the tests below.
std::string many_mailings() {
  std::string out = "[";
  for (int id = 0; id < 100; ++id) {
    out += (id == 0 ? "" : ",") + mailing_json(static_cast<std::uint64_t>(id), "padding");
  }
  return out + "]";
}

// The disk fills while the new state is written (a 512-byte file size limit stands in for it).
TEST_F(ContentSelectBinary, AFullDiskKeepsTheOldState) {
  const std::string old =
      R"({"mailings":{"7":[)" + sighting("2020-01-01 00:00:00.0 +00:00:00", 7, "x") + "]}}";
  write_state(old);
  answer(Reply::json(200, many_mailings()));
  // An ignored signal stays ignored across exec, so the write that passes the limit fails with an
  // error and SIGXFSZ does not end the program.
  const auto result = run_wrapped(
      "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\"", arguments(), environment(), dir.path());
  EXPECT_EQ(result.status.code(), 1) << result.out << result.err;
  EXPECT_NE(result.err.find("File too large"), std::string::npos) << result.err;
  EXPECT_EQ(state(), old);
  // Only the old state file is left, so the partly written new one was removed.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// The same under a file-size limit that nobody told the program about: it must not die by
// SIGXFSZ but end with the error.
TEST_F(ContentSelectBinary, AFileSizeLimitEndsTheRunWithAnErrorNotASignal) {
  const std::string old =
      R"({"mailings":{"7":[)" + sighting("2020-01-01 00:00:00.0 +00:00:00", 7, "x") + "]}}";
  write_state(old);
  answer(Reply::json(200, many_mailings()));
  const auto result =
      run_wrapped("ulimit -f 1; exec \"$0\" \"$@\"", arguments(), environment(), dir.path());
  // An exit code of 1 means that the program ended by itself; death by a signal would not give
  // one.
  EXPECT_EQ(result.status.code(), 1) << result.out << result.err;
  EXPECT_NE(result.err.find("File too large"), std::string::npos) << result.err;
  EXPECT_EQ(state(), old);
}

// A read-only state file in a read-only folder. Root ignores both, so as root the run drops to
// the unprivileged user "nobody".
TEST_F(ContentSelectBinary, AReadOnlyFolderKeepsTheOldState) {
  // A folder of its own is locked, so that the temporary folder around it keeps its owner's write
  // permission.
  const fs::path folder = dir.path() / "locked";
  fs::create_directory(folder);
  state_file = folder / "state.json";
  const std::string old =
      R"({"mailings":{"7":[)" + sighting("2020-01-01 00:00:00.0 +00:00:00", 7, "x") + "]}}";
  write_state(old);
  // The permissions come after write_state, since the file could not be created in a folder that
  // is already locked.
  fs::permissions(state_file,
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(folder,
                  fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  // The other user has to pass through the temporary folder to reach the locked one.
  fs::permissions(
      dir.path(), fs::perms::others_exec | fs::perms::others_read, fs::perm_options::add);
  answer(Reply::json(200, "[" + mailing_json(7, "x") + "]"));

  std::string script = "exec \"$0\" \"$@\"";
  if (::geteuid() == 0) {
    script = "exec setpriv --reuid=65534 --regid=65534 --clear-groups \"$0\" \"$@\"";
    // The checkout may lie where that user cannot reach the binary.
    if (run_wrapped(script, {"--version"}, {}, "/").status.code() != 0) {
      // Write permission has to come back before the test ends, or an owner other than root could
      // not delete the folder's content.
      fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
      GTEST_SKIP() << "the user nobody cannot run " << ferry_test::ferrycat_path();
    }
  }
  // The root folder serves as working directory because the unprivileged user can enter it too.
  const auto result = run_wrapped(script, arguments(), environment(), "/");
  // Restored ahead of the checks, so that cleaning up does not depend on their outcome.
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
  EXPECT_EQ(result.status.code(), 1) << result.out << result.err;
  EXPECT_NE(result.err.find("Permission denied"), std::string::npos) << result.err;
  EXPECT_EQ(state(), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

} // namespace
