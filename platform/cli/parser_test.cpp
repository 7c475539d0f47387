/*
 * Runs word lists through the parser against one shared test tree and checks either the values
 * read back or the exit. Successful cases go through `parsed` and failing, help or version cases
 * through `exited`; each of them records a test failure when the other outcome comes. Reading
 * removes values, so the order of the reads within a test matters.
 */
#include "platform/cli/parser.hpp"
#include "platform/cli/test_tree.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::cli {
namespace {

using ferry_test::cli::Colour;
using ferry_test::cli::tool_tree;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The tree is built once and shared by these tests, which works because parsing takes it as const.
// The words die when this returns, so results must own their values.
ParseResult run(std::vector<std::string> args) {
  static const Command tree = tool_tree();
  return parse(tree, args);
}

// ADD_FAILURE does not stop the test, so empty matches are returned to let it go on to its own
// checks.
ArgMatches parsed(std::vector<std::string> args) {
  ParseResult result = run(std::move(args));
  if (auto* exit = std::get_if<Exit>(&result)) {
    ADD_FAILURE() << "unexpected exit " << exit->status << ": " << exit->err;
    return {};
  }
  return std::move(std::get<ArgMatches>(result));
}

Exit exited(std::vector<std::string> args) {
  ParseResult result = run(std::move(args));
  if (auto* exit = std::get_if<Exit>(&result)) {
    return *exit;
  }
  ADD_FAILURE() << "expected an exit";
  return {};
}

// Text without a newline is returned whole, as `find` then gives npos.
std::string first_line(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

// Covers the spellings of a value in one line: next word, '=' form, and short and long names.
// Words after "run" belong to the subcommand, whose values are read from its own matches.
TEST(Parser, ReadsValuesFlagsDefaultsAndSubcommand) {
  ArgMatches m = parsed({"--verbose",
                         "-n",
                         "box",
                         "--tag",
                         "b",
                         "--tag=a",
                         "--colour",
                         "blue",
                         "--level=7",
                         "run",
                         "-d",
                         "--depth",
                         "3",
                         "main.x"});
  EXPECT_EQ(m.remove_one<bool>("verbose"), true);
  EXPECT_EQ(m.remove_one<std::string>("name"), "box");
  // Values keep their command-line order, "b" before "a", and are not sorted.
  EXPECT_EQ(m.remove_many<std::string>("tags"), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(m.remove_one<Colour>("colour"), Colour::Blue);
  EXPECT_EQ(m.remove_one<unsigned>("level"), 7u);
  // `mode` has neither a given value nor a default, so it has no entry at all, unlike an absent
  // flag, which is stored as false.
  EXPECT_FALSE(m.contains("mode"));
  auto sub = m.remove_subcommand();
  ASSERT_TRUE(sub);
  EXPECT_EQ(sub->first, "run");
  ArgMatches& run_m = sub->second;
  EXPECT_EQ(run_m.remove_one<std::string>("file"), "main.x");
  EXPECT_EQ(run_m.remove_one<bool>("deep"), true);
  EXPECT_EQ(run_m.remove_one<bool>("quick"), false);
  // The source has to be asked before the value is taken, since taking it erases the entry.
  EXPECT_EQ(run_m.source("depth"), ValueSource::CommandLine);
  EXPECT_EQ(run_m.remove_one<std::string>("depth"), "3");
}

TEST(Parser, AbsentArgumentsGiveDefaultsAndTakenValuesAreGone) {
  ArgMatches m = parsed({"-nbox", "run", "f"});
  EXPECT_EQ(m.source("colour"), ValueSource::Default);
  EXPECT_EQ(m.remove_one<Colour>("colour"), Colour::Red);
  // The default was taken by the line before, and a default is not supplied a second time.
  EXPECT_EQ(m.remove_one<Colour>("colour"), std::nullopt);
  EXPECT_EQ(m.remove_one<bool>("verbose"), false);
  EXPECT_TRUE(m.remove_many<std::string>("tags").empty());
  EXPECT_EQ(m.remove_one<std::string>("name"), "box");
  // The name was given but has already been taken; for the reader that is the same as an argument
  // that was absent.
  FERRY_EXPECT_THROW_MSG(m.remove_required<std::string>("name"),
                         Error,
                         "the following required argument was not provided: name");
  auto sub = m.remove_subcommand();
  ASSERT_TRUE(sub);
  EXPECT_EQ(sub->second.source("depth"), ValueSource::Default);
  EXPECT_FALSE(m.remove_subcommand());
}

// In "-n=box" the '=' is not part of the value. The "--" belongs to `run`, which has already been
// chosen, and lets "-file-" through as its positional.
TEST(Parser, ShortFormsEqualsFormsAndDoubleDash) {
  ArgMatches m = parsed({"-n=box", "--verbose", "run", "-d", "--", "-file-"});
  EXPECT_EQ(m.remove_one<std::string>("name"), "box");
  auto sub = m.remove_subcommand();
  ASSERT_TRUE(sub);
  EXPECT_EQ(sub->second.remove_one<bool>("deep"), true);
  EXPECT_EQ(sub->second.remove_one<std::string>("file"), "-file-");

  // Empty values are values; after "--" a word that looks like an option is positional.
  ArgMatches m2 = parsed({"--name=", "--tag", "", "run", "--", "-file-"});
  EXPECT_EQ(m2.remove_one<std::string>("name"), "");
  EXPECT_EQ(m2.remove_many<std::string>("tags"), std::vector<std::string>{""});
  EXPECT_EQ(m2.remove_subcommand()->second.remove_one<std::string>("file"), "-file-");
}

// "-1" has no letter after the dash, "- item" has a space there, and "-" is too short to be an
// option. "--x" would be refused as a separate word and works only because it is joined with '='.
TEST(Parser, ValuesMayStartWithADashUnlessTheyLookLikeAnOption) {
  ArgMatches m = parsed({"-n", "-1", "--tag", "- item", "--tag", "-", "--tag=--x", "run", "f"});
  EXPECT_EQ(m.remove_one<std::string>("name"), "-1");
  EXPECT_EQ(m.remove_many<std::string>("tags"), (std::vector<std::string>{"- item", "-", "--x"}));
}

// Goes two levels down: the root's matches hold those of `nest`, which hold those of `leaf`.
TEST(Parser, RepeatablePositionalTakesEveryWord) {
  ArgMatches m = parsed({"-n", "x", "nest", "leaf", "a", "b", "c"});
  auto nest = m.remove_subcommand();
  ASSERT_TRUE(nest);
  auto leaf = nest->second.remove_subcommand();
  ASSERT_TRUE(leaf);
  EXPECT_EQ(leaf->second.remove_many<std::string>("items"),
            (std::vector<std::string>{"a", "b", "c"}));
}

// The byte 0xFF never occurs in UTF-8, so this value passes only because the argument accepts raw
// bytes. The same kind of value for `--name` is an error, as a case further down shows.
TEST(Parser, RawBytesArgumentAcceptsNonUtf8) {
  ArgMatches m = parsed({"-n", "x", "--path", "/tmp/\xff", "run", "f"});
  EXPECT_EQ(m.remove_one<std::string>("path"), "/tmp/\xff");
}

struct ErrorCase {
  const char* name;
  std::vector<std::string> args;
  const char* message; // the first line of standard error
};

TEST(Parser, UsageErrorsNameTheOptionOrValue) {
  // Several cases depend on the order of checks. In "missing required", `run` parses well and the
  // root fails only afterwards; "missing subcommand" gives `-n` so that the root's required
  // argument does not fail first. In "unknown short in cluster" the flag `d` is accepted before
  // `z` is reported. "not a possible value" shows that the comparison is case-sensitive.
  const std::vector<ErrorCase> cases = {
      {"missing required",
       {"run", "f"},
       "error: the following required argument was not provided: --name <NAME>"},
      {"missing subcommand",
       {"-n", "x"},
       "error: 'tool' requires a subcommand but one was not provided [subcommands: run, nest]"},
      {"missing positional",
       {"-n", "x", "run"},
       "error: the following required argument was not provided: <FILE>"},
      {"second single",
       {"-n", "x", "--name", "y", "run", "f"},
       "error: the argument '--name <NAME>' cannot be used multiple times"},
      {"second flag",
       {"--verbose", "--verbose", "-n", "x", "run", "f"},
       "error: the argument '--verbose' cannot be used multiple times"},
      {"unknown long", {"--nope", "-n", "x"}, "error: unexpected argument '--nope' found"},
      {"unknown short", {"-z"}, "error: unexpected argument '-z' found"},
      {"unknown short in cluster",
       {"-n", "x", "run", "-dz", "f"},
       "error: unexpected argument '-z' found"},
      {"unknown subcommand", {"-n", "x", "walk"}, "error: unrecognized subcommand 'walk'"},
      {"extra positional", {"-n", "x", "run", "f", "g"}, "error: unexpected argument 'g' found"},
      {"root option after subcommand",
       {"run", "f", "--name", "x"},
       "error: unexpected argument '--name' found"},
      {"value missing at end",
       {"run", "f", "--depth"},
       "error: a value is required for '--depth <DEPTH>' but none was supplied (a value that "
       "starts with '-' can be given as --depth=VALUE)"},
      {"value looks like option",
       {"--name", "--verbose"},
       "error: a value is required for '--name <NAME>' but none was supplied (a value that "
       "starts with '-' can be given as --name=VALUE)"},
      {"flag with value",
       {"--verbose=yes"},
       "error: unexpected value 'yes' for '--verbose' found; no more were expected"},
      {"not a possible value",
       {"-n", "x", "--colour", "Red", "run", "f"},
       "error: invalid value 'Red' for '--colour <COLOUR>' [possible values: red, blue]"},
      {"custom parser message",
       {"-n", "x", "--level", "12", "run", "f"},
       "error: invalid value '12' for '--level <N>': expected a digit from 0 to 9"},
      {"requires other",
       {"-n", "x", "run", "--depth", "2", "f"},
       "error: the argument '--depth <DEPTH>' requires '--deep'"},
      {"group not multiple",
       {"-n", "x", "run", "-dq", "f"},
       "error: the argument '--deep' cannot be used with '-q'"},
      {"invalid utf-8 value",
       {"-n", "\xc3\x28", "run", "f"},
       "error: invalid UTF-8 was detected in the value of '--name <NAME>'"},
      {"invalid utf-8 word is escaped",
       {"-n", "x", "ru\xffn"},
       "error: unrecognized subcommand 'ru\\xFFn'"},
      {"control characters are escaped",
       {"-n", "x", "--colour", "re\nd", "run", "f"},
       "error: invalid value 're\\nd' for '--colour <COLOUR>' [possible values: red, blue]"},
      {"version only where defined",
       {"-n", "x", "run", "-V"},
       "error: unexpected argument '-V' found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Exit exit = exited(c.args);
    EXPECT_TRUE(ferry_test::exits_with(exit, 2, c.message));
    // A usage error must leave standard output empty, so that a script reading it gets no error
    // text.
    EXPECT_EQ(exit.out, "");
  }
}

// The failing rule belongs to `run`, so its usage line is shown and not the root's. `--depth` was
// given as 2 without `--deep`; the default depth would not have raised the error.
TEST(Parser, UsageErrorShowsUsageOfTheFailingCommandAndHint) {
  Exit exit = exited({"-n", "x", "run", "--depth", "2", "f"});
  EXPECT_EQ(exit.err,
            "error: the argument '--depth <DEPTH>' requires '--deep'\n"
            "\n"
            "Usage: tool run [OPTIONS] <FILE>\n"
            "\n"
            "For more information, try '--help'.\n");
}

TEST(Parser, HelpAndVersionGoToStandardOutput) {
  // Only first lines are compared: the about text for help, and the command path with its version
  // for version requests. `nest` has a version text of its own, so its line reads "tool nest 0.1".
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--help"}, "A tool for tests"},
      {{"-h"}, "A tool for tests"},
      // Help wins over missing required arguments and stops at the command it stands after.
      {{"run", "--help"}, "run one file"},
      {{"-n", "x", "nest", "leaf", "-h"}, "a leaf"},
      {{"--version"}, "tool 1.2.3"},
      {{"-V"}, "tool 1.2.3"},
      {{"nest", "-V"}, "tool nest 0.1"},
  };
  for (const auto& [args, first] : cases) {
    SCOPED_TRACE(args.front());
    Exit exit = exited(args);
    EXPECT_EQ(exit.status, 0);
    EXPECT_EQ(exit.err, "");
    EXPECT_EQ(first_line(exit.out), first);
  }
}

// In the case of "nest" alone the root still lacks its required `--name`, but the help of the
// inner command is thrown before the root is validated.
TEST(Parser, BareCommandThatNeedsArgumentsPrintsHelpOnStandardError) {
  for (const auto& args :
       std::vector<std::vector<std::string>>{{}, {"nest"}, {"-n", "x", "nest"}}) {
    // The lists have 0, 1 and 3 words, so the size tells them apart; the first word could not be
    // used, as one list is empty.
    SCOPED_TRACE(args.size());
    Exit exit = exited(args);
    EXPECT_EQ(exit.status, 2);
    EXPECT_EQ(exit.out, "");
    EXPECT_THAT(exit.err, StartsWith(args.empty() ? "A tool for tests\n" : "nested commands\n"));
    EXPECT_THAT(exit.err, HasSubstr("\nUsage: "));
  }
}

} // namespace
} // namespace platform::cli
