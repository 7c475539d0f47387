#include "src/dispatch.hpp"

#include "src/content_select/content_select.hpp"
#include "src/text_error.hpp"

#include "platform/env/environment.hpp"
#include "platform/time/time.hpp"

#include <cstdio>

#include <type_traits>
#include <utility>
#include <variant>

namespace ferrycat {

namespace {

// While a source is not built its subcommand has no branch; each source replaces its line here.
struct BranchOf {
  template <class T> std::optional<Branch> operator()(const T&) const { return std::nullopt; }
  std::optional<Branch> operator()(const options::tool::ContentSelect&) const;
};

// The source frames its own texts; a status outside 2xx ends the run at once.
std::optional<Branch> BranchOf::operator()(const options::tool::ContentSelect&) const {
  return [](const options::Options& options, const ResolvedTarget& target,
            std::vector<PotentialIssue>& potential_issues) {
    auto outcome = content_select::run_content_select(
        std::get<options::tool::ContentSelect>(options.tool).options, options.redmine,
        platform::time::system_clock(), platform::env::Environment::from_process());
    if (const auto* failed = std::get_if<content_select::FailedRequest>(&outcome)) {
      std::fputs(failed->message.c_str(), stderr);
      throw DirectExit{1};
    }
    for (auto& report : std::get<std::vector<content_select::Report>>(outcome)) {
      potential_issues.push_back(PotentialIssue{
          .project_id = target.project_id,
          .tracker_is_inbox = target.tracker_is_inbox,
          .tracker_id = target.tracker_id,
          .user_id = target.user_id,
          .subject = std::move(report.subject),
          .text = std::move(report.text),
          .priority_id = target.priority_id,
          .category_id = target.category_id,
          .custom_fields = target.custom_fields,
          .assignee_id = target.assignee_id,
          .watcher_ids = target.watcher_ids,
          .create_private_issue = options.redmine.create_private_issue,
          .create_if_missing = true,
      });
    }
  };
}

} // namespace

std::optional<Branch> branch_for(const options::Tool& tool) {
  return std::visit(BranchOf{}, tool);
}

std::string begin_description(std::string_view prefix) {
  std::string text(prefix);
  text.append("\r\n\r\n\r\n");
  return text;
}

void end_description(std::string& text, std::string_view suffix) {
  text.append("\r\n\r\n");
  text.append(suffix);
  text.append("\r\n");
}

PotentialIssue framed_potential_issue(const options::Options& options, const ResolvedTarget& target,
                                      std::string subject, bool create_if_missing,
                                      const std::function<void(std::string& text)>& write_markup) {
  std::string text = begin_description(options.redmine.prefix);
  write_markup(text);
  end_description(text, options.redmine.suffix);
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
      .create_private_issue = options.redmine.create_private_issue,
      .create_if_missing = create_if_missing,
  };
}

void check_markup_format(markup::MarkupFormat format) {
  if (format != markup::MarkupFormat::Markdown) {
    throw TextError("The zot tool only supports Markdown, use --markup-format markdown");
  }
}

} // namespace ferrycat
