/*
 * Assembles a command tree named tool with two subcommands, run and nest, the second holding a
 * further level, leaf. Inner commands are filled in first and then moved into their parent, so
 * they must be complete by that point. Arguments refer to one another by id, as the group speed
 * and the requirement of depth do, so renaming an id means changing those lists too. parse_level
 * is stored in the level option as its custom parser and reports bad text by throwing.
 */
#pragma once

#include "platform/cli/command.hpp"
#include "platform/cli/matches.hpp"

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

// A small command tree with every feature of the parser, shared by the parser and help tests.
namespace ferry_test::cli {

using platform::cli::Action;
using platform::cli::Arg;
using platform::cli::ArgGroup;
using platform::cli::Command;
using platform::cli::InvalidValue;

// Typed values behind the words red and blue, attached to the possible values of the colour
// option.
enum class Colour { Red, Blue };

inline std::any parse_level(std::string_view text) {
  unsigned value = 0;
  // from_chars stops at the first character it can't use, so comparing end with the end of the
  // text rejects "7x", while ec catches empty text and "-1", as an unsigned target takes no sign.
  // "12" parses in full and fails on the limit of 9.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value > 9) {
    throw InvalidValue("expected a digit from 0 to 9");
  }
  // The any holds an unsigned, so a reader has to cast to exactly that type.
  return value;
}

inline Command tool_tree() {
  Command run("run");
  run.about("run one file")
      .arg(Arg{.id = "file",
               .positional = true,
               .value_name = "FILE",
               .help = "the file to run",
               .required = true})
      .arg(Arg{.id = "deep",
               .long_name = "deep",
               .short_name = 'd',
               .action = Action::SetTrue,
               .help = "go deep"})
      .arg(Arg{.id = "quick", .short_name = 'q', .action = Action::SetTrue, .help = "go quick"})
      .arg(Arg{.id = "depth",
               .long_name = "depth",
               .value_name = "DEPTH",
               .help = "how deep",
               .default_value = "1",
               .requires_args = {"deep"}})
      .group(ArgGroup{.id = "speed", .members = {"deep", "quick"}, .multiple = false});

  Command leaf("leaf");
  leaf.about("a leaf").arg(
      Arg{.id = "items", .positional = true, .action = Action::Append, .value_name = "ITEM"});
  Command nest("nest");
  nest.subcommand(std::move(leaf))
      .about("nested commands")
      .version("0.1")
      .subcommand_required(true)
      .arg_required_else_help(true);

  // verbose is added before the heading TARGET is set, and nullopt resets it after path, so the
  // position of an argument in the chain matters.
  Command root("tool");
  root
      .arg(Arg{
          .id = "verbose", .long_name = "verbose", .action = Action::SetTrue, .help = "say more"})
      .next_help_heading("TARGET")
      .arg(Arg{.id = "name",
               .long_name = "name",
               .short_name = 'n',
               .value_name = "NAME",
               .help = "the target name",
               .required = true})
      .arg(Arg{.id = "tags",
               .long_name = "tag",
               .action = Action::Append,
               .value_name = "TAG",
               .help = "a tag, repeatable"})
      .arg(Arg{.id = "colour",
               .long_name = "colour",
               .value_name = "COLOUR",
               .help = "the colour",
               .default_value = "red",
               .possible_values = {{"red", "warm", Colour::Red}, {"blue", "cold", Colour::Blue}}})
      .arg(Arg{.id = "level",
               .long_name = "level",
               .value_name = "N",
               .help = "a level",
               .parser = parse_level})
      .arg(Arg{.id = "mode",
               .long_name = "mode",
               .value_name = "MODE",
               .possible_values = {{"a", "", {}}, {"b", "", {}}}})
      .arg(Arg{.id = "path", .long_name = "path", .value_name = "PATH", .raw_bytes = true})
      .next_help_heading(std::nullopt)
      .subcommand(std::move(run))
      .subcommand(std::move(nest))
      .subcommand_required(true)
      .arg_required_else_help(true)
      .about("A tool for tests")
      .version("1.2.3")
      .after_help("Set TOOL_HOME first");
  return root;
}

} // namespace ferry_test::cli
