#include "src/github/subcommand.hpp"

#include "github_client/client.hpp"
#include "platform/log/log.hpp"
#include "src/github/releases.hpp"

#include <utility>
#include <variant>

namespace ferrycat::github {

namespace {

// The run's own target: the branch line is the run's, as for every source.
constexpr std::string_view k_target = "ferrycat";

// GitHub refuses requests without a User-Agent.
constexpr std::string_view k_user_agent = "ferrycat";

} // namespace

platform::cli::Command Subcommand::augment_args(platform::cli::Command command) {
  return options::augment_github_subcommands(std::move(command));
}

Subcommand Subcommand::from_arg_matches(platform::cli::ArgMatches& matches) {
  return Subcommand{.options = options::github_options_from_arg_matches_mut(matches)};
}

RunGuard Subcommand::run(const SourceContext& source,
                         std::vector<PotentialIssue>& potential_issues) const {
  FERRY_LOG_INFO(k_target, "Querying GitHub API");
  auto client =
      github_client::Client::from_environment(source.run.environment, std::string(k_user_agent));
  collect_release_issues(
      std::get<options::GitHubReleaseOptions>(options), source, client, potential_issues);
  return nullptr;
}

} // namespace ferrycat::github
