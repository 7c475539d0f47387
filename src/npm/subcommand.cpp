/*
 * Runs npm outdated or npm audit and adds one potential issue with the report to the caller's
 * list. Each run fetches the report first, then gives framed_potential_issue the subject, a flag
 * and a callback that appends the report as markup. Both return a null guard.
 */
#include "src/npm/subcommand.hpp"

#include "npm_reports/audit.hpp"
#include "npm_reports/outdated.hpp"
#include "platform/log/log.hpp"
#include "src/npm/audit_markup.hpp"
#include "src/npm/outdated_markup.hpp"
#include "src/source/frame.hpp"

#include <string>

namespace ferrycat::npm {

namespace {

// The run's own target: the package tools log as the run always has.
constexpr std::string_view k_target = "ferrycat";

} // namespace

RunGuard OutdatedSubcommand::run(const SourceContext& source,
                                 std::vector<PotentialIssue>& potential_issues) const {
  FERRY_LOG_INFO(k_target, "Running npm outdated");
  // Only the report is kept. The indication in the first half of the pair is dropped, and the flag
  // below comes from the package versions.
  const auto report = npm_reports::outdated::outdated().second;
  potential_issues.push_back(framed_potential_issue(
      source,
      source.redmine_options.issue_subject,
      has_outdated_packages(report),
      [&](std::string& text) {
        write_outdated_as_markup(text, source.redmine_options.markup_format, report);
      }));
  return nullptr;
}

RunGuard AuditSubcommand::run(const SourceContext& source,
                              std::vector<PotentialIssue>& potential_issues) const {
  FERRY_LOG_INFO(k_target, "Running npm audit");
  const auto result = npm_reports::audit::audit();
  const auto& report = result.second;
  // The callback refers to locals of this function, so it must not be called after run returns.
  potential_issues.push_back(framed_potential_issue(
      source,
      source.redmine_options.issue_subject,
      result.first == npm_reports::audit::IndicatedUpdateRequirement::UpdateRequired,
      [&](std::string& text) {
        write_audit_as_markup(text, source.redmine_options.markup_format, report);
      }));
  return nullptr;
}

} // namespace ferrycat::npm
