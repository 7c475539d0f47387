/*
 * Connects the "artifact-hub" command to the Helm source: the static functions pass its arguments
 * on to the option group, and a run logs the query and collects the issue. run only picks the
 * build's base URLs; the work is in run_against, so tests take the same path with other URLs.
 */
#include "src/artifacthub/subcommand.hpp"

#include "platform/log/log.hpp"

#include <utility>
#include <variant>

namespace ferrycat::artifacthub {

namespace {

// The run's own target: the entry function logs that it queries the service.
constexpr std::string_view k_target = "ferrycat";

} // namespace

platform::cli::Command Subcommand::augment_args(platform::cli::Command command) {
  return options::augment_artifacthub_subcommands(std::move(command));
}

Subcommand Subcommand::from_arg_matches(platform::cli::ArgMatches& matches) {
  return Subcommand{.options = options::artifacthub_options_from_arg_matches_mut(matches)};
}

RunGuard Subcommand::run(const SourceContext& source,
                         std::vector<PotentialIssue>& potential_issues) const {
  return run_against(source, potential_issues, default_base_urls());
}

RunGuard Subcommand::run_against(const SourceContext& source,
                                 std::vector<PotentialIssue>& potential_issues,
                                 const BaseUrls& urls) const {
  FERRY_LOG_INFO(k_target, "Querying Artifact Hub API");
  // std::get throws std::bad_variant_access for another alternative, so a second nested command
  // needs a dispatch here.
  collect_helm_issues(std::get<options::HelmOptions>(options), source, potential_issues, urls);
  return nullptr;
}

} // namespace ferrycat::artifacthub
