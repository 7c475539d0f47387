#pragma once

#include "dotnet_reports/outdated.hpp"
#include "src/markup/markup_format.hpp"

#include <string>

// The German issue text of `dotnet outdated`.
namespace ferrycat::dotnet {

// Appends one level-2 section per project and in it one level-3 section with a table per
// target framework; projects, frameworks and dependencies sorted stably by the bytes of their
// names. Cells are written unescaped; the report is not changed.
void write_outdated_as_markup(std::string& out, markup::MarkupFormat format,
                              const dotnet_reports::outdated::DotnetOutdatedData& report);

} // namespace ferrycat::dotnet
