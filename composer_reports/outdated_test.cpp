/*
 * Tests the composer run from command words to parsed report, and the report reader on its own.
 * The `ComposerOutdated` tests mostly put a fake `composer` script in front of the real one, call
 * `outdated` with the fake's options, and then look at the recorded arguments, the verdict, the
 * log lines or the thrown error. The `ComposerReport` tests start no process and hand text
 * straight to `read_report`. Error texts are compared whole, including columns, so changing a
 * sample's spacing changes the expected numbers.
 */
#include "composer_reports/outdated.hpp"
#include "platform/fs/fs.hpp"
#include "platform/log/log.hpp"
#include "tests/support/expect_error/expect_error.hpp"
#include "tests/support/fake_tool/fake_tool.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace composer_reports {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

const std::string k_testdata = FERRY_TESTDATA;

// A `composer` first on the PATH of the child that runs `body`.
struct FakeComposer : ferry_test::FakeTool {
  explicit FakeComposer(const std::string& body) : FakeTool("composer", body) {}
};

// Script body that prints a fixture and ends with the given code. The path stands in single quotes
// for the shell, so spaces in it are fine but a single quote would break the script.
std::string serve(const std::string& fixture, int exit_code) {
  return "cat '" + k_testdata + "/" + fixture + "'\nexit " + std::to_string(exit_code);
}

TEST(ComposerOutdated, PassesTheFixedArgumentsThenEachIgnoredPackage) {
  // The report content does not matter here; it only has to be readable, or `outdated` would throw
  // before the arguments are checked.
  FakeComposer fake(serve("empty.json", 0));
  outdated({{"acme/a", "vendor/b c"}}, fake.options());
  EXPECT_THAT(fake.recorded_args(),
              ElementsAre("outdated",
                          "-f",
                          "json",
                          "--no-plugins",
                          "--strict",
                          "--locked",
                          "-m",
                          "--ignore",
                          "acme/a",
                          "--ignore",
                          "vendor/b c"));
  // The second run uses the same fake, and the exact match below shows that the record holds the
  // latest run only, not both.
  outdated({}, fake.options());
  EXPECT_THAT(fake.recorded_args(),
              ElementsAre("outdated", "-f", "json", "--no-plugins", "--strict", "--locked", "-m"));
}

TEST(ComposerOutdated, ReadsARealisticReportInOrder) {
  FakeComposer fake(serve("outdated.json", 0));
  // Has to exist before the run, so that the empty check below covers what the run logs.
  platform::log::CaptureForTest log;
  const auto [indication, report] = outdated({}, fake.options());
  // The fixture lists packages with updates, yet the verdict is `UpToDate`: it comes from the exit
  // code 0 alone and is not worked out from the packages.
  EXPECT_EQ(indication, IndicatedUpdateRequirement::UpToDate);
  EXPECT_TRUE(log.lines().empty());
  ASSERT_EQ(report.locked.size(), 4u);

  const auto& guzzle = report.locked[0];
  EXPECT_EQ(guzzle.name, "guzzlehttp/guzzle");
  EXPECT_EQ(guzzle.version, "7.5.0");
  EXPECT_EQ(guzzle.latest, "7.8.1");
  EXPECT_EQ(guzzle.latest_status, UpdateRequirement::SemverSafeUpdate);
  EXPECT_EQ(guzzle.description, "Guzzle is a PHP HTTP client library");
  EXPECT_EQ(guzzle.warning, std::nullopt);

  // Composer writes a null description for a package that has none.
  const auto& mailer = report.locked[1];
  EXPECT_EQ(mailer.description, std::nullopt);
  EXPECT_EQ(mailer.latest_status, UpdateRequirement::UpdatePossible);
  EXPECT_THAT(mailer.warning, ::testing::Optional(HasSubstr("is abandoned")));

  EXPECT_EQ(report.locked[2].latest_status, UpdateRequirement::UpToDate);
  EXPECT_EQ(report.locked[2].warning, std::nullopt);
  EXPECT_EQ(report.locked[3].latest_status, UpdateRequirement::UpdatePossible);
  // An empty warning is kept as a value and stays distinct from the missing one of the package
  // before it.
  EXPECT_EQ(report.locked[3].warning, "");
}

