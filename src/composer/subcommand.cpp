/*
 * Ties the composer report to the common run. The options are declared and read back by a matching
 * pair of functions, and a run turns the finished report into one potential issue with the package
 * table as its text.
 */
#include "src/composer/subcommand.hpp"

#include "composer_reports/outdated.hpp"
#include "platform/log/log.hpp"
#include "src/composer/outdated_markup.hpp"
#include "src/source/frame.hpp"

#include <string>
#include <utility>

namespace ferrycat::composer {

namespace {

// The run's own target: the package tools log as the run always has.
constexpr std::string_view k_target = "ferrycat";

} // namespace

platform::cli::Command Subcommand::augment_args(platform::cli::Command command) {
  return options::augment_composer_outdated_args(std::move(command));
}

Subcommand Subcommand::from_arg_matches(platform::cli::ArgMatches& matches) {
  return Subcommand{.options = options::composer_outdated_from_arg_matches_mut(matches)};
}

RunGuard Subcommand::run(const SourceContext& source,
                         std::vector<PotentialIssue>& potential_issues) const {
  FERRY_LOG_INFO(k_target, "Running composer outdated");
  const auto result = composer_reports::outdated(options);
  // Refers into `result`, which must therefore outlive the callback below that reads the report.
  const auto& report = result.second;
  // Pushed even when no update is required; the third argument alone carries that verdict.
  potential_issues.push_back(framed_potential_issue(
      source,
      source.redmine_options.issue_subject,
      result.first == composer_reports::IndicatedUpdateRequirement::UpdateRequired,
      [&](std::string& text) {
        write_outdated_as_markup(text, source.redmine_options.markup_format, report);
      }));
  return nullptr;
}

} // namespace ferrycat::composer
