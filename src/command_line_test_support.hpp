/*
 * Builds argument lists, parses them with the program's own parser and takes out either the
 * options or the exit. When a test gets the other result, the helper records a failure and hands
 * back a default value, so the test goes on and its later checks may fail too.
 */
#pragma once

#include "src/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

// Helpers of the command-line tests: run the real tree in-process.
namespace ferry_test::command_line {

// The three required Redmine options followed by `rest`.
inline std::vector<std::string> with_target(std::vector<std::string> rest) {
  std::vector<std::string> args = {"-p", "web", "-t", "Bug", "-s", "Outdated"};
  args.insert(args.end(), rest.begin(), rest.end());
  return args;
}

inline ferrycat::Options parsed(const std::vector<std::string>& args) {
  ferrycat::ParsedCommandLine result = ferrycat::parse_command_line(args);
  if (const auto* exit = std::get_if<platform::cli::Exit>(&result)) {
    ADD_FAILURE() << "exit " << exit->status << ":\n" << exit->err << exit->out;
    return ferrycat::Options{};
  }
  return std::get<ferrycat::Options>(std::move(result));
}

inline platform::cli::Exit exited(const std::vector<std::string>& args) {
  ferrycat::ParsedCommandLine result = ferrycat::parse_command_line(args);
  if (const auto* exit = std::get_if<platform::cli::Exit>(&result)) {
    return *exit;
  }
  ADD_FAILURE() << "parsed, but an exit was expected";
  return {};
}

inline std::string first_line(const std::string& text) {
  // Without a line feed, `find` gives `npos` and the whole text comes back; "a\nb" gives "a".
  return text.substr(0, text.find('\n'));
}

} // namespace ferry_test::command_line
