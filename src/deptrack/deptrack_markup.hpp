#pragma once

#include "deptrack_report/collector.hpp"
#include "src/markup/markup_format.hpp"

#include <string>

namespace ferrycat::deptrack {

// Appends the German issue text of one collected project to `w`: identity with links, the
// findings table (a row per component whose counts are not all zero), and a section per
// vulnerable or outdated component with its vulnerabilities in collapse blocks. Lines end in
// CR LF. Throws the `markup::ConversionError` of a description or references text that does
// not convert (Textile only); what was written before stays in `w`.
void write_deptrack_project_as_markup(std::string& w, markup::MarkupFormat format,
                                      const deptrack_report::DepTrackProjectData& data);

} // namespace ferrycat::deptrack
