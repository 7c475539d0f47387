#include "src/zot/subcommand.hpp"

#include "src/source/text_error.hpp"

#include <utility>

namespace ferrycat::zot {

platform::cli::Command Subcommand::augment_args(platform::cli::Command command) {
  return options::ZotOptions::augment_args(std::move(command));
}

Subcommand Subcommand::from_arg_matches(platform::cli::ArgMatches& matches) {
  return Subcommand{.options = options::ZotOptions::from_arg_matches_mut(matches)};
}

void Subcommand::check(const options::RedmineOptions& redmine) const {
  if (redmine.markup_format != markup::MarkupFormat::Markdown) {
    throw TextError("The zot tool only supports Markdown, use --markup-format markdown");
  }
}

} // namespace ferrycat::zot
