/*
 * Puts ferrycat's package tool commands for composer, dotnet and npm through the same tests, each
 * with a fake executable and a fake Redmine. A ToolCase describes one command: how the fake
 * delivers its report, the reports themselves and the markup each must turn into. The PackageTool
 * fixture runs ferrycat in a temporary project folder, and deliver() sets report and exit status
 * for the runs that follow. The tests take an issue from its creation through "up to date" to a
 * note about a change, and cover quiet reports, dry runs and unreadable input.
 */
#include "platform/fs/fs.hpp"
#include "tests/e2e/fake_tool.hpp"
#include "tests/support/fake_redmine/fake_redmine.hpp"
#include "tests/support/runner/runner.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using ferry_test::FakePackageTool;
using ferry_test::FakeRedmine;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// ferrycat finds an existing issue by its subject, so tests that prepare an older issue give it
// this same one.
const std::string k_subject = "Veraltete Pakete in web";

// What the run writes around the tool's markup with --prefix and --suffix.
std::string framed(const std::string& markup) {
  // Used for descriptions and for notes, since a note carries the same frame as the text of a new
  // issue.
  return "Vorwort\r\n\r\n\r\n" + markup + "\r\n\r\nNachwort\r\n";
}

// One package tool: its fake, the subcommand, two reports with their markup, and a report
// that asks for no new issue.
struct ToolCase {
  // Becomes the last part of the test's name, so it must be unique and consist of letters, digits
  // or underscores.
  std::string name;
  std::string executable;
  // Shell that hands out "$report_file" the way the tool delivers its report.
  std::string deliver;
  std::string subcommand;
  // Expected in the output as an info message of the run.
  std::string running;
  // The recorded arguments of the call that produces the report.
  std::string report_call;
  // Each report is paired with the markup that follows it. The changed pair must produce different
  // text from the first, or the run would find the issue up to date and write no note.
  std::string report;
  std::string markup;
  std::string changed_report;
  std::string changed_markup;
  // Has no markup of its own, because the tests check only whether it leads to an issue or a note.
  std::string quiet_report;
  // The exit code with which the tool says that updates are due, and the quiet report's.
  int update_exit;
  int quiet_exit;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ToolCase. Without it a failing test would print the parameter as raw bytes.
void PrintTo(const ToolCase& c, std::ostream* os) {
  *os << c.name;
}

// $report_file is expanded by the shell that runs the fake, not here.
const std::string k_print = "cat \"$report_file\"";
// npm is also asked for its version. That call is answered and ended with status 0 before the
// report is reached, whatever exit status the test has set.
const std::string k_npm = "if [ \"$1\" = --version ]; then echo 10.2.4; exit 0; fi\n" + k_print;
// dotnet-outdated writes its report to the path after --output.
const std::string k_dotnet = "out=''; previous=''\n"
                             "for a in \"$@\"; do\n"
                             "  [ \"$previous\" = --output ] && out=\"$a\"; previous=\"$a\"\n"
                             "done\n"
                             "cp \"$report_file\" \"$out\"";

// A report with a single locked package. Versions vary between cases, while the status and the
// absent warning stay fixed and match composer_markup.
std::string composer_report(const std::string& version, const std::string& latest) {
  return R"({"locked":[{"name":"acme/http","direct-dependency":true,"homepage":null,)"
         R"("source":null,"version":")" +
         version + R"(","latest":")" + latest +
         R"(","latest-status":"semver-safe-update","description":null,"abandoned":false}]})";
}

std::string composer_markup(const std::string& version, const std::string& latest) {
  return "|_.Paket|_.Version im Lockfile|_.aktuellste Version|_.Update-Status|_.Warnung|\r\n"
         "| acme/http| " +
         version + "| " + latest + "| semver-safe-update| -|\r\n";
}

// The report nests dependencies in target frameworks and those in projects. In the markup, project
// and framework turn into the h2 and h3 headings above the table.
std::string dotnet_report(const std::string& latest) {
  return R"({"Projects":[{"Name":"Shop","FilePath":"/src/Shop/Shop.csproj","TargetFrameworks":)"
         R"([{"Name":"net8.0","Dependencies":[{"Name":"Serilog","ResolvedVersion":"2.12.0",)"
         R"("LatestVersion":")" +
         latest + R"(","UpgradeSeverity":"Major"}]}]}]})";
}

