#include "dotnet_reports/outdated.hpp"
#include "platform/fs/fs.hpp"
#include "platform/log/log.hpp"
#include "tests/support/expect_error/expect_error.hpp"
#include "tests/support/fake_tool/fake_tool.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace dotnet_reports::outdated {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

const std::string k_testdata = FERRY_TESTDATA;

// A `dotnet` first on the PATH of the child that runs `body`, in which $report is the path
// given after --output.
struct FakeDotnet : ferry_test::FakeTool {
  explicit FakeDotnet(const std::string& body)
      : FakeTool("dotnet",
                 "report=''; previous=''\nfor a in \"$@\"; do\n"
                 "  [ \"$previous\" = --output ] && report=\"$a\"; previous=\"$a\"\ndone\n" +
                     body) {}

  // The report path that the last run was given.
  std::filesystem::path report_path() const {
    const auto args = recorded_args();
    return args.size() > 3 ? args[3] : "";
  }
};

std::string serve(const std::string& fixture, int exit_code) {
  return "cp '" + k_testdata + "/" + fixture + "' \"$report\"\nexit " + std::to_string(exit_code);
}

// Sets an environment variable of this process for one scope.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const std::string& value) : m_name(name) {
    if (const char* old = std::getenv(name)) {
      m_old = old;
    }
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (m_old) {
      ::setenv(m_name, m_old->c_str(), 1);
    } else {
      ::unsetenv(m_name);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  const char* m_name;
  std::optional<std::string> m_old;
};

TEST(DotnetOutdated, BuildsTheToolCommandLineFromTheOptions) {
  FakeDotnet fake(serve("empty.json", 0));
  outdated({}, fake.options());
  const auto report = fake.report_path();
  EXPECT_TRUE(report.is_absolute());
  EXPECT_EQ(report.filename(), "outdated.json");
  EXPECT_THAT(fake.recorded_args(),
              ElementsAre("outdated",
                          "--fail-on-updates",
                          "--output",
                          report.string(),
                          "--output-format",
                          "json",
                          "--pre-release",
                          "Auto",
                          "--version-lock",
                          "None"));

  DotnetOutdatedOptions all;
  all.include_auto_references = true;
  all.include = {"Serilog", "Polly"};
  all.exclude = {"NUnit"};
  all.transitive = true;
  all.transitive_depth = 2;
  all.pre_release = PreRelease::Always;
  all.version_lock = VersionLock::Minor;
  all.input_dir = "src/My App";
  outdated(all, fake.options());
  EXPECT_THAT(fake.recorded_args(),
              ElementsAre("outdated",
                          "--fail-on-updates",
                          "--output",
                          fake.report_path().string(),
                          "--output-format",
                          "json",
                          "--include-auto-references",
                          "--pre-release",
                          "Always",
                          "--include",
                          "Serilog",
                          "--include",
                          "Polly",
                          "--exclude",
                          "NUnit",
                          "--transitive",
                          "--transitive-depth",
                          "2",
                          "--version-lock",
                          "Minor",
                          "src/My App"));

  // Without --transitive the depth is not passed, whatever it is.
  DotnetOutdatedOptions depth_only;
  depth_only.transitive_depth = 5;
  depth_only.pre_release = PreRelease::Never;
  depth_only.version_lock = VersionLock::Major;
  EXPECT_THAT(outdated_args(depth_only, "/r"),
              ElementsAre("outdated",
                          "--fail-on-updates",
                          "--output",
                          "/r",
                          "--output-format",
                          "json",
                          "--pre-release",
                          "Never",
                          "--version-lock",
                          "Major"));
}

