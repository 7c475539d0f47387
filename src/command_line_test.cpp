/*
 * Tests the command line from the outside: arguments go in as a user would type them, and the
 * tests look at the exit status, at the text on each output stream, or at the Options that come
 * back. The first group covers what ends the program early, such as help, version and usage
 * errors. The second shows that each listed subcommand reaches its own alternative of Tool, and
 * what the options look like in debug form. Most cases sit in tables of arguments and expected
 * text, with with_target supplying the Redmine options a complete command needs.
 */
#include "src/command_line.hpp"
#include "src/command_line_test_support.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ferrycat::options {
namespace {

using ferry_test::command_line::exited;
using ferry_test::command_line::first_line;
using ferry_test::command_line::parsed;
using ferry_test::command_line::with_target;
using ::testing::HasSubstr;

// The complete page, compared character by character. The commands appear in the order of Tool's
// alternatives, and a new tool, option or help text has to be entered here as well. The
// description column is set by the longest option, --custom-field with its value name, so a longer
// one would shift the other lines too.
constexpr std::string_view k_root_help =
    "Calls various tools (e.g. static analysis tools like composer outdated, npm outdated or npm "
    "audit) or APIs (e.g. Dependency Track, Icinga) and creates Redmine tickets if necessary\n"
    "\n"
    "Usage: ferrycat [OPTIONS] --project <PROJECT_ID_OR_NAME> --tracker <TRACKER_NAME> --subject "
    "<ISSUE_SUBJECT> <COMMAND>\n"
    "\n"
    "Commands:\n"
    "  composer-outdated  composer outdated\n"
    "  npm-outdated       npm outdated\n"
    "  npm-audit          npm audit\n"
    "  dotnet-outdated    dotnet outdated\n"
    "  deptrack           Dependency Track\n"
    "  icinga2            Icinga2\n"
    "  github             GitHub\n"
    "  artifact-hub       Artifact Hub\n"
    "  content-select     Content Select, requires CONTENT_SELECT_API_KEY environment variable\n"
    "  zot                Vulnerabilities (CVEs) of images in a Zot registry, requires ZOT_API_URL "
    "and optionally ZOT_USERNAME, ZOT_PASSWORD (password or API key) and ZOT_FRONTEND_URL in the "
    "environment, only supports --markup-format markdown\n"
    "\n"
    "Options:\n"
    "      --dry-run                                only print what would be done instead of "
    "actually creating issues\n"
    "  -h, --help                                   Print help\n"
    "  -V, --version                                Print version\n"
    "\n"
    "REDMINE:\n"
    "  -p, --project <PROJECT_ID_OR_NAME>           The redmine project in which the issue should "
    "be created\n"
    "  -t, --tracker <TRACKER_NAME>                 The redmine tracker in which the issue should "
    "be created\n"
    "      --priority <PRIORITY>                    The priority for the issue to be created\n"
    "      --category <CATEGORY_NAME>               The issue category for the issue to be "
    "created\n"
    "      --custom-field <FIELD_NAME=FIELD_VALUE>  Private fields to set on issues to be created\n"
    "  -a, --assignee <ASSIGNEE_NAME>               The redmine user or group to which the issue "
    "should be assigned (only used if a new issue is created), must be the name as shown in the "
    "Redmine interface (display name, not login)\n"
    "      --watcher <WATCHER_NAME>                 A redmine user or group that should be added "
    "as a watch to any newly created issue, must be the name as shown in the Redmine interface "
    "(display name, not login)\n"
    "  -s, --subject <ISSUE_SUBJECT>                The subject of the issue to be created or "
    "updated, for tools that can create multiple issues (e.g. deptrack) this is the prefix for "
    "the subject\n"
    "      --prefix <PREFIX>                        The text to put in the issue description or "
    "comment before the tool output\n"
    "      --suffix <SUFFIX>                        The text to put in the issue description or "
    "comment after the tool output\n"
    "      --create-private-issue                   Create a private issue instead of a public "
    "one, does not affect searching for existing issues\n"
    "      --markup-format <MARKUP_FORMAT>          The markup syntax to generate; must match the "
    "target Redmine server's text formatting setting (textile or common_mark/markdown) [default: "
    "textile]\n"
    "                                               Possible values:\n"
    "                                               - textile:  Redmine Textile (the classic "
    "RedCloth3 formatter)\n"
    "                                               - markdown: Redmine CommonMark/GFM Markdown "
    "(the `common_mark` formatter)\n"
    "\n"
    "REDMINE_URL and REDMINE_API_KEY need to be set in the environment\n";

TEST(CommandTree, RootHelpListsEverythingInOrder) {
  for (const char* flag : {"--help", "-h"}) {
    SCOPED_TRACE(flag);
    const platform::cli::Exit exit = exited({flag});
    // Help that was asked for is a success and goes to standard output, with nothing on standard
    // error.
    EXPECT_EQ(exit.status, 0);
    EXPECT_EQ(exit.err, "");
    EXPECT_EQ(exit.out, k_root_help);
  }
}

// The same page as --help, but as a usage error: status 2 and standard error, so a script that
// passes no arguments notices.
TEST(CommandTree, NoArgumentsPrintsRootHelpOnStandardError) {
  const platform::cli::Exit exit = exited({});
  EXPECT_EQ(exit.status, 2);
  EXPECT_EQ(exit.out, "");
  EXPECT_EQ(exit.err, k_root_help);
}

TEST(CommandTree, BareNestedCommandsPrintTheirHelpOnStandardError) {
  // The tools here whose work sits in nested subcommands, so the name alone is not a complete
  // command.
  for (const char* name : {"icinga2", "github", "artifact-hub"}) {
    SCOPED_TRACE(name);
    // The command's own help page serves as the expected text, which saves a copy of it here.
    const platform::cli::Exit help = exited({name, "--help"});
    ASSERT_EQ(help.status, 0);
    // The Redmine options are given, so the missing nested command is the only thing left to
    // complain about.
    const platform::cli::Exit bare = exited(with_target({name}));
    EXPECT_EQ(bare.status, 2);
    EXPECT_EQ(bare.out, "");
    EXPECT_EQ(bare.err, help.out);
  }
}

TEST(CommandTree, VersionOfRootAndDeptrack) {
  // deptrack has a version of its own and prints it instead of the root's, both with and without
  // the Redmine options in front.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--version"}, "ferrycat 0.14.5\n"},
      {{"-V"}, "ferrycat 0.14.5\n"},
      {{"deptrack", "--version"}, "ferrycat deptrack 0.6.6\n"},
      {with_target({"deptrack", "-V"}), "ferrycat deptrack 0.6.6\n"},
  };
  for (const auto& [args, text] : cases) {
    SCOPED_TRACE(text);
    const platform::cli::Exit exit = exited(args);
    EXPECT_EQ(exit.status, 0);
    EXPECT_EQ(exit.out, text);
  }
  // A subcommand without a version of its own does not inherit the root's flag: --version is then
  // an unknown argument.
  EXPECT_EQ(first_line(exited({"npm-audit", "--version"}).err),
            "error: unexpected argument '--version' found");
}

