/*
 * Compares rendered help pages with their full expected text, for the root of a test tree and for
 * one subcommand. It then checks that the parser's answer to `--help` is that same page, and that
 * a command refuses clashing arguments while it is being built. The comparisons are exact, so a
 * change of one space in the layout fails them.
 */
#include "platform/cli/help.hpp"
#include "platform/cli/parser.hpp"
#include "platform/cli/test_tree.hpp"

#include <gtest/gtest.h>

namespace platform::cli {
namespace {

// "Options:" and "TARGET:" share one help column, set by the longest entry: "      --colour
// <COLOUR>" is 23 characters, and two spaces put every text at column 25. "Commands:" has a
// narrower column of its own.
TEST(Help, LaysOutSectionsInOrderWithDefaultsAndValues) {
  EXPECT_EQ(render_help(ferry_test::cli::tool_tree(), "tool"),
            "A tool for tests\n"
            "\n"
            "Usage: tool [OPTIONS] --name <NAME> <COMMAND>\n"
            "\n"
            "Commands:\n"
            "  run   run one file\n"
            "  nest  nested commands\n"
            "\n"
            "Options:\n"
            "      --verbose          say more\n"
            "  -h, --help             Print help\n"
            "  -V, --version          Print version\n"
            "\n"
            "TARGET:\n"
            "  -n, --name <NAME>      the target name\n"
            "      --tag <TAG>        a tag, repeatable\n"
            "      --colour <COLOUR>  the colour [default: red]\n"
            "                         Possible values:\n"
            "                         - red:  warm\n"
            "                         - blue: cold\n"
            "      --level <N>        a level\n"
            "      --mode <MODE>      [possible values: a, b]\n"
            "      --path <PATH>\n"
            "\n"
            "Set TOOL_HOME first\n");
}

// The column follows the page's own arguments: "      --depth <DEPTH>" is 21 characters, so texts
// start at 23, also under "Arguments:".
TEST(Help, SubcommandHelpShowsArgumentsAndItsOwnUsage) {
  const Command tree = ferry_test::cli::tool_tree();
  EXPECT_EQ(render_help(*tree.find_subcommand("run"), "tool run"),
            "run one file\n"
            "\n"
            "Usage: tool run [OPTIONS] <FILE>\n"
            "\n"
            "Arguments:\n"
            "  <FILE>               the file to run\n"
            "\n"
            "Options:\n"
            "  -d, --deep           go deep\n"
            "  -q                   go quick\n"
            "      --depth <DEPTH>  how deep [default: 1]\n"
            "  -h, --help           Print help\n");
}

// The root's required `--name` is left out on purpose: help must come before the root is
// validated.
TEST(Help, ParserPrintsTheSamePage) {
  const Command tree = ferry_test::cli::tool_tree();
  const std::vector<std::string> args = {"nest", "--help"};
  ParseResult result = parse(tree, args);
  ASSERT_TRUE(std::holds_alternative<Exit>(result));
  EXPECT_EQ(std::get<Exit>(result).out, render_help(*tree.find_subcommand("nest"), "tool nest"));
}

TEST(Definition, RejectsClashingArguments) {
  Command command("c");
  command.arg(Arg{.id = "a", .long_name = "alpha", .short_name = 'a'});
  EXPECT_THROW(command.arg(Arg{.id = "a", .long_name = "other"}), std::logic_error);
  EXPECT_THROW(command.arg(Arg{.id = "b", .long_name = "alpha"}), std::logic_error);
  EXPECT_THROW(command.arg(Arg{.id = "c", .short_name = 'a'}), std::logic_error);
  // The parser answers "--help" before it looks up arguments, so an argument of that name could
  // not be reached as a plain word.
  EXPECT_THROW(command.arg(Arg{.id = "d", .long_name = "help"}), std::logic_error);
  EXPECT_THROW(command.arg(Arg{.id = "e"}), std::logic_error);
}

} // namespace
} // namespace platform::cli
