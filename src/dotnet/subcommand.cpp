/*
 * Runs dotnet outdated with the parsed options and turns its result into one potential issue. The
 * tool's verdict decides whether a new issue may be created, its report becomes the text.
 */
#include "src/dotnet/subcommand.hpp"

#include "dotnet_reports/outdated.hpp"
#include "platform/log/log.hpp"
#include "src/dotnet/outdated_markup.hpp"
#include "src/source/frame.hpp"

#include <string>
#include <utility>

namespace ferrycat::dotnet {

namespace {

// The run's own target: the package tools log as the run always has.
constexpr std::string_view k_target = "ferrycat";

} // namespace

platform::cli::Command Subcommand::augment_args(platform::cli::Command command) {
  return options::augment_dotnet_outdated_args(std::move(command));
}

Subcommand Subcommand::from_arg_matches(platform::cli::ArgMatches& matches) {
  return Subcommand{.options = options::dotnet_outdated_from_arg_matches_mut(matches)};
}

RunGuard Subcommand::run(const SourceContext& source,
                         std::vector<PotentialIssue>& potential_issues) const {
  FERRY_LOG_INFO(k_target, "Running dotnet outdated");
  // A pair: `first` says whether an update is required, `second` is the report.
  const auto result = dotnet_reports::outdated::outdated(options);
  const auto& report = result.second;
  // Appended even when no update is required; the flag then only keeps a new issue from being
  // created.
  potential_issues.push_back(framed_potential_issue(
      source,
      source.redmine_options.issue_subject,
      result.first == dotnet_reports::outdated::IndicatedUpdateRequirement::UpdateRequired,
      [&](std::string& text) {
        write_outdated_as_markup(text, source.redmine_options.markup_format, report);
      }));
  // A null guard: this source has nothing to keep until the issue loop has ended.
  return nullptr;
}

} // namespace ferrycat::dotnet
