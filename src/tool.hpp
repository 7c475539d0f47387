#pragma once

#include "src/artifacthub/subcommand.hpp"
#include "src/composer/subcommand.hpp"
#include "src/content_select/subcommand.hpp"
#include "src/deptrack/subcommand.hpp"
#include "src/dotnet/subcommand.hpp"
#include "src/github/subcommand.hpp"
#include "src/icinga2/subcommand.hpp"
#include "src/npm/subcommand.hpp"
#include "src/zot/subcommand.hpp"

#include <string_view>
#include <variant>

namespace ferrycat {

// The chosen subcommand. The one list of them, in the order of the help listing: the command
// tree, reading the matches, the name, the debug form, the check and the dispatch are folds
// over it, so a new subcommand is one line here.
using Tool =
    std::variant<composer::Subcommand, npm::OutdatedSubcommand, npm::AuditSubcommand,
                 dotnet::Subcommand, deptrack::Subcommand, icinga2::Subcommand, github::Subcommand,
                 artifacthub::Subcommand, content_select::Subcommand, zot::Subcommand>;

// The subcommand's name as typed: "composer-outdated", "npm-audit", "icinga2", ….
inline std::string_view subcommand_name(const Tool& tool) {
  return std::visit([](const auto& subcommand) { return subcommand.k_name; }, tool);
}

} // namespace ferrycat
