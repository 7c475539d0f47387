/*
 * Turns a source's finding into a PotentialIssue and lays out its text with CR LF line ends.
 * framed_potential_issue opens the text with the prefix, lets the source append its markup, closes
 * it with the suffix and passes it to potential_issue, which adds the resolved ids. Release texts
 * have a layout of their own and do not pass through these steps.
 */
#include "src/source/frame.hpp"

#include <utility>

namespace ferrycat {

namespace {

// After a prefix without a line end, this ends its line and leaves two blank lines.
constexpr std::string_view k_three_line_ends = "\r\n\r\n\r\n";

} // namespace

// Copies the target's lists, because one target serves many records and is only borrowed here. The
// private flag comes from the options, not from the target.
PotentialIssue potential_issue(const SourceContext& source, std::string subject, std::string text,
                               bool create_if_missing) {
  const ResolvedTarget& target = source.target;
  return PotentialIssue{
      .project_id = target.project_id,
      .tracker_is_inbox = target.tracker_is_inbox,
      .tracker_id = target.tracker_id,
      .user_id = target.user_id,
      .subject = std::move(subject),
      .text = std::move(text),
      .priority_id = target.priority_id,
      .category_id = target.category_id,
      .custom_fields = target.custom_fields,
      .assignee_id = target.assignee_id,
      .watcher_ids = target.watcher_ids,
      .create_private_issue = source.redmine_options.create_private_issue,
      .create_if_missing = create_if_missing,
  };
}

std::string begin_description(std::string_view prefix) {
  std::string text(prefix);
  text.append(k_three_line_ends);
  return text;
}

// Nothing depends on the suffix being empty: "M" with no suffix still ends in three line ends.
void end_description(std::string& text, std::string_view suffix) {
  text.append("\r\n\r\n");
  text.append(suffix);
  text.append("\r\n");
}

PotentialIssue framed_potential_issue(const SourceContext& source, std::string subject,
                                      bool create_if_missing,
                                      const std::function<void(std::string& text)>& write_markup) {
  // The callback gets the text with the prefix already in it, so it must append and not assign. If
  // it throws, no record is made.
  std::string text = begin_description(source.redmine_options.prefix);
  write_markup(text);
  end_description(text, source.redmine_options.suffix);
  return potential_issue(source, std::move(subject), std::move(text), create_if_missing);
}

// Body and suffix meet without a separator, "body" and "S" giving "bodyS", so a body that wants
// the suffix on a new line must end with a line end itself.
std::string release_description(std::string_view prefix, std::string_view body,
                                std::string_view suffix) {
  std::string text(prefix);
  text.append(k_three_line_ends);
  text.append(body);
  text.append(suffix);
  text.append(k_three_line_ends);
  return text;
}

} // namespace ferrycat
