/*
 * Runs the audit and outdated runners against a scripted npm and checks the returned data, the
 * arguments npm received, the log lines and the errors thrown. FakeNpm takes two shell snippets,
 * the first answering the version probe and the second the report command, and its options() make
 * the runner start that script. Log captures are opened before the runner is called, and their
 * level decides which lines a test sees.
 */
#include "npm_reports/audit.hpp"
#include "npm_reports/error.hpp"
#include "npm_reports/fake_npm.hpp"
#include "npm_reports/outdated.hpp"
#include "platform/log/log.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace npm_reports {
namespace {

using audit::IndicatedUpdateRequirement;
using ferry_test::FakeNpm;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(AuditRun, ProbesTheVersionThenAuditsInTheChosenFormat) {
  struct Case {
    std::string version_out;
    std::string fixture;
    std::size_t variant;
  };
  // The variant is the index of the report format in the returned data. Of these rows 6.14.18
  // alone gives index 0; 7.0.0 is already on the newer side. Silence from the probe, or a failing
  // probe with unreadable text, does not stop the audit but falls back to index 1.
  const std::vector<Case> cases = {
      {"echo 6.14.18", "audit_v1.json", 0},
      {"printf ' 7.0.0\\n\\n'", "audit_v2.json", 1},
      {"echo 11.19.1", "audit_v2.json", 1},
      {"true", "audit_v2.json", 1},
      {"echo 'not a version'; exit 3", "audit_v2.json", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version_out);
    FakeNpm npm(c.version_out, FakeNpm::serve(c.fixture));
    auto [indication, data] = audit::audit(npm.options());
    EXPECT_EQ(indication, IndicatedUpdateRequirement::UpToDate);
    EXPECT_EQ(data.index(), c.variant);
    // The probe has to come first, since its answer picks the format. Each call is recorded as one
    // string with a bar after every argument.
    EXPECT_THAT(npm.calls(), ElementsAre("--version|", "audit|--json|"));
  }
}

TEST(AuditRun, LogsTheProbeAndAnUnsuccessfulEnd) {
  // The second argument of serve is the exit status. With 1 the report is still read, so data
  // comes back together with UpdateRequired.
  FakeNpm npm("echo 6.14.18", FakeNpm::serve("audit_v1.json", 1));
  platform::log::CaptureForTest capture("debug");
  auto [indication, data] = audit::audit(npm.options());
  EXPECT_EQ(indication, IndicatedUpdateRequirement::UpdateRequired);
  EXPECT_EQ(data.index(), 0U);
  auto lines = capture.lines();
  // This must stop the test on a wrong count, because the iterator range and lines[5] below would
  // otherwise reach past the end.
  ASSERT_EQ(lines.size(), 6U);
  EXPECT_THAT(std::vector(lines.begin(), lines.begin() + 5),
              ElementsAre("DEBUG npm_reports::audit: Got version string 6.14.18 from npm --version",
                          "DEBUG npm_reports::audit: Got version 6.14.18 from npm --version",
                          "DEBUG npm_reports::audit: Dealing with npm before version 7.0.0, using "
                          "report format 1",
                          "DEBUG npm_reports::audit: Using report format 1",
                          "WARN npm_reports::audit: npm audit did not return with a successful "
                          "exit code: exit status: 1"));
  // The whole output, and no stderr line for an empty standard error.
  EXPECT_THAT(lines[5], StartsWith("DEBUG npm_reports::audit: stdout:\n{\n  \"actions\": ["));
}

TEST(AuditRun, AnEndBySignalRequiresAnUpdate) {
  platform::log::CaptureForTest capture("warn");
  // The report is written in full before the shell kills itself through $$, its own process id.
  // The child therefore ends by a signal and has no exit code, yet its output can still be parsed.
  FakeNpm signalled("echo 8.19.4",
                    "cat '" + std::string(FERRY_TESTDATA) +
                        "/audit_v2.json'\necho oops >&2\nkill -TERM $$");
  auto [indication, data] = audit::audit(signalled.options());
  EXPECT_EQ(indication, IndicatedUpdateRequirement::UpdateRequired);
  EXPECT_EQ(data.index(), 1U);
  // At level "warn" the DEBUG line with the standard output is filtered out, leaving the status
  // and the standard error.
  EXPECT_THAT(capture.lines(),
              ElementsAre("WARN npm_reports::audit: npm audit did not return with a successful "
                          "exit code: signal: 15 (SIGTERM)",
                          "WARN npm_reports::audit: stderr:\noops\n"));
}

TEST(AuditRun, StandardErrorThatIsNotUtf8IsLoggedLossilyAndTheReportIsStillRead) {
  // The shell's printf turns the octal escape \377 into the byte 0xFF, which can't occur in UTF-8.
  FakeNpm npm("echo 9.0.0",
              "cat '" + std::string(FERRY_TESTDATA) +
                  "/audit_v2.json'\nprintf 'bad \\377 byte' >&2\nexit 1");
  platform::log::CaptureForTest capture("warn");
  auto [indication, data] = audit::audit(npm.options());
  EXPECT_EQ(indication, IndicatedUpdateRequirement::UpdateRequired);
  EXPECT_EQ(data.index(), 1U);
  ASSERT_EQ(capture.lines().size(), 2U);
  // The bad byte has become U+FFFD, encoded as EF BF BD. No newline follows because printf wrote
  // none.
  EXPECT_EQ(capture.lines()[1], "WARN npm_reports::audit: stderr:\nbad \xEF\xBF\xBD byte");
}

TEST(AuditRun, Failures) {
  struct Case {
    std::string name;
    std::string version_body;
    std::string body;
    Error::Kind kind;
    std::string display;
  };
  // The positions follow from the input. In the probe output "7." fills bytes 0 and 1, so the bad
  // byte is at index 2; in the report "{" puts it at index 1. An empty report fails at column 0
  // even though npm exited with 0. The error object is 56 characters long, and the missing field
  // is noticed at its closing brace.
  const std::vector<Case> cases = {
      {"probe output not UTF-8",
       "printf '7.\\377'",
       "exit 0",
       Error::Kind::Utf8Error,
       "Error interpreting program output as UTF-8: invalid utf-8 sequence of 1 bytes from index "
       "2"},
      {"report not UTF-8",
       "echo 7.0.0",
       "printf '{\\377}'; exit 1",
       Error::Kind::Utf8Error,
       "Error interpreting program output as UTF-8: invalid utf-8 sequence of 1 bytes from index "
       "1"},
      {"empty report",
       "echo 7.0.0",
       "exit 0",
       Error::Kind::JsonPathError,
       "Error parsing JSON (with path): .: EOF while parsing a value at line 1 column 0"},
      // What npm prints when the registry refuses the audit endpoint.
      {"error object",
       "echo 10.0.0",
       R"(echo '{"message": "405 Method Not Allowed", "statusCode": 405}'; exit 1)",
       Error::Kind::JsonPathError,
       "Error parsing JSON (with path): .: missing field `vulnerabilities` at line 1 column 56"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeNpm npm(c.version_body, c.body);
    const auto e = ferry_test::caught<Error>([&] { (void)audit::audit(npm.options()); });
    // Guards the dereferences below; a failure here also ends the loop, so later cases don't run.
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind(), c.kind);
    EXPECT_EQ(e->display(), c.display);
  }
}

TEST(AuditRun, NpmMissingFromThePathFailsAtTheProbeWithoutLogging) {
  platform::fs::TempDir empty{"ferry-test-"};
  platform::process::Options options;
  // The search path holds just an empty directory, so starting npm fails even on a machine that
  // has it installed.
  options.environment.set["PATH"] = empty.path().string();
  // "trace" lets the most detailed lines through, which makes the empty capture at the end
  // meaningful.
  platform::log::CaptureForTest capture("trace");
  const auto e = ferry_test::caught<Error>([&] { (void)audit::audit(options); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->kind(), Error::Kind::StdIoError);
  EXPECT_EQ(e->display(),
            "I/O Error: failed to start `npm`: No such file or directory (os error 2)");
  EXPECT_THAT(e->debug(), StartsWith("StdIoError("));
  EXPECT_TRUE(capture.lines().empty());
}

TEST(OutdatedRun, RunsOutdatedAndTakesTheIndicationFromTheExitStatus) {
  // Exit status 1 is how npm outdated reports that something is outdated, so it changes the
  // indication but not the data.
  for (int code : {0, 1}) {
    SCOPED_TRACE(code);
    // The probe snippet would fail if it were run; the single recorded call below shows that
    // outdated does not ask for the version.
    FakeNpm npm("exit 1", FakeNpm::serve("outdated.json", code));
    platform::log::CaptureForTest capture("info");
    auto [indication, data] = outdated::outdated(npm.options());
    EXPECT_EQ(indication,
              code == 0 ? outdated::IndicatedUpdateRequirement::UpToDate
                        : outdated::IndicatedUpdateRequirement::UpdateRequired);
    EXPECT_EQ(data.packages.size(), 4U);
    EXPECT_THAT(npm.calls(), ElementsAre("outdated|--json|--long|"));
    if (code == 1) {
      EXPECT_THAT(capture.lines(),
                  ElementsAre("WARN npm_reports::outdated: npm outdated did not return with a "
                              "successful exit code: exit status: 1"));
    } else {
      EXPECT_TRUE(capture.lines().empty());
    }
  }
}

TEST(OutdatedRun, Failures) {
  {
    // The path "a" names the package whose record is incomplete. Column 32 is the closing brace of
    // that inner object, the point where the absence of the field is certain.
    FakeNpm npm("exit 0", R"(printf '{"a":{"wanted":"1","latest":"2"}}'; exit 1)");
    const auto e = ferry_test::caught<Error>([&] { (void)outdated::outdated(npm.options()); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->display(),
              "Error parsing JSON (with path): a: missing field `type` at line 1 column 32");
  }
  {
    // The raw string hands \377 to the shell unchanged, and printf makes the invalid byte. The
    // child exits with 0, so strict decoding applies to a successful run too.
    FakeNpm npm("exit 0", R"(printf '{"\377":1}')");
    const auto e = ferry_test::caught<Error>([&] { (void)outdated::outdated(npm.options()); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind(), Error::Kind::Utf8Error);
  }
  platform::fs::TempDir empty{"ferry-test-"};
  platform::process::Options options;
  options.environment.set["PATH"] = empty.path().string();
  const auto e = ferry_test::caught<Error>([&] { (void)outdated::outdated(options); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->kind(), Error::Kind::StdIoError);
}

} // namespace
} // namespace npm_reports