TEST(CommandTree, UsageErrorsOfTheTree) {
  // Every row fails for one reason. Root options count only before the subcommand, so -p and
  // --dry-run are unknown after npm-audit. A misspelt name is rejected at the root as well as
  // below icinga2, where "hosts" stands for "host".
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {with_target({}),
       "error: 'ferrycat' requires a subcommand but one was not provided [subcommands: "
       "composer-outdated, npm-outdated, npm-audit, dotnet-outdated, deptrack, icinga2, github, "
       "artifact-hub, content-select, zot]"},
      {{"npm-audit", "-p", "web", "-t", "Bug", "-s", "x"}, "error: unexpected argument '-p' found"},
      {with_target({"npm-audit", "--dry-run"}), "error: unexpected argument '--dry-run' found"},
      {with_target({"npm-audit", "extra"}), "error: unexpected argument 'extra' found"},
      {with_target({"npm-adit"}), "error: unrecognized subcommand 'npm-adit'"},
      {with_target({"icinga2", "hosts"}), "error: unrecognized subcommand 'hosts'"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(message);
    const platform::cli::Exit exit = exited(args);
    // Usage errors end with status 2.
    EXPECT_TRUE(ferry_test::exits_with(exit, 2, message));
    // The hint follows each of these messages, whichever level of the tree raised it.
    EXPECT_THAT(exit.err, HasSubstr("\nFor more information, try '--help'.\n"));
  }
}