TEST(DotnetOutdated, ReadsTheReportAndTheIndicationOfTheExitStatus) {
  struct Case {
    std::string body;
    IndicatedUpdateRequirement indication;
    std::vector<std::string> log;
  };
  const std::string warn = "WARN dotnet_reports::outdated: dotnet outdated did not return with a "
                           "successful exit code: ";
  const Case cases[] = {
      {serve("outdated.json", 0), IndicatedUpdateRequirement::UpToDate, {}},
      {"echo 'Discovering projects...'\n" + serve("outdated.json", 2),
       IndicatedUpdateRequirement::UpdateRequired,
       {warn + "exit status: 2",
        "DEBUG dotnet_reports::outdated: stdout:\nDiscovering projects...\n"}},
      {"echo 'error: oops' >&2\n" + serve("outdated.json", 1),
       IndicatedUpdateRequirement::UpdateRequired,
       {warn + "exit status: 1",
        "DEBUG dotnet_reports::outdated: stdout:\n",
        "WARN dotnet_reports::outdated: stderr:\nerror: oops\n"}},
      {"cp '" + k_testdata + "/outdated.json' \"$report\"; kill -TERM $$",
       IndicatedUpdateRequirement::UpdateRequired,
       {warn + "signal: 15 (SIGTERM)", "DEBUG dotnet_reports::outdated: stdout:\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    FakeDotnet fake(c.body);
    platform::log::CaptureForTest log("debug");
    const auto [indication, report] = outdated({}, fake.options());
    EXPECT_EQ(indication, c.indication);
    EXPECT_EQ(log.lines(), c.log);
    ASSERT_EQ(report.projects.size(), 2u);
    const auto& web = report.projects[0];
    EXPECT_EQ(web.name, "Shop.Web");
    EXPECT_EQ(web.file_path, "/src/shop/Shop.Web/Shop.Web.csproj");
    ASSERT_EQ(web.target_frameworks.size(), 2u);
    EXPECT_EQ(web.target_frameworks[0].name, "net8.0");
    ASSERT_EQ(web.target_frameworks[0].dependencies.size(), 2u);
    const auto& serilog = web.target_frameworks[0].dependencies[0];
    EXPECT_EQ(serilog.name, "Serilog");
    EXPECT_EQ(serilog.resolved_version, "2.12.0");
    EXPECT_EQ(serilog.latest_version, "3.1.1");
    EXPECT_EQ(serilog.upgrade_severity, Severity::Major);
    EXPECT_EQ(web.target_frameworks[0].dependencies[1].upgrade_severity, Severity::Patch);
    EXPECT_EQ(web.target_frameworks[1].dependencies[0].upgrade_severity, Severity::Minor);
    EXPECT_TRUE(report.projects[1].target_frameworks.empty());
    EXPECT_FALSE(std::filesystem::exists(fake.report_path().parent_path()));
  }
}

TEST(DotnetOutdated, LogsTheReportFileAtTrace) {
  FakeDotnet fake(serve("empty.json", 0));
  platform::log::CaptureForTest log("trace");
  outdated({}, fake.options());
  EXPECT_THAT(log.lines(),
              ElementsAre("TRACE dotnet_reports::outdated: Read output file "
                          "content:\n{\n  \"Projects\": []\n}\n"));
}

TEST(DotnetOutdated, OutputThatIsNotUtf8GoesIntoLogLinesLossily) {
  // The tool's output is only shown, so its bad bytes must not lose a valid report.
  FakeDotnet fake("printf 'out \\377' ; printf 'err \\376' >&2\n" + serve("empty.json", 1));
  for (const char* filter : {"off", "warn", "debug"}) {
    SCOPED_TRACE(filter);
    platform::log::CaptureForTest log(filter);
    const auto [indication, report] = outdated({}, fake.options());
    EXPECT_EQ(indication, IndicatedUpdateRequirement::UpdateRequired);
    EXPECT_TRUE(report.projects.empty());
    if (std::string(filter) == "debug") {
      EXPECT_THAT(log.lines(),
                  ElementsAre(HasSubstr("exit status: 1"),
                              "DEBUG dotnet_reports::outdated: stdout:\nout \xEF\xBF\xBD",
                              "WARN dotnet_reports::outdated: stderr:\nerr \xEF\xBF\xBD"));
    }
  }
}

TEST(DotnetOutdated, AMissingOrUnreadableReportIsAnIoErrorAndTheFolderIsRemoved) {
  struct Case {
    std::string body;
    std::string message;
  };
  const Case cases[] = {
      {"exit 0", "failed to open file `{}`: No such file or directory (os error 2)"},
      {"echo 'Unhandled exception' >&2; exit 1",
       "failed to open file `{}`: No such file or directory (os error 2)"},
      {"printf '{\"Projects\": [\"\\377\"]}' > \"$report\"",
       "failed to read from file `{}`: stream did not contain valid UTF-8"},
      {"mkdir \"$report\"", "failed to read from file `{}`: Is a directory (os error 21)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    FakeDotnet fake(c.body);
    platform::log::CaptureForTest quiet("off");
    const auto error = ferry_test::caught<Error>([&] { outdated({}, fake.options()); });
    ASSERT_TRUE(error);
    const std::string path = fake.report_path().string();
    std::string message = c.message;
    message.replace(message.find("{}"), 2, path);
    EXPECT_EQ(error->kind(), Error::Kind::StdIoError);
    EXPECT_EQ(error->display(), "I/O Error: " + message);
    EXPECT_THAT(error->debug(), StartsWith("StdIoError(FileError { operation: "));
    EXPECT_FALSE(std::filesystem::exists(fake.report_path().parent_path()));
  }
}

TEST(DotnetOutdated, ABadReportIsAPathError) {
  FakeDotnet fake("printf '{\"Projects\": [{\"Name\": \"A\", \"FilePath\": \"a\", "
                  "\"TargetFrameworks\": [{\"Name\": \"net8.0\", \"Dependencies\": "
                  "[{\"Name\": \"X\", \"ResolvedVersion\": \"1\", \"LatestVersion\": \"2\", "
                  "\"UpgradeSeverity\": \"major\"}]}]}]}' > \"$report\"; exit 1");
  platform::log::CaptureForTest quiet("off");
  const auto error = ferry_test::caught<Error>([&] { outdated({}, fake.options()); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), Error::Kind::JsonPathError);
  EXPECT_EQ(error->display(),
            "Error parsing JSON (with path): "
            "Projects[0].TargetFrameworks[0].Dependencies[0].UpgradeSeverity: unknown variant "
            "`major`, expected one of `Major`, `Minor`, `Patch` at line 1 column 188");
  EXPECT_EQ(error->debug(),
            "JsonPathError(Error(\"unknown variant `major`, expected one of `Major`, `Minor`, "
            "`Patch`\", path: \"Projects[0].TargetFrameworks[0].Dependencies[0].UpgradeSeverity\","
            " line: 1, column: 188))");
  EXPECT_FALSE(std::filesystem::exists(fake.report_path().parent_path()));
}

TEST(DotnetOutdated, FailuresBeforeTheToolRuns) {
  {
    platform::process::Options options;
    options.environment.set["PATH"] = "/nonexistent";
    FakeDotnet unused("exit 0");
    if (const auto error = ferry_test::caught<Error>([&] { outdated({}, options); })) {
      EXPECT_EQ(error->kind(), Error::Kind::StdIoError);
      EXPECT_EQ(error->display(),
                "I/O Error: failed to start `dotnet`: No such file or directory (os error 2)");
    }
  }
  platform::fs::TempDir scratch{"ferry-test-"};
  FakeDotnet fake(serve("empty.json", 0));
  {
    ScopedEnv tmpdir("TMPDIR", (scratch.path() / "missing").string());
    const auto error = ferry_test::caught<Error>([&] { outdated({}, fake.options()); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), Error::Kind::StdIoError);
    EXPECT_EQ(error->display(),
              "I/O Error: failed to create temporary directory in `" +
                  (scratch.path() / "missing").string() +
                  "`: No such file or directory (os error 2)");
  }
  {
    const auto not_utf8 = scratch.path() / "bad\xFF";
    std::filesystem::create_directory(not_utf8);
    ScopedEnv tmpdir("TMPDIR", not_utf8.string());
    const auto error = ferry_test::caught<Error>([&] { outdated({}, fake.options()); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), Error::Kind::PathConversionError);
    EXPECT_EQ(error->display(), "Path conversion error");
    EXPECT_EQ(error->debug(), "PathConversionError");
    EXPECT_EQ(error->cause(), nullptr);
    EXPECT_TRUE(std::filesystem::is_empty(not_utf8));
  }
}

TEST(DotnetReport, FollowsTheRecordRules) {
  struct Case {
    std::string text;
    std::string error; // empty: reads
  };
  const Case cases[] = {
      {R"(  {"Projects": []} and then anything)", ""},
      {R"({"Projects": [], "Extra": {"Deep": [1]}})", ""},
      // A value under an unknown key is skipped whatever it holds, however deep.
      {R"({"Projects": [], "x": )" + std::string(1000000, '[') + std::string(1000000, ']') + "}",
       ""},
      {R"([[["A", "a", [["net8.0", [["X", "1", "2", "Patch"]]]]]]])", ""},
      {R"({"projects": []})", ".: missing field `Projects` at line 1 column 16"},
      {R"({"Projects": [], "Projects": []})", ".: duplicate field `Projects` at line 1 column 27"},
      {R"({"Projects": [{"Name": "A", "FilePath": "a"}]})",
       "Projects[0]: missing field `TargetFrameworks` at line 1 column 44"},
      {R"({"Projects": [{"Name": null, "FilePath": "a", "TargetFrameworks": []}]})",
       "Projects[0].Name: invalid type: null, expected a string at line 1 column 27"},
      {R"({"Projects": [["A", "a"]]})",
       "Projects[0]: invalid length 2, expected struct Project with 3 elements at line 1 "
       "column 24"},
      {R"({"Projects": [["A", "a", [["net8.0"]]]]})",
       "Projects[0][2][0]: invalid length 1, expected struct Framework with 2 elements at line 1 "
       "column 36"},
      {R"({"Projects": [["A", "a", [["n", [["X", "1", "2"]]]]]]})",
       "Projects[0][2][0][1][0]: invalid length 3, expected struct Dependency with 4 elements at "
       "line 1 column 48"},
      {R"([])",
       ".: invalid length 0, expected struct DotnetOutdatedData with 1 element at line 1 column 2"},
      {R"({"Projects": [7]})",
       "Projects[0]: invalid type: integer `7`, expected struct Project at line 1 column 15"},
      {R"({"Projects": [["A", "a", [["n", [["X", "1", "2", 1]]]]]]})",
       "Projects[0][2][0][1][0][3]: invalid type: integer `1`, expected variant identifier at "
       "line 1 column 50"},
      {R"({"Projects": [["A", "a", [["n", [["X", "1", "2", "PATCH"]]]]]]})",
       "Projects[0][2][0][1][0][3]: unknown variant `PATCH`, expected one of `Major`, `Minor`, "
       "`Patch` at line 1 column 56"},
      {"", ".: EOF while parsing a value at line 1 column 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ferry_test::outcome_of<platform::json::Error>([&] { read_report(c.text); }, ""),
              c.error);
  }
}

TEST(DotnetReport, DebugFormAndSeverityDisplay) {
  const auto report =
      read_report(R"({"Projects": [["A", "a", [["n", [["X", "1", "2", "Minor"]]]]]]})");
  EXPECT_EQ(platform::debug::to_string(report),
            "DotnetOutdatedData { projects: [Project { name: \"A\", file_path: \"a\", "
            "target_frameworks: [Framework { name: \"n\", dependencies: [Dependency { name: "
            "\"X\", resolved_version: \"1\", latest_version: \"2\", upgrade_severity: Minor }] "
            "}] }] }");
  EXPECT_EQ(display(Severity::Major), "Major");
  EXPECT_EQ(display(Severity::Minor), "Minor");
  EXPECT_EQ(display(Severity::Patch), "Patch");
}

} // namespace
} // namespace dotnet_reports::outdated
