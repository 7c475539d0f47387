/*
 * Fetches the matching projects from Dependency Track and turns each returned entry into one
 * framed issue. The options say which projects to ask for, while the source context supplies the
 * environment, the subject and the markup format. The project text is written by a callback that
 * the framing function receives.
 */
#include "src/deptrack/subcommand.hpp"

#include "deptrack_report/collector.hpp"
#include "platform/log/log.hpp"
#include "src/deptrack/deptrack_markup.hpp"
#include "src/source/frame.hpp"

#include <fmt/format.h>

#include <iterator>
#include <string>
#include <utility>

namespace ferrycat::deptrack {

namespace {

// The run's own target, as for every branch the run frames itself.
constexpr std::string_view k_target = "ferrycat";

} // namespace

platform::cli::Command Subcommand::augment_args(platform::cli::Command command) {
  return options::DeptrackOptions::augment_args(std::move(command));
}

Subcommand Subcommand::from_arg_matches(platform::cli::ArgMatches& matches) {
  return Subcommand{.options = options::DeptrackOptions::from_arg_matches_mut(matches)};
}

RunGuard Subcommand::run(const SourceContext& source,
                         std::vector<PotentialIssue>& potential_issues) const {
  FERRY_LOG_INFO(k_target, "Querying Dependency Track API");
  const auto entries =
      deptrack_report::deptrack({.deptrack_project_name = options.deptrack_project_name,
                                 .issue_for_outdated_only = options.issue_for_outdated_only},
                                source.run.environment);
  // Collected apart from the caller's list, so an exception while a text is being written leaves
  // `potential_issues` unchanged.
  std::vector<PotentialIssue> records;
  records.reserve(entries.size());
  for (const auto& entry : entries) {
    const auto& data = entry.first;
    records.push_back(framed_potential_issue(
        source,
        fmt::format("{} - {}",
                    source.redmine_options.issue_subject,
                    data.project.version.value_or("no version")),
        entry.second == deptrack_report::ActionRequired::ActionRequired,
        [&](std::string& text) {
          // Appends to the string it is handed, so text already there is kept.
          write_deptrack_project_as_markup(text, source.redmine_options.markup_format, data);
        }));
  }
  std::move(records.begin(), records.end(), std::back_inserter(potential_issues));
  // No lock or other resource has to outlast this call, so the guard is empty.
  return nullptr;
}

} // namespace ferrycat::deptrack