TEST(CommandTree, EverySubcommandParsesIntoItsVariant) {
  // One row for each tool in the order of Tool's alternatives, with just enough arguments to
  // parse. The position matters: a tool inserted in the middle of the variant needs its row at the
  // same place.
  const std::vector<std::vector<std::string>> cases = {
      {"composer-outdated"},
      {"npm-outdated"},
      {"npm-audit"},
      {"dotnet-outdated"},
      {"deptrack", "--deptrack-project-name", "shop"},
      {"icinga2", "host", "true"},
      {"github",
       "release",
       "--owner",
       "o",
       "--repository",
       "r",
       "--latest-known-release-tag",
       "v1"},
      {"artifact-hub",
       "helm",
       "--repository",
       "r",
       "--package",
       "p",
       "--latest-known-version",
       "1"},
      {"content-select",
       "--mailing-type",
       "toc",
       "--sent-status",
       "SENT",
       "--frontend-id",
       "1",
       "--limit",
       "2",
       "--state-file",
       "s.json",
       "--max-age",
       "1d"},
      {"zot", "--repository", "r"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].front());
    const Options options = parsed(with_target(cases[i]));
    // The row number is the expected variant index: "deptrack" is row 4 and must give alternative
    // 4. That catches a command whose arguments are read into a neighbouring type.
    EXPECT_EQ(options.tool.index(), i);
    // Checks the way back too: the parsed tool must report the name it was called by.
    EXPECT_EQ(subcommand_name(options.tool), cases[i].front());
  }
}

TEST(CommandTree, SubcommandHelpListsOptionsInDefinitionOrder) {
  // Each row holds the path to a command and pieces of its help page in their order of appearance.
  // The first piece is the about text that opens the page; the others pick out options, defaults
  // and listed values, so the full pages need not be repeated. The two spaces after
  // --issue-for-outdated-only show that no value name follows the flag.
  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases = {
      {{"composer-outdated"}, {"composer outdated\n", "-i, --ignore <PACKAGE_NAME>"}},
      {{"dotnet-outdated"},
       {"dotnet outdated\n",
        "-i, --include-auto-references",
        "--pre-release <VALUE>",
        "--include <PACKAGE_NAME>",
        "--exclude <PACKAGE_NAME>",
        "-t, --transitive",
        "--transitive-depth <DEPTH>",
        "--version-lock <LOCK>",
        "--input-dir <DIRECTORY>"}},
      {{"deptrack"},
       {"Dependency Track\n",
        "--deptrack-project-name <DEPTRACK_PROJECT_NAME>",
        "--issue-for-outdated-only  ",
        "-V, --version"}},
      {{"icinga2"},
       {"Icinga2\n", "  host     search for a host", "  service  search for a service"}},
      {{"icinga2", "service"},
       {"search for a service\n",
        "Usage: ferrycat icinga2 service [OPTIONS] <FILTER>",
        "<FILTER>",
        "--filter-var <VAR_NAME=JSON_VAR_VALUE>"}},
      {{"github", "release"},
       {"search for a release\n",
        "--owner <OWNER>",
        "--repository <REPOSITORY>",
        "--drafts",
        "--prereleases",
        "--latest-known-release-tag <LATEST_KNOWN_RELEASE_TAG>"}},
      {{"artifact-hub"}, {"Artifact Hub\n", "  helm  search for a helm chart"}},
      {{"artifact-hub", "helm"},
       {"search for a helm chart\n",
        "--repository <REPOSITORY>",
        "--package <PACKAGE>",
        "--prereleases",
        "--latest-known-version <LATEST_KNOWN_VERSION>"}},
      {{"content-select"},
       {"Content Select, requires CONTENT_SELECT_API_KEY environment variable\n",
        "--mailing-type <MAILING_TYPE>",
        "- activation: Activation",
        "- toc:        TOC",
        "- contract:   Contract",
        "--sent-status <SENT_STATUS>",
        "- SENT:              sent",
        "- NOT_SENT:          not sent",
        "- TO_AUTHORIZE:      to authorize",
        "- TO_AUTHORIZE_SENT: to authorize sent",
        "--frontend-id <FRONTEND_ID>",
        "--limit <LIMIT>",
        "--state-file <STATE_FILE>",
        "--max-age <MAX_AGE>"}},
      {{"zot"},
       {"Vulnerabilities (CVEs) of images in a Zot registry",
        "--repository <REPOSITORY>",
        "--tag-regex <TAG_REGEX>",
        "--min-severity <MIN_SEVERITY>",
        "[default: unknown]",
        "- unknown:  severity unknown (no CVSS score)",
        "- low:      low severity",
        "- medium:   medium severity",
        "- high:     high severity",
        "- critical: critical severity"}},
  };
  for (const auto& [path, fragments] : cases) {
    SCOPED_TRACE(path.back());
    std::vector<std::string> args = path;
    args.emplace_back("--help");
    const platform::cli::Exit exit = exited(args);
    // A failed parse would leave no page to search, so the test stops here instead of reporting
    // every piece as missing.
    ASSERT_EQ(exit.status, 0);
    // The page starts with the tree's about text, which replaced the group's own.
    EXPECT_EQ(exit.out.rfind(fragments.front(), 0), 0u) << exit.out;
    // End of the last piece found; the next search starts there, which is what checks the order.
    std::size_t at = 0;
    for (const auto& fragment : fragments) {
      // A piece that occurs only before `at` counts as missing. For icinga2, "  service" has to
      // come after the end of "  host     search for a host".
      const std::size_t found = exit.out.find(fragment, at);
      EXPECT_NE(found, std::string::npos) << "'" << fragment << "' missing or out of order in\n"
                                          << exit.out;
      // After a miss the position stays put, so one absent piece does not make the ones behind it
      // fail as well.
      at = found == std::string::npos ? at : found + fragment.size();
    }
  }
}

