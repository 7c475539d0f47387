/*
 * Turns subcommand arguments into typed option structs and checks the fields, the defaults and the
 * exact error texts. Accepted command lines go through with_target and parsed, and tool_of unpacks
 * the result; rejected ones go through exited, where the status has to be 2. The parsers for
 * filter variables and Zot severities are also called directly, which covers edge cases without a
 * whole command line. The tests share no state, so their order does not matter.
 */
#include "src/command_line.hpp"
#include "src/command_line_test_support.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ferrycat::options {
namespace {

using ferry_test::command_line::exited;
using ferry_test::command_line::parsed;
using ferry_test::command_line::with_target;
using ::testing::StartsWith;

// The rest list starts with the subcommand's name. std::get throws std::bad_variant_access when
// another subcommand was chosen, so naming T also checks that the name leads to the right type.
template <class T> T tool_of(const std::vector<std::string>& rest) {
  return std::get<T>(parsed(with_target(rest)).tool);
}

TEST(ComposerOptions, IgnoreIsRepeatable) {
  // Without the option the list is empty; it is not an error to leave it out.
  EXPECT_TRUE(
      tool_of<composer::Subcommand>({"composer-outdated"}).options.ignored_packages.empty());
  // Both spellings feed one list. B is given before A so that a sorted result would fail: the
  // order typed has to survive.
  EXPECT_EQ(tool_of<composer::Subcommand>({"composer-outdated", "-i", "B", "--ignore", "A"})
                .options.ignored_packages,
            (std::vector<std::string>{"B", "A"}));
}

TEST(DotnetOptions, DefaultsAndValues) {
  // Only the subcommand's name is given, so every field checked below shows its default.
  const DotnetOutdatedOptions none = tool_of<dotnet::Subcommand>({"dotnet-outdated"}).options;
  EXPECT_FALSE(none.include_auto_references);
  EXPECT_EQ(none.pre_release, PreRelease::Auto);
  EXPECT_TRUE(none.include.empty());
  EXPECT_TRUE(none.exclude.empty());
  EXPECT_FALSE(none.transitive);
  // The depth is 1 even while transitive is false, so the depth alone does not tell whether
  // transitive packages were asked for.
  EXPECT_EQ(none.transitive_depth, 1u);
  EXPECT_EQ(none.version_lock, VersionLock::None);
  // An absent directory is nullopt, not an empty path.
  EXPECT_EQ(none.input_dir, std::nullopt);

  // Here -i switches on include_auto_references, while for composer-outdated it takes a package to
  // ignore: short names belong to their subcommand. The -t is needed because --transitive-depth is
  // refused without it.
  const DotnetOutdatedOptions all = tool_of<dotnet::Subcommand>({"dotnet-outdated",
                                                                 "-i",
                                                                 "--pre-release",
                                                                 "always",
                                                                 "--include",
                                                                 "A",
                                                                 "--include",
                                                                 "B",
                                                                 "--exclude",
                                                                 "C",
                                                                 "-t",
                                                                 "--transitive-depth",
                                                                 "3",
                                                                 "--version-lock",
                                                                 "minor",
                                                                 "--input-dir",
                                                                 "src/app"})
                                        .options;
  EXPECT_TRUE(all.include_auto_references);
  EXPECT_EQ(all.pre_release, PreRelease::Always);
  // Repeated --include values add up instead of the last one winning.
  EXPECT_EQ(all.include, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(all.exclude, std::vector<std::string>{"C"});
  EXPECT_TRUE(all.transitive);
  EXPECT_EQ(all.transitive_depth, 3u);
  EXPECT_EQ(all.version_lock, VersionLock::Minor);
  EXPECT_EQ(all.input_dir, std::filesystem::path("src/app"));

  // -t without a depth keeps the default of 1.
  EXPECT_EQ(tool_of<dotnet::Subcommand>({"dotnet-outdated", "-t"}).options.transitive_depth, 1u);
}

TEST(DotnetOptions, UsageErrors) {
  // The choice is compared with its case, so 'Always' fails where 'always' passes.
  EXPECT_TRUE(ferry_test::exits_with(
      exited(with_target({"dotnet-outdated", "--pre-release", "Always"})),
      2,
      "error: invalid value 'Always' for '--pre-release <VALUE>' [possible values: "
      "never, auto, always]"));
  // A valid depth is still refused without the flag. The message names the long form --transitive,
  // although -t satisfies it too.
  EXPECT_TRUE(ferry_test::exits_with(
      exited(with_target({"dotnet-outdated", "--transitive-depth", "3"})),
      2,
      "error: the argument '--transitive-depth <DEPTH>' requires '--transitive'"));
  // The = form ties -1 to the option, so the test reaches the number check whatever a separate
  // word with a leading dash would mean. -t is present so that the missing flag cannot be the
  // error instead.
  EXPECT_TRUE(ferry_test::exits_with(
      exited(with_target({"dotnet-outdated", "-t", "--transitive-depth=-1"})),
      2,
      "error: invalid value '-1' for '--transitive-depth <DEPTH>': expected a "
      "decimal integer from 0 to 18446744073709551615"));
  // A lock can be none, major or minor; patch is a plausible guess that has to fail and list the
  // choices.
  EXPECT_TRUE(ferry_test::exits_with(
      exited(with_target({"dotnet-outdated", "--version-lock", "patch"})),
      2,
      "error: invalid value 'patch' for '--version-lock <LOCK>' [possible values: "
      "none, major, minor]"));
}

TEST(DeptrackOptions, NameIsRequiredAndFlagDefaultsToFalse) {
  // The name holds a space to show that one argument stays one value and is not split.
  const DeptrackOptions off =
      tool_of<deptrack::Subcommand>({"deptrack", "--deptrack-project-name", "web shop"}).options;
  EXPECT_EQ(off.deptrack_project_name, "web shop");
  EXPECT_FALSE(off.issue_for_outdated_only);
  EXPECT_TRUE(tool_of<deptrack::Subcommand>(
                  {"deptrack", "--deptrack-project-name", "x", "--issue-for-outdated-only"})
                  .options.issue_for_outdated_only);
  // The flag does not stand in for the name: the project name is required whatever else is given.
  EXPECT_TRUE(ferry_test::exits_with(exited(with_target({"deptrack", "--issue-for-outdated-only"})),
                                     2,
                                     "error: the following required argument was not provided: "
                                     "--deptrack-project-name <DEPTRACK_PROJECT_NAME>"));
}

TEST(Icinga2Options, FilterAndFilterVars) {
  // The options are themselves a variant, so the outer std::get also checks that the word host
  // picks the host alternative. The filter is positional and the variables are JSON, hence the
  // inner quotes around web01.
  const auto host = std::get<Icinga2HostOptions>(tool_of<icinga2::Subcommand>({"icinga2",
                                                                               "host",
                                                                               "host.name == name",
                                                                               "--filter-var",
                                                                               "name=\"web01\"",
                                                                               "--filter-var",
                                                                               "x=[1,2]",
                                                                               "--filter-var",
                                                                               "name=2"})
                                                     .options);
  EXPECT_EQ(host.filter, "host.name == name");
  // ASSERT stops the test here on a wrong size, since the indexes below would read past the end of
  // a shorter list.
  ASSERT_EQ(host.filter_vars.size(), 3u);
  // The JSON quotes are consumed: the value is the string web01 without them.
  EXPECT_EQ(host.filter_vars[0], (FilterVar{"name", "web01"}));
  // The value is a real array of two numbers, not the text [1,2].
  EXPECT_EQ(host.filter_vars[1], (FilterVar{"x", nlohmann::json::array({1, 2})}));
  // A repeated name stays in the list twice, in order.
  EXPECT_EQ(host.filter_vars[2], (FilterVar{"name", 2}));

  // The service form takes the same positional filter, and its variables may be left out.
  const auto service = std::get<Icinga2ServiceOptions>(
      tool_of<icinga2::Subcommand>({"icinga2", "service", "f"}).options);
  EXPECT_EQ(service.filter, "f");
  EXPECT_TRUE(service.filter_vars.empty());
}

TEST(Icinga2Options, ParseKeyValueAcceptsOneJsonDocument) {
  // The key may be empty; only the = is needed to split the text.
  EXPECT_EQ(parse_key_value("=1"), (FilterVar{"", 1}));
  // Objects and null are accepted as well, so a value is not limited to strings and numbers.
  EXPECT_EQ(parse_key_value("o={\"a\":null}"), (FilterVar{"o", {{"a", nullptr}}}));
  // The split is at the first =, so the one inside the quotes stays in the value. Spaces around
  // the JSON value are allowed.
  EXPECT_EQ(parse_key_value("s= \"x=y\" "), (FilterVar{"s", "x=y"}));
  // In turn: text without JSON quotes, a second = that leaves b=1 as the value, no value at all,
  // two documents in one, a trailing comma, and 200 nested arrays, which are well formed but too
  // deep.
  const std::vector<std::string> rejected = {"name=web01",
                                             "a=b=1",
                                             "e=",
                                             "t=1 2",
                                             "d=[1,]",
                                             "deep=" + std::string(200, '[') +
                                                 std::string(200, ']')};
  for (const auto& text : rejected) {
    // Names the text in a failure message, since the loop runs the same checks for all of them.
    SCOPED_TRACE(text);
    const std::string display =
        ferry_test::display_of<platform::cli::InvalidValue>([&] { parse_key_value(text); });
    EXPECT_THAT(display, StartsWith("invalid JSON VALUE: "));
    // The wording after the prefix is left open, but there has to be some detail.
    EXPECT_GT(display.size(), std::string("invalid JSON VALUE: ").size());
  }
  // Without an = there is no value to parse, so this message differs from the JSON one and quotes
  // the whole text.
  FERRY_EXPECT_THROW_MSG(parse_key_value("novalue"),
                         platform::cli::InvalidValue,
                         "invalid KEY=value: no `=` found in `novalue`");
}

TEST(Icinga2Options, UsageErrors) {
  // The missing argument is shown as <FILTER> without dashes, because it is positional.
  EXPECT_TRUE(
      ferry_test::exits_with(exited(with_target({"icinga2", "host"})),
                             2,
                             "error: the following required argument was not provided: <FILTER>"));
  // The parser's own message is appended after the option's prefix, so changing the text in
  // parse_key_value changes this one too.
  EXPECT_TRUE(ferry_test::exits_with(
      exited(with_target({"icinga2", "host", "f", "--filter-var", "novalue"})),
      2,
      "error: invalid value 'novalue' for '--filter-var <VAR_NAME=JSON_VAR_VALUE>': "
      "invalid KEY=value: no `=` found in `novalue`"));
  // Status and text are checked by hand here because the message ends in JSON detail that is not
  // pinned down; only its start is compared.
  const platform::cli::Exit exit =
      exited(with_target({"icinga2", "host", "f", "--filter-var", "name=web01"}));
  EXPECT_EQ(exit.status, 2);
  EXPECT_THAT(exit.err,
              StartsWith("error: invalid value 'name=web01' for '--filter-var "
                         "<VAR_NAME=JSON_VAR_VALUE>': invalid JSON VALUE: "));
}

TEST(ReleaseOptions, GitHubAndHelm) {
  // Only --drafts is given, so a mix-up with --prereleases would show in the two flag checks
  // below.
  const auto release =
      std::get<GitHubReleaseOptions>(tool_of<github::Subcommand>({"github",
                                                                  "release",
                                                                  "--owner",
                                                                  "o",
                                                                  "--repository",
                                                                  "r",
                                                                  "--latest-known-release-tag",
                                                                  "v1.2",
                                                                  "--drafts"})
                                         .options);
  EXPECT_EQ(release.owner, "o");
  EXPECT_EQ(release.repository, "r");
  EXPECT_TRUE(release.drafts);
  EXPECT_FALSE(release.prereleases);
  EXPECT_EQ(release.latest_known_release_tag, "v1.2");

  // Helm packages sit behind a second word after artifact-hub, and std::get fails if another kind
  // was chosen.
  const auto helm =
      std::get<HelmOptions>(tool_of<artifacthub::Subcommand>({"artifact-hub",
                                                              "helm",
                                                              "--repository",
                                                              "r",
                                                              "--package",
                                                              "p",
                                                              "--latest-known-version",
                                                              "1.0",
                                                              "--prereleases"})
                                .options);
  EXPECT_EQ(helm.repository, "r");
  EXPECT_EQ(helm.package, "p");
  EXPECT_TRUE(helm.prereleases);
  EXPECT_EQ(helm.latest_known_version, "1.0");

  // The last known tag has no default, so a command line with just owner and repository is
  // refused.
  EXPECT_TRUE(ferry_test::exits_with(
      exited(with_target({"github", "release", "--owner", "o", "--repository", "r"})),
      2,
      "error: the following required argument was not provided: "
      "--latest-known-release-tag <LATEST_KNOWN_RELEASE_TAG>"));
}

// Builds a complete content-select command line from valid defaults with some values replaced. All
// six options are required, so a test that changes one value knows that a failure comes from that
// value. For example, {{"--limit", "5"}} yields the same words with 5 in place of the 0 after
// --limit.
std::vector<std::string>
content_select(const std::vector<std::pair<std::string, std::string>>& changes) {
  // A vector of pairs keeps the arguments in this order, which a map would sort by name.
  std::vector<std::pair<std::string, std::string>> options = {{"--mailing-type", "toc"},
                                                              {"--sent-status", "NOT_SENT"},
                                                              {"--frontend-id", "0"},
                                                              {"--limit", "0"},
                                                              {"--state-file", "state.json"},
                                                              {"--max-age", "2d"}};
  for (const auto& [name, value] : changes) {
    for (auto& option : options) {
      // Only names already in the list are replaced; an unknown one changes nothing, so a misspelt
      // name silently leaves the defaults in place. If a name occurs twice in changes, the later
      // value wins.
      if (option.first == name) {
        option.second = value;
      }
    }
  }
  std::vector<std::string> args = {"content-select"};
  // Name and value become two separate words, so an empty value still reaches the parser as an
  // argument, as the --state-file case below needs.
  for (const auto& [name, value] : options) {
    args.push_back(name);
    args.push_back(value);
  }
  return args;
}

TEST(ContentSelectOptions, ValuesAreRead) {
  const ContentSelectOptions o = tool_of<content_select::Subcommand>(content_select({})).options;
  EXPECT_EQ(o.mailing_type, MailingType::Toc);
  EXPECT_EQ(o.sent_status, SentStatus::NotSent);
  // Zero is a valid id and a valid limit, not a sign that the option is missing.
  EXPECT_EQ(o.frontend_id, 0u);
  EXPECT_EQ(o.limit, 0u);
  EXPECT_EQ(o.state_file, std::filesystem::path("state.json"));
  // 2d is 2 * 86,400 = 172,800 seconds.
  EXPECT_EQ(o.max_age, (human_duration::Duration{172'800, 0}));

  const ContentSelectOptions other =
      tool_of<content_select::Subcommand>(content_select({{"--mailing-type", "contract"},
                                                          {"--sent-status", "TO_AUTHORIZE_SENT"},
                                                          {"--frontend-id", "18446744073709551615"},
                                                          {"--max-age", "2"}}))
          .options;
  EXPECT_EQ(other.mailing_type, MailingType::Contract);
  EXPECT_EQ(other.sent_status, SentStatus::ToAuthorizeSent);
  // 2^64 - 1 is the largest number accepted; one more is among the rejected values below.
  EXPECT_EQ(other.frontend_id, 18'446'744'073'709'551'615u);
  // A number without a unit counts as seconds, so 2 means two seconds and not two days.
  EXPECT_EQ(other.max_age, (human_duration::Duration{2, 0}));
}

TEST(ContentSelectOptions, RejectedValues) {
  // The three shared endings keep the messages below short; mailing types are typed in lower case,
  // statuses in upper case.
  const std::string type_values = "[possible values: activation, toc, contract]";
  const std::string status_values =
      "[possible values: SENT, NOT_SENT, TO_AUTHORIZE, TO_AUTHORIZE_SENT]";
  const std::string number = "expected a decimal integer from 0 to 18446744073709551615";
  // Each entry pairs one changed option with its full message. The number cases are one above the
  // maximum, an explicit plus sign and a decimal point; a parser built on strtoull would let the
  // sign through. The position in the fortnights message counts from 0: the unit starts at index 2
  // of the text.
  const std::vector<std::pair<std::pair<std::string, std::string>, std::string>> cases = {
      {{"--mailing-type", "TOC"},
       "error: invalid value 'TOC' for '--mailing-type <MAILING_TYPE>' " + type_values},
      {{"--mailing-type", "Activation"},
       "error: invalid value 'Activation' for '--mailing-type <MAILING_TYPE>' " + type_values},
      {{"--sent-status", "not_sent"},
       "error: invalid value 'not_sent' for '--sent-status <SENT_STATUS>' " + status_values},
      {{"--sent-status", "sent"},
       "error: invalid value 'sent' for '--sent-status <SENT_STATUS>' " + status_values},
      {{"--limit", "18446744073709551616"},
       "error: invalid value '18446744073709551616' for '--limit <LIMIT>': " + number},
      {{"--limit", "+1"}, "error: invalid value '+1' for '--limit <LIMIT>': " + number},
      {{"--frontend-id", "1.0"},
       "error: invalid value '1.0' for '--frontend-id <FRONTEND_ID>': " + number},
      {{"--state-file", ""},
       "error: invalid value '' for '--state-file <STATE_FILE>': the path must not be empty"},
      {{"--max-age", "5 fortnights"},
       "error: invalid value '5 fortnights' for '--max-age <MAX_AGE>': invalid duration: unknown "
       "time unit `fortnights` at position 2"},
      {{"--max-age", "99999999999999999999999s"},
       "error: invalid value '99999999999999999999999s' for '--max-age <MAX_AGE>': duration out "
       "of range: longer than 18446744073709551615 seconds"},
  };
  // A single option differs from the valid set, so the expected message can only stem from it.
  for (const auto& [change, message] : cases) {
    EXPECT_TRUE(ferry_test::exits_with(exited(with_target(content_select({change}))), 2, message));
  }
}

TEST(ContentSelectOptions, EveryOptionIsRequired) {
  // The missing options are reported together in one message, not one per run, and --mailing-type
  // is absent from it because it was given.
  EXPECT_TRUE(ferry_test::exits_with(
      exited(with_target({"content-select", "--mailing-type", "toc"})),
      2,
      "error: the following required arguments were not provided: --sent-status "
      "<SENT_STATUS>, --frontend-id <FRONTEND_ID>, --limit <LIMIT>, --state-file "
      "<STATE_FILE>, --max-age <MAX_AGE>"));
}

TEST(ZotOptions, SeverityTextsAndTheRegistryMapping) {
  // The order of the enumerators carries meaning: build_image_report filters with < and sorts with
  // >. Unknown is lowest, so a minimum of Unknown lets everything through.
  EXPECT_LT(Severity::Unknown, Severity::Low);
  EXPECT_LT(Severity::Low, Severity::Medium);
  EXPECT_LT(Severity::Medium, Severity::High);
  EXPECT_LT(Severity::High, Severity::Critical);
  // Joining both forms into one string checks all ten texts at once and shows them side by side on
  // a failure.
  std::string texts;
  for (const auto s :
       {Severity::Unknown, Severity::Low, Severity::Medium, Severity::High, Severity::Critical}) {
    texts += std::string(as_str(s)) + "/" + std::string(abbreviation(s)) + " ";
  }
  EXPECT_EQ(texts, "UNKNOWN/U LOW/L MEDIUM/M HIGH/H CRITICAL/C ");
  struct Case {
    // The text is optional because a CVE entry may come without a severity.
    std::optional<std::string_view> text;
    Severity severity;
  };
  // Case is ignored, but nothing else is: a trailing space, an unfamiliar word, empty or absent
  // text and a non-ASCII letter in place of the i all give Unknown instead of an error.
  const Case cases[] = {
      {"critical", Severity::Critical},
      {"Critical", Severity::Critical},
      {"CRITICAL", Severity::Critical},
      {"low", Severity::Low},
      {"mEdIuM", Severity::Medium},
      {"High", Severity::High},
      {"Critical ", Severity::Unknown},
      {"moderate", Severity::Unknown},
      {"", Severity::Unknown},
      {std::nullopt, Severity::Unknown},
      {"UNKNOWN", Severity::Unknown},
      {"h\xC4\xB1gh", Severity::Unknown},
  };
  for (const auto& c : cases) {
    // The placeholder keeps the absent case apart from the empty text in a failure message.
    SCOPED_TRACE(c.text.value_or("<absent>"));
    EXPECT_EQ(severity_from_zot(c.text), c.severity);
  }
}

TEST(ZotOptions, SeverityValues) {
  const ZotOptions plain = tool_of<zot::Subcommand>({"zot", "--repository", "qorp/debian"}).options;
  EXPECT_EQ(plain.repository, "qorp/debian");
  EXPECT_EQ(plain.tag_regex, std::nullopt);
  // Without --min-severity the minimum is the lowest level, so no CVE is filtered out.
  EXPECT_EQ(plain.min_severity, Severity::Unknown);
  const ZotOptions high =
      tool_of<zot::Subcommand>(
          {"zot", "--repository", "r", "--tag-regex", "v.*", "--min-severity", "high"})
          .options;
  // The pattern is kept as text here; zot::collect compiles it.
  EXPECT_EQ(high.tag_regex, "v.*");
  EXPECT_EQ(high.min_severity, Severity::High);
  // Severities typed by the user have to be lower case, unlike those passed to severity_from_zot,
  // which ignores case.
  EXPECT_TRUE(ferry_test::exits_with(
      exited(with_target({"zot", "--repository", "r", "--min-severity", "HIGH"})),
      2,
      "error: invalid value 'HIGH' for '--min-severity <MIN_SEVERITY>' [possible "
      "values: unknown, low, medium, high, critical]"));
}

} // namespace
} // namespace ferrycat::options
