/*
 * Pins down the exact bytes of the issue and release texts and the copying of the target into a
 * record. Fixture owns everything a SourceContext refers to, and source() hands out a context over
 * it. The release text needs no context and is tested on plain strings.
 */
#include "platform/time/time.hpp"
#include "src/source/frame.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace ferrycat {
namespace {

// A source context around `target` with the given frame and the private flag set.
struct Fixture {
  // Declared before run, which keeps a reference to it; members are initialised in this order.
  const platform::time::FixedClock clock{platform::time::DateTime{}, platform::time::UtcOffset{}};
  RunContext run{.environment = {}, .clock = clock};
  options::RedmineOptions redmine_options;
  ResolvedTarget target;
  // Needed only to fill the context: building a record sends no request, so the host is never
  // contacted.
  redmine_client::api::Redmine redmine{
      platform::http::Client(), platform::url::Url::parse("http://redmine.test/"), "key"};

  Fixture(std::string prefix, std::string suffix, ResolvedTarget resolved)
      : target(std::move(resolved)) {
    redmine_options.prefix = std::move(prefix);
    redmine_options.suffix = std::move(suffix);
    redmine_options.create_private_issue = true;
  }

  // The context refers to the fixture's members, so the fixture must outlive it.
  SourceContext source() const {
    return SourceContext{.run = run,
                         .redmine_options = redmine_options,
                         .dry_run = false,
                         .target = target,
                         .redmine = redmine};
  }
};

TEST(FramedPotentialIssue, FramesTheMarkupAndCopiesTheTarget) {
  // The ids differ from each other, apart from 20 as both assignee and watcher, so that most
  // mix-ups between fields would show.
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
  // A single letter makes the frame around it easy to count.
  const auto markup = [](std::string& text) { text += "M"; };

  const Fixture unframed("", "", target);
  const PotentialIssue plain = framed_potential_issue(unframed.source(), "S", false, markup);
  // With an empty prefix and suffix the line ends remain: three before the markup, and two plus
  // one after it.
  EXPECT_EQ(plain.text, "\r\n\r\n\r\nM\r\n\r\n\r\n");

  const Fixture fixture("A\n", "B", target);
  const PotentialIssue framed = framed_potential_issue(fixture.source(), "S - 1.2", true, markup);
  // The prefix's own "\n" is kept and not turned into CR LF, so it comes on top of the three line
  // ends.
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

TEST(ReleaseDescription, PutsTheSuffixRightAfterTheBody) {
  // Three line ends after the empty prefix and three after the empty suffix make six.
  EXPECT_EQ(release_description("", "", ""), "\r\n\r\n\r\n\r\n\r\n\r\n");
  EXPECT_EQ(release_description("P\n", "body", "S"), "P\n\r\n\r\n\r\nbodyS\r\n\r\n\r\n");
}

} // namespace
} // namespace ferrycat