std::string dotnet_markup(const std::string& latest) {
  return "h2. Projekt Shop\r\n\nh3. Target Framework net8.0\r\n\n"
         "|_.Abhängigkeit|_.Version|_.aktuellste Version|_.Art des Updates|\r\n"
         "| Serilog| 2.12.0| " +
         latest + "| Major|\r\n\n";
}

// is-number is already at its latest version and is meant to be left out: npm_outdated_markup has
// a row for left-pad only, so a row for it would fail the comparison.
std::string npm_outdated_report(const std::string& wanted, const std::string& latest) {
  return R"({"left-pad":{"current":"1.1.0","wanted":")" + wanted + R"(","latest":")" + latest +
         R"(","dependent":"my-app","location":"/srv/my-app/node_modules/left-pad",)"
         R"("type":"dependencies","homepage":"https://github.com/stevemao/left-pad#readme"},)"
         R"("is-number":{"current":"7.0.0","wanted":"7.0.0","latest":"7.0.0",)"
         R"("dependent":"my-app","type":"dependencies"}})";
}

const std::string k_npm_outdated_header =
    "|_.Modul|_.neueste Version laut package.json|_.aktuellste Version|_.Modul was diese "
    "Abhängigkeit verwendet|_.Modul-Type|_.Homepage|\r\n";

// The runs happen in a folder named "my-app", the package's direct dependent.
std::string npm_outdated_markup(const std::string& wanted, const std::string& latest) {
  return k_npm_outdated_header + "| left-pad| " + wanted + "| " + latest +
         "| direkte Abhängigkeit| dependencies| https://github.com/stevemao/left-pad#readme|\r\n";
}

// The range stands in the report twice, for the package and for the advisory, and shows up twice
// in the markup: in the version column and in the details. A changed range therefore changes both
// places.
std::string npm_audit_report(const std::string& range) {
  return R"({"auditReportVersion":2,"vulnerabilities":{"minimist":{"name":"minimist",)"
         R"("severity":"critical","isDirect":false,"via":[{"source":1096590,"name":"minimist",)"
         R"("dependency":"minimist","title":"Prototype Pollution in minimist",)"
         R"("url":"https://github.com/advisories/GHSA-xvch-5gv4-984h","severity":"critical",)"
         R"("cwe":["CWE-1321"],"cvss":{"score":9.8,"vectorString":"CVSS:3.1/AV:N/AC:L/PR:N/UI:N/)"
         R"(S:U/C:H/I:H/A:H"},"range":")" +
         range + R"("}],"effects":[],"range":")" + range +
         R"(","nodes":["node_modules/minimist"],"fixAvailable":true}},)"
         R"("metadata":{"vulnerabilities":{"info":0,"low":0,"moderate":0,"high":0,"critical":1,)"
         R"("total":1},"dependencies":{"prod":2,"dev":0,"optional":0,"peer":0,)"
         R"("peerOptional":0,"total":1}}})";
}

std::string npm_audit_markup(const std::string& range) {
  // The counts from the report's metadata come first in a preformatted block, followed by the
  // table. The counts stay the same when the range changes.
  return "<pre>\nMetadataV2 {\n"
         "    vulnerabilities: VulnerabilityCountsV2 {\n"
         "        total: 1,\n        info: 0,\n        low: 0,\n        moderate: 0,\n"
         "        high: 0,\n        critical: 1,\n    },\n"
         "    dependencies: DependencyCounts {\n"
         "        total: 1,\n        prod: 2,\n        dev: 0,\n        optional: 0,\n"
         "        peer: 0,\n        peer_optional: 0,\n    },\n}\n</pre>\r\n\n"
         "Modul-Namen in der Details-Spalte sind Abhängigkeiten mit Sicherheitslücken.\r\r"
         "Die Details finden sich in der entsprechenden Zeile für die Abhängigkeit\n\n"
         "|_.Modul|_.Versionen mit Sicherheitslücke|_.Schweregrad|_.Details|\r\n"
         "| minimist| " +
         range +
         "| Critical| * \"Prototype Pollution in "
         "minimist\":https://github.com/advisories/GHSA-xvch-5gv4-984h (Critical, " +
         range + ")\n|\r\n";
}

