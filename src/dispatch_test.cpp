/*
 * Checks that a tool limited to Markdown refuses Textile, both through its own `check` and through
 * `check_subcommand`.
 */
#include "src/dispatch.hpp"
#include "src/source/text_error.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <gtest/gtest.h>

namespace ferrycat {
namespace {

options::RedmineOptions in_format(markup::MarkupFormat format) {
  options::RedmineOptions redmine;
  redmine.markup_format = format;
  return redmine;
}

TEST(CheckSubcommand, ZotOnlyPassesItsCheckWithMarkdown) {
  const zot::Subcommand zot;
  EXPECT_NO_THROW(zot.check(in_format(markup::MarkupFormat::Markdown)));
  // Compares the debug form, which shows the error's type as well as its message.
  EXPECT_EQ(
      ferry_test::debug_of<TextError>([&] { zot.check(in_format(markup::MarkupFormat::Textile)); }),
      "TextError { err: \"The zot tool only supports Markdown, use "
      "--markup-format markdown\" }");
}

// Which sources are still unbuilt changes as they land; the run's tests cover that error.
TEST(CheckSubcommand, RunsTheSubcommandsOwnCheck) {
  const options::RedmineOptions textile = in_format(markup::MarkupFormat::Textile);
  // Neither call may throw, which also needs both subcommands to have a `run`: without one
  // `check_subcommand` throws whatever the format.
  EXPECT_NO_THROW(check_subcommand(npm::AuditSubcommand{}, textile));
  EXPECT_NO_THROW(check_subcommand(content_select::Subcommand{}, textile));
  // Here the refusal comes through the variant visit, with the message of zot's own `check`
  // unchanged.
  FERRY_EXPECT_THROW_MSG(check_subcommand(zot::Subcommand{}, textile),
                         TextError,
                         "The zot tool only supports Markdown, use --markup-format markdown");
}

} // namespace
} // namespace ferrycat