TEST(CommandTree, OptionsHaveADebugForm) {
  // --dry-run belongs to the root and so stands in front of "zot".
  const Options options = parsed(with_target({"--dry-run", "zot", "--repository", "r"}));
  // Spelled out in full, so it also pins the defaults: options not given print None, an empty list
  // or an empty string, the severity is Unknown and the markup format Textile. A field added to
  // one of these records changes this text.
  EXPECT_EQ(platform::debug::to_string(options),
            "Options { dry_run: true, tool: Zot(ZotOptions { repository: \"r\", tag_regex: None, "
            "min_severity: Unknown }), redmine: RedmineOptions { project_id_or_name: \"web\", "
            "tracker_name: \"Bug\", priority: None, category: None, custom_fields: None, "
            "assignee_name: None, watchers: [], issue_subject: \"Outdated\", prefix: \"\", suffix: "
            "\"\", create_private_issue: false, markup_format: Textile } }");
}

TEST(CommandTree, EachKindOfSubcommandHasItsDebugForm) {
  // Covers the three forms ToolForm writes. A tool without options is its bare name, and the ",
  // redmine: " right behind it shows that no parentheses follow. A tool with one set of options
  // wraps that record. For icinga2 and github the record of the chosen nested command is printed
  // directly inside the tool's name.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"npm-audit"}, "tool: NpmAudit, redmine: "},
      {{"npm-outdated"}, "tool: NpmOutdated, redmine: "},
      {{"composer-outdated", "-i", "a"},
       "tool: ComposerOutdated(ComposerOutdatedOptions { ignored_packages: [\"a\"] }), "},
      {{"icinga2", "host", "true"}, "tool: Icinga2(Icinga2HostOptions { filter: \"true\""},
      {{"github",
        "release",
        "--owner",
        "o",
        "--repository",
        "r",
        "--latest-known-release-tag",
        "v1"},
       "tool: GitHub(GitHubReleaseOptions { owner: \"o\""},
  };
  for (const auto& [args, fragment] : cases) {
    SCOPED_TRACE(args.front());
    // Only the tool's part is compared, since the test above already covers the rest of the
    // record.
    EXPECT_THAT(platform::debug::to_string(parsed(with_target(args))), HasSubstr(fragment));
  }
}

} // namespace
} // namespace ferrycat::options
