#include "src/dispatch.hpp"
#include "src/text_error.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ferrycat {
namespace {

options::Options options_with(std::string prefix, std::string suffix) {
  options::Options options{.dry_run = false, .tool = options::tool::NpmAudit{}, .redmine = {}};
  options.redmine.prefix = std::move(prefix);
  options.redmine.suffix = std::move(suffix);
  options.redmine.create_private_issue = true;
  return options;
}

TEST(FramedPotentialIssue, FramesTheMarkupAndCopiesTheTarget) {
  ResolvedTarget target{.user_id = 12,
                        .project_id = 7,
                        .project_name = "Web",
                        .tracker_id = 9,
                        .tracker_is_inbox = true,
                        .priority_id = 4,
                        .category_id = std::nullopt,
                        .custom_fields = {{3, "Kunde", "ACME"}},
                        .assignee_id = 20,
                        .watcher_ids = {3, 20}};
  const auto markup = [](std::string& text) { text += "M"; };

  const PotentialIssue plain =
      framed_potential_issue(options_with("", ""), target, "S", false, markup);
  EXPECT_EQ(plain.text, "\r\n\r\n\r\nM\r\n\r\n\r\n");

  const PotentialIssue framed =
      framed_potential_issue(options_with("A\n", "B"), target, "S - 1.2", true, markup);
  EXPECT_EQ(framed.text, "A\n\r\n\r\n\r\nM\r\n\r\nB\r\n");
  EXPECT_EQ(framed.subject, "S - 1.2");
  EXPECT_TRUE(framed.create_if_missing);
  EXPECT_TRUE(framed.create_private_issue);
  EXPECT_EQ(framed.project_id, 7u);
  EXPECT_EQ(framed.tracker_id, 9u);
  EXPECT_TRUE(framed.tracker_is_inbox);
  EXPECT_EQ(framed.user_id, 12u);
  EXPECT_EQ(framed.priority_id, 4u);
  EXPECT_EQ(framed.custom_fields, target.custom_fields);
  EXPECT_EQ(framed.assignee_id, 20u);
  EXPECT_EQ(framed.watcher_ids, target.watcher_ids);
}

TEST(CheckMarkupFormat, OnlyMarkdownPasses) {
  EXPECT_NO_THROW(check_markup_format(markup::MarkupFormat::Markdown));
  try {
    check_markup_format(markup::MarkupFormat::Textile);
    ADD_FAILURE() << "expected an error";
  } catch (const TextError& error) {
    EXPECT_EQ(error.debug(),
              "TextError { err: \"The zot tool only supports Markdown, use "
              "--markup-format markdown\" }");
  }
}

} // namespace
} // namespace ferrycat