// For composer, dotnet and npm audit the quiet report equals the first one, so only the exit
// status, 0 instead of 1, keeps a new issue from being wanted. For npm outdated the statuses are
// swapped on purpose, 0 with updates and 1 without: there the quiet report differs by having
// wanted and latest both at 1.3.0, which shows that the content decides.
const ToolCase k_tools[] = {
    {"ComposerOutdated",
     "composer",
     k_print,
     "composer-outdated",
     "Running composer outdated",
     "outdated|-f|json|--no-plugins|--strict|--locked|-m|",
     composer_report("3.1.0", "3.1.4"),
     composer_markup("3.1.0", "3.1.4"),
     composer_report("3.1.4", "3.2.0"),
     composer_markup("3.1.4", "3.2.0"),
     composer_report("3.1.0", "3.1.4"),
     1,
     0},
    {"DotnetOutdated",
     "dotnet",
     k_dotnet,
     "dotnet-outdated",
     "Running dotnet outdated",
     "outdated|--fail-on-updates|--output|",
     dotnet_report("3.1.1"),
     dotnet_markup("3.1.1"),
     dotnet_report("4.0.0"),
     dotnet_markup("4.0.0"),
     dotnet_report("3.1.1"),
     1,
     0},
    {"NpmAudit",
     "npm",
     k_npm,
     "npm-audit",
     "Running npm audit",
     "audit|--json|",
     npm_audit_report("<0.2.4"),
     npm_audit_markup("<0.2.4"),
     npm_audit_report("<1.2.6"),
     npm_audit_markup("<1.2.6"),
     npm_audit_report("<0.2.4"),
     1,
     0},
    // npm's exit status does not decide: only a wanted version behind the latest does.
    {"NpmOutdated",
     "npm",
     k_npm,
     "npm-outdated",
     "Running npm outdated",
     "outdated|--json|--long|",
     npm_outdated_report("1.1.0", "1.3.0"),
     npm_outdated_markup("1.1.0", "1.3.0"),
     npm_outdated_report("1.1.0", "1.4.0"),
     npm_outdated_markup("1.1.0", "1.4.0"),
     npm_outdated_report("1.3.0", "1.3.0"),
     0,
     1},
};

class PackageTool : public ::testing::TestWithParam<ToolCase> {
protected:
  // The members, the temporary folder among them, are complete before the body runs, so project()
  // can be used here.
  PackageTool() : tool(GetParam().executable, GetParam().deliver) {
    std::filesystem::create_directory(project());
  }

  ferry_test::RunResult run(std::vector<std::string> before = {}) const {
    // Inserted at the end, so options such as --dry-run stay ahead of the subcommand.
    before.insert(before.end(),
                  {"-p",
                   "web",
                   "-t",
                   "Bug",
                   "-s",
                   k_subject,
                   "--prefix",
                   "Vorwort",
                   "--suffix",
                   "Nachwort",
                   GetParam().subcommand});
    ferry_test::RunOptions options;
    options.env = redmine.env();
    options.env["PATH"] = tool.path();
    // The folder's name matters to npm outdated: it equals the "dependent" in the report, which
    // makes left-pad a direct dependency in the markup.
    options.working_directory = project();
    return ferry_test::run_ferrycat(before, options);
  }

  // Report and exit status stay in force until the next call, so several runs can follow one
  // delivery.
  void deliver(const std::string& report, int exit_code) const {
    tool.set_report(report);
    tool.set_exit_code(exit_code);
  }

  std::filesystem::path project() const { return folder.path() / "my-app"; }

  FakeRedmine redmine;
  FakePackageTool tool;
  platform::fs::TempDir folder{"ferry-test-"};
};

// Four runs share one Redmine, and the number of writes is followed through them: 1 after the
// creation, still 1 when nothing changed, 2 after the changed report, and still 2 when that report
// comes again.
TEST_P(PackageTool, CreatesOneIssueThenFindsItUpToDateThenNotesAChangeOnce) {
  const ToolCase& c = GetParam();
  deliver(c.report, c.update_exit);
  const auto created = run();
  ASSERT_EQ(created.exit_code(), 0) << created.summary();
  EXPECT_THAT(created.out, HasSubstr("INFO ferrycat: " + c.running + "\n"));
  // back() on an empty list is undefined, so this must stop the test first. The last call is the
  // one that produces the report, since npm may be asked for its version before it.
  ASSERT_FALSE(tool.calls().empty());
  EXPECT_THAT(tool.calls().back(), ::testing::StartsWith(c.report_call));
  const auto issues = redmine.issues();
  ASSERT_EQ(issues.size(), 1u) << created.summary();
  EXPECT_EQ(issues[0].subject, k_subject);
  EXPECT_EQ(issues[0].description, framed(c.markup));
  EXPECT_EQ(issues[0].project_id, 7u);
  EXPECT_EQ(issues[0].tracker_id, 1u);
  EXPECT_EQ(issues[0].author_id, FakeRedmine::k_account_id);
  EXPECT_THAT(created.out, HasSubstr("Issue " + redmine.issue_url(1) + " successfully created"));

  const auto again = run();
  ASSERT_EQ(again.exit_code(), 0) << again.summary();
  EXPECT_THAT(again.out, HasSubstr("Redmine issue " + redmine.issue_url(1) + " is up to date"));
  EXPECT_EQ(redmine.writes().size(), 1u);

  deliver(c.changed_report, c.update_exit);
  const auto changed = run();
  ASSERT_EQ(changed.exit_code(), 0) << changed.summary();
  const auto writes = redmine.writes();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[1].method, "PUT");
  EXPECT_EQ(writes[1].path(), "/issues/1.json");
  const auto noted = redmine.issue(1);
  ASSERT_EQ(noted->journals.size(), 1u);
  EXPECT_EQ(noted->journals[0].notes, framed(c.changed_markup));
  // The change goes into the note only; the description keeps the text of the first report.
  EXPECT_EQ(noted->description, framed(c.markup));

  // The note is now the latest information.
  const auto settled = run();
  ASSERT_EQ(settled.exit_code(), 0) << settled.summary();
  EXPECT_EQ(redmine.writes().size(), 2u);
  EXPECT_EQ(redmine.issues().size(), 1u);
}

