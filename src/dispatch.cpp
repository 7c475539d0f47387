#include "src/dispatch.hpp"

#include "composer_reports/outdated.hpp"
#include "dotnet_reports/outdated.hpp"
#include "npm_reports/audit.hpp"
#include "npm_reports/outdated.hpp"
#include "platform/env/environment.hpp"
#include "platform/log/log.hpp"
#include "platform/time/time.hpp"
#include "src/composer/outdated_markup.hpp"
#include "src/content_select/content_select.hpp"
#include "src/dotnet/outdated_markup.hpp"
#include "src/npm/audit_markup.hpp"
#include "src/npm/outdated_markup.hpp"
#include "src/text_error.hpp"

#include <cstdio>
#include <type_traits>
#include <utility>
#include <variant>

namespace ferrycat {

namespace {

constexpr std::string_view k_target = "ferrycat";

// A record with the resolved target and `--create-private-issue`.
PotentialIssue potential_issue(const options::Options& options, const ResolvedTarget& target,
                               std::string subject, std::string text, bool create_if_missing) {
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

// A package tool's one record: its report framed, `--subject` unchanged, a new issue only when
// the tool says an update is required.
template <class Tool, class RunTool, class WriteMarkup>
Branch package_tool_branch(std::string_view running, RunTool run_tool, WriteMarkup write_markup) {
  return [running, run_tool, write_markup](const options::Options& options,
                                           const ResolvedTarget& target,
                                           std::vector<PotentialIssue>& potential_issues) {
    FERRY_LOG_INFO(k_target, "{}", running);
    const auto result = run_tool(std::get<Tool>(options.tool));
    const auto& report = result.second;
    potential_issues.push_back(framed_potential_issue(
        options,
        target,
        options.redmine.issue_subject,
        result.first == decltype(result.first)::UpdateRequired,
        [&](std::string& text) { write_markup(text, options.redmine.markup_format, report); }));
  };
}

// While a source is not built its subcommand has no branch; each source replaces its line here.
struct BranchOf {
  template <class T> std::optional<Branch> operator()(const T&) const { return std::nullopt; }
  std::optional<Branch> operator()(const options::tool::ComposerOutdated&) const {
    return package_tool_branch<options::tool::ComposerOutdated>(
        "Running composer outdated",
        [](const auto& tool) { return composer_reports::outdated(tool.options); },
        composer::write_outdated_as_markup);
  }
  std::optional<Branch> operator()(const options::tool::DotnetOutdated&) const {
    return package_tool_branch<options::tool::DotnetOutdated>(
        "Running dotnet outdated",
        [](const auto& tool) { return dotnet_reports::outdated::outdated(tool.options); },
        dotnet::write_outdated_as_markup);
  }
  std::optional<Branch> operator()(const options::tool::NpmAudit&) const {
    return package_tool_branch<options::tool::NpmAudit>(
        "Running npm audit",
        [](const auto&) { return npm_reports::audit::audit(); },
        npm::write_audit_as_markup);
  }
  // npm's exit status says little here: a new issue only when a package wants an update.
  std::optional<Branch> operator()(const options::tool::NpmOutdated&) const {
    return [](const options::Options& options,
              const ResolvedTarget& target,
              std::vector<PotentialIssue>& potential_issues) {
      FERRY_LOG_INFO(k_target, "Running npm outdated");
      const auto report = npm_reports::outdated::outdated().second;
      potential_issues.push_back(framed_potential_issue(
          options,
          target,
          options.redmine.issue_subject,
          !npm::outdated_packages(report).empty(),
          [&](std::string& text) {
            npm::write_outdated_as_markup(text, options.redmine.markup_format, report);
          }));
    };
  }
  std::optional<Branch> operator()(const options::tool::ContentSelect&) const;
};

// The source frames its own texts; a status outside 2xx ends the run at once.
std::optional<Branch> BranchOf::operator()(const options::tool::ContentSelect&) const {
  return [](const options::Options& options,
            const ResolvedTarget& target,
            std::vector<PotentialIssue>& potential_issues) {
    auto outcome = content_select::run_content_select(
        std::get<options::tool::ContentSelect>(options.tool).options,
        options.redmine,
        platform::time::system_clock(),
        platform::env::Environment::from_process());
    if (const auto* failed = std::get_if<content_select::FailedRequest>(&outcome)) {
      std::fputs(failed->message.c_str(), stderr);
      throw DirectExit{1};
    }
    for (auto& report : std::get<std::vector<content_select::Report>>(outcome)) {
      potential_issues.push_back(potential_issue(
          options, target, std::move(report.subject), std::move(report.text), true));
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
  return potential_issue(options, target, std::move(subject), std::move(text), create_if_missing);
}

void check_markup_format(markup::MarkupFormat format) {
  if (format != markup::MarkupFormat::Markdown) {
    throw TextError("The zot tool only supports Markdown, use --markup-format markdown");
  }
}

} // namespace ferrycat
