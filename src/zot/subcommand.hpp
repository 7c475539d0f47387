#pragma once

#include "platform/cli/command.hpp"
#include "platform/cli/matches.hpp"
#include "src/options/redmine_options.hpp"
#include "src/options/zot_options.hpp"
#include "src/source/context.hpp"
#include "src/source/potential_issue.hpp"

#include <string_view>
#include <vector>

namespace ferrycat::zot {

// The "zot" subcommand: one issue per repository, subject "{--subject} - {repository}", with
// the CVEs of its chosen images; a new issue only when one of them lists a CVE at or above the
// minimum severity.
struct Subcommand {
  static constexpr std::string_view k_name = "zot";
  static constexpr std::string_view k_debug_name = "Zot";
  static constexpr std::string_view k_about =
      "Vulnerabilities (CVEs) of images in a Zot registry, requires ZOT_API_URL and optionally "
      "ZOT_USERNAME, ZOT_PASSWORD (password or API key) and ZOT_FRONTEND_URL in the environment, "
      "only supports --markup-format markdown";

  options::ZotOptions options;

  static platform::cli::Command augment_args(platform::cli::Command command);
  static Subcommand from_arg_matches(platform::cli::ArgMatches& matches);

  // The issue text is Markdown only; throws TextError "The zot tool only supports Markdown,
  // use --markup-format markdown" for any other format.
  void check(const options::RedmineOptions& redmine) const;
  // Reads the ZOT_ settings of the run's environment, collects the report and appends its issue.
  RunGuard run(const SourceContext& source, std::vector<PotentialIssue>& potential_issues) const;
};

} // namespace ferrycat::zot