TEST(ComposerOutdated, FailedExitRequiresAnUpdateAndStillReadsTheReport) {
  struct Case {
    std::string body;
    std::string status;
    bool stderr_line;
  };
  // The last body kills its own shell (`$$`) after `cat` has finished, so the report is complete
  // but there is a signal in place of an exit code.
  const Case cases[] = {
      {serve("outdated.json", 1), "exit status: 1", false},
      {"echo 'Deprecation notice' >&2\n" + serve("empty.json", 2), "exit status: 2", true},
      {"cat '" + k_testdata + "/empty.json'; kill -9 $$", "signal: 9 (SIGKILL)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    FakeComposer fake(c.body);
    // The debug filter is needed to see the line with standard output, which is logged below
    // warning level.
    platform::log::CaptureForTest log("debug");
    const auto [indication, report] = outdated({}, fake.options());
    EXPECT_EQ(indication, IndicatedUpdateRequirement::UpdateRequired);
    const auto lines = log.lines();
    // One line for the status and one for standard output; a third appears only when standard
    // error is not empty.
    ASSERT_EQ(lines.size(), c.stderr_line ? 3u : 2u);
    EXPECT_EQ(lines[0],
              "WARN composer_reports: composer outdated did not return with a "
              "successful exit code: " +
                  c.status);
    EXPECT_THAT(lines[1], HasSubstr("DEBUG composer_reports: stdout:\n{\n    \"locked\": ["));
    if (c.stderr_line) {
      // The line break at the end comes from `echo`: the output is logged untrimmed.
      EXPECT_EQ(lines[2], "WARN composer_reports: stderr:\nDeprecation notice\n");
    }
  }
}

TEST(ComposerOutdated, OutputThatIsNotUtf8GoesIntoLogLinesLossily) {
  // Standard error is only shown: its bad bytes must not lose a valid report.
  FakeComposer fake("printf 'bad \\377 byte' >&2\n" + serve("outdated.json", 1));
  // At this filter the debug line with standard output is dropped, and the standard error line is
  // the last one.
  platform::log::CaptureForTest log("warn");
  const auto [indication, report] = outdated({}, fake.options());
  EXPECT_EQ(indication, IndicatedUpdateRequirement::UpdateRequired);
  EXPECT_EQ(report.locked.size(), 4u);
  // The single byte 0xFF (octal 377) becomes one U+FFFD, which is EF BF BD in UTF-8; the text
  // around it is kept.
  EXPECT_EQ(log.lines().back(), "WARN composer_reports: stderr:\nbad \xEF\xBF\xBD byte");

  // The report itself is decoded strictly, whatever the log filter.
  for (const char* filter : {"off", "debug"}) {
    SCOPED_TRACE(filter);
    // Here the bad byte sits in standard output. `{"locked": ["` takes up bytes 0 to 12, so the
    // fault is at index 13, the number expected in both texts below.
    FakeComposer bad_report("printf '{\"locked\": [\"\\377\"]}'\nexit 1");
    // With "debug" the same bytes are first decoded lossily for the log, and the strict check must
    // still see the original ones; with "off" the error must not depend on logging.
    platform::log::CaptureForTest quiet(filter);
    const auto error = ferry_test::caught<Error>([&] { outdated({}, bad_report.options()); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), Error::Kind::Utf8Error);
    EXPECT_EQ(error->display(),
              "Error interpreting program output as UTF-8: invalid utf-8 "
              "sequence of 1 bytes from index 13");
    EXPECT_EQ(error->debug(), "Utf8Error(Utf8Error { valid_up_to: 13, error_len: Some(1) })");
  }
}

TEST(ComposerOutdated, ReportsBadOutputAsJsonErrors) {
  struct Case {
    std::string body;
    std::string display;
  };
  // An empty output gives end of file at column 0, even though the exit code was a failure. In the
  // second case the object ends at column 14 and the stray text starts at 16. In the third, column
  // 84 is the closing quote of `"outdated"`.
  const Case cases[] = {
      {"exit 1", "Error parsing JSON: EOF while parsing a value at line 1 column 0"},
      {"echo '{\"locked\": []} and more'",
       "Error parsing JSON: trailing characters at line 1 column 16"},
      {"echo '{\"locked\": [{\"name\": \"a\", \"version\": \"1\", \"latest\": \"2\", "
       "\"latest-status\": \"outdated\", \"description\": \"\"}]}'",
       "Error parsing JSON: unknown variant `outdated`, expected one of `up-to-date`, "
       "`semver-safe-update`, `update-possible` at line 1 column 84"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    FakeComposer fake(c.body);
    const auto error = ferry_test::caught<Error>([&] { outdated({}, fake.options()); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), Error::Kind::JsonError);
    EXPECT_EQ(error->display(), c.display);
    // Stops the test before the next line would dereference a missing cause.
    ASSERT_NE(error->cause(), nullptr);
    // The cause's debug form is taken from the cause itself, so this checks the wrapping without
    // repeating the JSON error's own layout.
    EXPECT_EQ(error->debug(), "JsonError(" + error->cause()->debug() + ")");
  }
}

TEST(ComposerOutdated, MissingToolIsAnIoError) {
  platform::process::Options options;
  // The search path is changed for the child only, through the options; with no `composer` to be
  // found there, the start itself fails and no output is ever read.
  options.environment.set["PATH"] = "/nonexistent";
  const auto error = ferry_test::caught<Error>([&] { outdated({}, options); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), Error::Kind::StdIoError);
  EXPECT_EQ(error->display(),
            "I/O Error: failed to start `composer`: No such file or directory (os error 2)");
  // Only the beginning is compared, which leaves the rest of the process error's debug form free.
  EXPECT_THAT(error->debug(), HasSubstr("StdIoError(Io { operation: "));
}

TEST(ComposerReport, FollowsTheRecordRules) {
  // The line break inside this literal falls between two members, where JSON allows white space.
  const std::string package = R"({"name": "a", "version": "1", "latest": "2",
      "latest-status": "up-to-date", "description": "d"})";
  struct Case {
    std::string text;
    std::string error; // empty: reads
  };
  // A record may also be written as an array with its values in row order: in `[[["a", …]]]` the
  // brackets are the report, its `locked` list and one package. That form needs all six places,
  // even the one for `warning`, which the object form may leave out. `description` may be null but
  // not absent. The million brackets go far beyond the depth limit of 127 and pass only because
  // skipped values are not counted. Columns point at the last character read: in `["locked"]` the
  // string ends at 9, hence column 9.
  const Case cases[] = {
      {R"( {"locked": [], "installed": [1, {"x": null}]} )", ""},
      // A value under an unknown key is skipped whatever it holds, however deep.
      {R"({"locked": [], "x": )" + std::string(1000000, '[') + std::string(1000000, ']') + "}", ""},
      {R"(["locked"])", "invalid type: string \"locked\", expected a sequence at line 1 column 9"},
      {R"([[["a", "1", "2", "update-possible", null, null]]])", ""},
      {R"([[["a", "1", "2", "update-possible", null]]])",
       "invalid length 5, expected struct PackageStatus with 6 elements at line 1 column 42"},
      {R"([[["a", "1", "2", "update-possible", null, null, "x"]]])",
       "trailing characters at line 1 column 50"},
      {R"([])",
       "invalid length 0, expected struct ComposerOutdatedData with 1 element at line 1 "
       "column 2"},
      {R"("locked")",
       "invalid type: string \"locked\", expected struct ComposerOutdatedData at line 1 column 8"},
      {R"({})", "missing field `locked` at line 1 column 2"},
      {R"({"locked": [], "locked": []})", "duplicate field `locked` at line 1 column 23"},
      {R"({"locked": [{"name": "a", "version": "1", "latest": "2", "description": "d"}]})",
       "missing field `latest-status` at line 1 column 76"},
      {R"({"locked": [{"name": null, "version": "1", "latest": "2", "latest-status": "up-to-date", "description": "d"}]})",
       "invalid type: null, expected a string at line 1 column 25"},
      {R"({"locked": [{"name": "a", "version": 1, "latest": "2", "latest-status": "up-to-date", "description": "d"}]})",
       "invalid type: integer `1`, expected a string at line 1 column 38"},
      {R"({"locked": [{"name": "a", "version": "1", "latest": "2", "latest-status": 2, "description": "d"}]})",
       "invalid type: integer `2`, expected variant identifier at line 1 column 75"},
      {R"({"locked": [{"name": "a", "version": "1", "latest": "2", "latest-status": "up-to-date"}]})",
       "missing field `description` at line 1 column 87"},
      {R"({"locked": [)" + package + "]}", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ferry_test::outcome_of<platform::json::Error>([&] { read_report(c.text); }, ""),
              c.error);
  }
}

TEST(ComposerReport, DebugFormAndDisplayOfTheStatus) {
  // Uses the array form, so the null is the description and "w" the warning.
  const auto report =
      read_report(R"({"locked": [["a", "1", "2", "semver-safe-update", null, "w"]]})");
  // The member shows as `latest_status` although its JSON key is `latest-status`, because the row
  // gives it a separate name; the status shows its enumerator name and not its wire text.
  EXPECT_EQ(platform::debug::to_string(report),
            "ComposerOutdatedData { locked: [PackageStatus { name: \"a\", version: \"1\", "
            "latest: \"2\", latest_status: SemverSafeUpdate, description: None, "
            "warning: Some(\"w\") }] }");
  EXPECT_EQ(display(UpdateRequirement::UpToDate), "up-to-date");
  EXPECT_EQ(display(UpdateRequirement::SemverSafeUpdate), "semver-safe-update");
  EXPECT_EQ(display(UpdateRequirement::UpdatePossible), "update-possible");
}

} // namespace
} // namespace composer_reports
