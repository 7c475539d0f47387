/*
 * Checks how command lines become RedmineOptions, and which message and exit status a bad one
 * gives. Most tests go through the whole parser by way of parsed, for accepted lines, or exited,
 * for refused ones. with_target puts the required project, tracker and subject in front of a
 * test's own arguments, so a test that sets or omits these itself passes a plain list. Two tests
 * call parse_key_val and from_arg_matches_mut directly to pin down their own errors.
 */
#include "src/command_line_test_support.hpp"
#include "src/options/redmine_options.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <gtest/gtest.h>

namespace ferrycat::options {
namespace {

using ferry_test::command_line::exited;
using ferry_test::command_line::parsed;
using ferry_test::command_line::with_target;

// The values "web", "Bug" and "Outdated" come from with_target.
TEST(RedmineOptions, OnlyTheRequiredOptionsLeaveEverythingElseEmpty) {
  const Options options = parsed(with_target({"npm-audit"}));
  const RedmineOptions& r = options.redmine;
  EXPECT_EQ(r.project_id_or_name, "web");
  EXPECT_EQ(r.tracker_name, "Bug");
  EXPECT_EQ(r.issue_subject, "Outdated");
  // An option that was not given stays std::nullopt, so later code can tell it from an empty
  // value. Prefix and suffix are plain strings instead: leaving them out and passing "" give the
  // same result.
  EXPECT_EQ(r.priority, std::nullopt);
  EXPECT_EQ(r.category, std::nullopt);
  EXPECT_EQ(r.custom_fields, std::nullopt);
  EXPECT_EQ(r.assignee_name, std::nullopt);
  EXPECT_TRUE(r.watchers.empty());
  EXPECT_EQ(r.prefix, "");
  EXPECT_EQ(r.suffix, "");
  EXPECT_FALSE(r.create_private_issue);
  // Textile is the markup when no format is named.
  EXPECT_EQ(r.markup_format, markup::MarkupFormat::Textile);
  EXPECT_FALSE(options.dry_run);
  EXPECT_TRUE(std::holds_alternative<npm::AuditSubcommand>(options.tool));
}

// Gives each option a value other than its default, except the empty prefix, which shows that ""
// is accepted as an argument. The list spells out its own project, tracker and subject, since
// adding them through with_target would repeat them and be refused.
TEST(RedmineOptions, EveryOptionIsRead) {
  const Options options = parsed({"--dry-run",
                                  "--project",
                                  "7",
                                  "--tracker",
                                  "Inbox",
                                  "--priority",
                                  "High",
                                  "--category",
                                  "Ops",
                                  "--custom-field",
                                  "Team=a=b",
                                  "-a",
                                  "Jane Doe",
                                  "--watcher",
                                  "Z",
                                  "--watcher",
                                  "A",
                                  "--watcher",
                                  "M",
                                  "--subject",
                                  "S",
                                  "--prefix",
                                  "",
                                  "--suffix",
                                  "after",
                                  "--create-private-issue",
                                  "--markup-format",
                                  "markdown",
                                  "npm-outdated"});
  const RedmineOptions& r = options.redmine;
  EXPECT_TRUE(options.dry_run);
  EXPECT_EQ(r.project_id_or_name, "7");
  EXPECT_EQ(r.tracker_name, "Inbox");
  EXPECT_EQ(r.priority, "High");
  EXPECT_EQ(r.category, "Ops");
  // Split at the first "=", the value keeping the second.
  EXPECT_EQ(r.custom_fields, (std::map<std::string, std::string>{{"Team", "a=b"}}));
  EXPECT_EQ(r.assignee_name, "Jane Doe");
  // Watchers may be repeated and keep the command-line order; "Z", "A", "M" is unsorted so that
  // any sorting would show.
  EXPECT_EQ(r.watchers, (std::vector<std::string>{"Z", "A", "M"}));
  EXPECT_EQ(r.issue_subject, "S");
  EXPECT_EQ(r.prefix, "");
  EXPECT_EQ(r.suffix, "after");
  EXPECT_TRUE(r.create_private_issue);
  EXPECT_EQ(r.markup_format, markup::MarkupFormat::Markdown);
  // The subcommand's name selects the alternative held in options.tool.
  EXPECT_TRUE(std::holds_alternative<npm::OutdatedSubcommand>(options.tool));
}

// Either side of the "=" may be empty: "=v" gives an empty key and "k=" an empty value. Only a
// text without any "=" is refused.
TEST(RedmineOptions, ParseKeyValSplitsAtTheFirstEquals) {
  EXPECT_EQ(parse_key_val("a=b=c"), (std::pair<std::string, std::string>{"a", "b=c"}));
  EXPECT_EQ(parse_key_val("=v"), (std::pair<std::string, std::string>{"", "v"}));
  EXPECT_EQ(parse_key_val("k="), (std::pair<std::string, std::string>{"k", ""}));
  // This message reappears in the usage error for --custom-field below, after the option's name
  // and the refused value.
  FERRY_EXPECT_THROW_MSG(parse_key_val("novalue"),
                         platform::cli::InvalidValue,
                         "invalid KEY=value: no `=` found in `novalue`");
}

TEST(RedmineOptions, UsageErrors) {
  // Each case pairs the arguments with the error text expected for them. A second --project
  // collides with the one from with_target. "Markdown" fails because format names are matched with
  // their case. One missing option gives the singular wording, and three give the plural with the
  // options in a fixed order. The byte 0xFF cannot occur in UTF-8, so "w\xff" is refused before it
  // can become a project name.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {with_target({"--project", "x", "npm-audit"}),
       "error: the argument '--project <PROJECT_ID_OR_NAME>' cannot be used multiple times"},
      {with_target({"--create-private-issue", "--create-private-issue", "npm-audit"}),
       "error: the argument '--create-private-issue' cannot be used multiple times"},
      {with_target({"--custom-field", "novalue", "npm-audit"}),
       "error: invalid value 'novalue' for '--custom-field <FIELD_NAME=FIELD_VALUE>': invalid "
       "KEY=value: no `=` found in `novalue`"},
      {with_target({"--markup-format", "Markdown", "npm-audit"}),
       "error: invalid value 'Markdown' for '--markup-format <MARKUP_FORMAT>' [possible values: "
       "textile, markdown]"},
      {{"-p", "web", "-s", "x", "npm-audit"},
       "error: the following required argument was not provided: --tracker <TRACKER_NAME>"},
      {{"npm-audit"},
       "error: the following required arguments were not provided: --project "
       "<PROJECT_ID_OR_NAME>, --tracker <TRACKER_NAME>, --subject <ISSUE_SUBJECT>"},
      {{"-p", "w\xff", "-t", "Bug", "-s", "x", "npm-audit"},
       "error: invalid UTF-8 was detected in the value of '--project <PROJECT_ID_OR_NAME>'"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(message);
    // Usage errors end with status 2, unlike the status 1 of a DirectExit.
    EXPECT_TRUE(ferry_test::exits_with(exited(args), 2, message));
  }
}

// Empty matches skip the parser's own check for required options, so the reading itself has to
// report the gap. It names the field, project_id_or_name, not the option --project, and stops at
// the first one missing.
TEST(RedmineOptions, ReadingBackNamesTheMissingField) {
  platform::cli::ArgMatches empty;
  FERRY_EXPECT_THROW_MSG(RedmineOptions::from_arg_matches_mut(empty),
                         platform::cli::Error,
                         "the following required argument was not provided: project_id_or_name");
}

} // namespace
} // namespace ferrycat::options
