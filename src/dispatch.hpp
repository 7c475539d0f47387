#pragma once

#include "src/options/options.hpp"
#include "src/potential_issue.hpp"
#include "src/target.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The one place where a subcommand's source is called and its findings become potential
// issues. A source plugs in as one branch of `branch_for`.
namespace ferrycat {

// Appends the potential issues of one subcommand's source to the run's list. Throws what the
// source throws; the list is then discarded.
using Branch = std::function<void(const options::Options& options, const ResolvedTarget& target,
                                  std::vector<PotentialIssue>& potential_issues)>;

// The branch of the chosen subcommand; nothing while its source is not built.
std::optional<Branch> branch_for(const options::Tool& tool);

// The description frame: `prefix`, CR LF ×3, the source's markup, CR LF ×2, `suffix`, CR LF.
// Prefix and suffix are taken as they stand.
std::string begin_description(std::string_view prefix);
void end_description(std::string& text, std::string_view suffix);

// A record with the resolved target and `--create-private-issue`, and a text framed by
// `--prefix` and `--suffix` around what `write_markup` appends.
PotentialIssue framed_potential_issue(const options::Options& options, const ResolvedTarget& target,
                                      std::string subject, bool create_if_missing,
                                      const std::function<void(std::string& text)>& write_markup);

// The zot issue text is Markdown only; throws TextError "The zot tool only supports Markdown,
// use --markup-format markdown" for any other format.
void check_markup_format(markup::MarkupFormat format);

} // namespace ferrycat
