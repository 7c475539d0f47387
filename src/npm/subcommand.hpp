#pragma once

#include "src/source/context.hpp"
#include "src/source/potential_issue.hpp"

#include <string_view>
#include <vector>

// npm's two subcommands; neither takes arguments of its own.
namespace ferrycat::npm {

// "npm-outdated": one issue with npm's report, `--subject` unchanged. npm's exit status says
// little here: a new issue only when a package wants an update.
struct OutdatedSubcommand {
  static constexpr std::string_view k_name = "npm-outdated";
  static constexpr std::string_view k_debug_name = "NpmOutdated";
  static constexpr std::string_view k_about = "npm outdated";

  RunGuard run(const SourceContext& source, std::vector<PotentialIssue>& potential_issues) const;
};

// "npm-audit": one issue with npm's report, `--subject` unchanged, a new issue only when npm
// says an update is required.
struct AuditSubcommand {
  static constexpr std::string_view k_name = "npm-audit";
  static constexpr std::string_view k_debug_name = "NpmAudit";
  static constexpr std::string_view k_about = "npm audit";

  RunGuard run(const SourceContext& source, std::vector<PotentialIssue>& potential_issues) const;
};

} // namespace ferrycat::npm
