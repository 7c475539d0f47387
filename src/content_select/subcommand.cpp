#include "src/content_select/subcommand.hpp"

#include "platform/fs/fs.hpp"
#include "src/content_select/content_select.hpp"
#include "src/source/frame.hpp"
#include "src/source/text_error.hpp"

#include <chrono>
#include <cstdio>
#include <memory>
#include <utility>
#include <variant>

namespace ferrycat::content_select {

namespace {

// Long enough for any run that is still alive, short enough that a stuck one is reported.
constexpr std::chrono::minutes k_state_lock_wait{10};

} // namespace

platform::cli::Command Subcommand::augment_args(platform::cli::Command command) {
  return options::ContentSelectOptions::augment_args(std::move(command));
}

Subcommand Subcommand::from_arg_matches(platform::cli::ArgMatches& matches) {
  return Subcommand{.options = options::ContentSelectOptions::from_arg_matches_mut(matches)};
}

RunGuard Subcommand::run(const SourceContext& source,
                         std::vector<PotentialIssue>& potential_issues) const {
  // Two runs on one state would each keep only their own sightings and both file every due
  // mailing: the second waits until the first has ended its issue loop.
  auto lock = std::make_shared<platform::fs::FolderLock>(
      platform::fs::FolderLock::acquire(options.state_file, k_state_lock_wait));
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
  return lock;
}

} // namespace ferrycat::content_select
