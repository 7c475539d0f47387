#include "src/content_select/subcommand.hpp"

#include "src/content_select/content_select.hpp"
#include "src/source/frame.hpp"
#include "src/source/text_error.hpp"

#include <cstdio>
#include <utility>
#include <variant>

namespace ferrycat::content_select {

platform::cli::Command Subcommand::augment_args(platform::cli::Command command) {
  return options::ContentSelectOptions::augment_args(std::move(command));
}

Subcommand Subcommand::from_arg_matches(platform::cli::ArgMatches& matches) {
  return Subcommand{.options = options::ContentSelectOptions::from_arg_matches_mut(matches)};
}

RunGuard Subcommand::run(const SourceContext& source,
                         std::vector<PotentialIssue>& potential_issues) const {
  auto outcome =
      run_content_select(options, source.redmine_options, source.run.clock, source.run.environment);
  if (const auto* failed = std::get_if<FailedRequest>(&outcome)) {
    std::fputs(failed->message.c_str(), stderr);
    throw DirectExit{1};
  }
  for (auto& report : std::get<std::vector<Report>>(outcome)) {
    potential_issues.push_back(
        potential_issue(source, std::move(report.subject), std::move(report.text), true));
  }
  return nullptr;
}

} // namespace ferrycat::content_select