TEST_P(PackageTool, AReportThatAsksForNothingCreatesNothingButStillNotesAnIssue) {
  const ToolCase& c = GetParam();
  deliver(c.quiet_report, c.quiet_exit);
  const auto quiet = run();
  ASSERT_EQ(quiet.exit_code(), 0) << quiet.summary();
  EXPECT_THAT(quiet.out,
              HasSubstr("No existing issue found for potential issue and tool "
                        "indicates we should not create one: " +
                        k_subject + "\n"));
  EXPECT_THAT(redmine.writes(), IsEmpty());

  // The older issue has the right subject but another text, so the same quiet report that created
  // nothing must now lead to a note.
  ferry_test::FakeIssue earlier;
  earlier.subject = k_subject;
  earlier.description = "older text";
  const auto id = redmine.add_issue(earlier);
  const auto noted = run();
  ASSERT_EQ(noted.exit_code(), 0) << noted.summary();
  ASSERT_EQ(redmine.issue(id)->journals.size(), 1u);
  EXPECT_EQ(redmine.issues().size(), 1u);
}

TEST_P(PackageTool, DryRunWritesNothing) {
  const ToolCase& c = GetParam();
  deliver(c.report, c.update_exit);
  const auto would_create = run({"--dry-run"});
  ASSERT_EQ(would_create.exit_code(), 0) << would_create.summary();
  EXPECT_THAT(would_create.out,
              HasSubstr("Would create new issue for potential issue since none exists: " +
                        k_subject + "\n"));
  EXPECT_THAT(redmine.writes(), IsEmpty());

  ferry_test::FakeIssue earlier;
  earlier.subject = k_subject;
  earlier.description = "older text";
  // The issue is put into the fake directly and not by a request, so writes() still shows only
  // what ferrycat sent.
  redmine.add_issue(earlier);
  const auto would_note = run({"--dry-run"});
  ASSERT_EQ(would_note.exit_code(), 0) << would_note.summary();
  EXPECT_THAT(would_note.out,
              HasSubstr("Issue is not up to date, would add note with new information"));
  EXPECT_THAT(redmine.writes(), IsEmpty());
  EXPECT_THAT(redmine.issues()[0].journals, IsEmpty());
}

TEST_P(PackageTool, AnUnreadableReportEndsTheRunBeforeAnyWrite) {
  // The exit status is the one for updates being due, so the failure has to come from the report's
  // content.
  deliver("this is no report", GetParam().update_exit);
  const auto result = run();
  EXPECT_EQ(result.exit_code(), 1) << result.summary();
  EXPECT_THAT(result.err, ::testing::StartsWith("Error: "));
  // The report is read before Redmine's issues come into play, so the output may not mention a
  // found issue.
  EXPECT_THAT(result.out, Not(HasSubstr("Found issue")));
  EXPECT_THAT(redmine.writes(), IsEmpty());
}

// Names each instance after its ToolCase, for example
// Tools/PackageTool.DryRunWritesNothing/NpmAudit, instead of a running number.
INSTANTIATE_TEST_SUITE_P(Tools, PackageTool, ::testing::ValuesIn(k_tools),
                         [](const auto& tool_info) { return tool_info.param.name; });

} // namespace
