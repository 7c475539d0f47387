#pragma once

#include "npm_reports/audit.hpp"
#include "src/markup/markup_format.hpp"

#include <string>

namespace ferrycat::npm {

// Appends the npm audit report as issue text: the totals in a code block, then for format 1
// the install, update and review actions with the advisories each resolves, for format 2 one
// table of the vulnerable packages and their causes. Appending to a text cannot fail.
void write_audit_as_markup(std::string& w, markup::MarkupFormat format,
                           const npm_reports::audit::NpmAuditData& data);

} // namespace ferrycat::npm
