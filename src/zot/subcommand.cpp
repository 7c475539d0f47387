/*
 * Joins the Zot report to a run: parsing is handed to ZotOptions, and run turns the environment's
 * settings into a report and that report into one entry on the caller's list. run doesn't call
 * check, so the caller has to do so first if a wrong markup format is to end with the TextError.
 */
#include "src/zot/subcommand.hpp"

#include "platform/log/log.hpp"
#include "src/source/frame.hpp"
#include "src/zot/collect.hpp"
#include "src/zot/config.hpp"
#include "src/zot/report.hpp"

#include <fmt/format.h>

#include <string>
#include <utility>

namespace ferrycat::zot {

namespace {

// The run's own target, as the other sources' first lines.
constexpr std::string_view k_target = "ferrycat";

} // namespace

platform::cli::Command Subcommand::augment_args(platform::cli::Command command) {
  return options::ZotOptions::augment_args(std::move(command));
}

Subcommand Subcommand::from_arg_matches(platform::cli::ArgMatches& matches) {
  return Subcommand{.options = options::ZotOptions::from_arg_matches_mut(matches)};
}

void Subcommand::check(const options::RedmineOptions& redmine) const {
  check_markup_format(redmine.markup_format);
}

RunGuard Subcommand::run(const SourceContext& source,
                         std::vector<PotentialIssue>& potential_issues) const {
  FERRY_LOG_INFO(k_target, "Querying Zot API");
  // A missing setting throws here, before collect is called and before potential_issues is
  // touched.
  const ZotConfig config = read_zot_config(source.run.environment);
  const ZotRepoReport report = collect(options, config);
  potential_issues.push_back(framed_potential_issue(
      source,
      fmt::format("{} - {}", source.redmine_options.issue_subject, report.repository),
      report.action_required(),
      [&](std::string& text) {
        write_zot_repo_as_markup(text, source.redmine_options.markup_format, report);
      }));
  // Nothing here has to be held after the run, so the guard is null.
  return nullptr;
}

} // namespace ferrycat::zot
