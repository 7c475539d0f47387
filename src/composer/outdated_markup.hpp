#pragma once

#include "composer_reports/outdated.hpp"
#include "src/markup/markup_format.hpp"

#include <string>

// The German issue text of `composer outdated`.
namespace ferrycat::composer {

// Appends one table of every package of the report, in report order: name, locked version,
// latest version, update status and warning ("-" when none). Cells are written unescaped.
void write_outdated_as_markup(std::string& out, markup::MarkupFormat format,
                              const composer_reports::ComposerOutdatedData& report);

} // namespace ferrycat::composer
