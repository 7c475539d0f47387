#pragma once

#include "src/source/context.hpp"
#include "src/source/potential_issue.hpp"

#include <functional>
#include <string>
#include <string_view>

// The records and issue-text frames that every source builds its findings with.
namespace ferrycat {

// A record with the resolved target and `--create-private-issue`, `text` as it stands.
PotentialIssue potential_issue(const SourceContext& source, std::string subject, std::string text,
                               bool create_if_missing);

// The description frame: `prefix`, CR LF ×3, the source's markup, CR LF ×2, `suffix`, CR LF.
// Prefix and suffix are taken as they stand.
std::string begin_description(std::string_view prefix);
void end_description(std::string& text, std::string_view suffix);

// A record whose text is framed by `--prefix` and `--suffix` around what `write_markup` appends.
PotentialIssue framed_potential_issue(const SourceContext& source, std::string subject,
                                      bool create_if_missing,
                                      const std::function<void(std::string& text)>& write_markup);

// The frame of a release text: `prefix`, CR LF ×3, `body`, `suffix`, CR LF ×3.
std::string release_description(std::string_view prefix, std::string_view body,
                                std::string_view suffix);

} // namespace ferrycat
