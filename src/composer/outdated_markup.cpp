/*
 * Appends the header in the chosen markup, then one row per package whose form does not depend on
 * the format.
 */
#include "src/composer/outdated_markup.hpp"

#include "src/markup/markup.hpp"

namespace ferrycat::composer {

void write_outdated_as_markup(std::string& out, markup::MarkupFormat format,
                              const composer_reports::ComposerOutdatedData& report) {
  out += markup::table_header(
      format, {"Paket", "Version im Lockfile", "aktuellste Version", "Update-Status", "Warnung"});
  // The header comes without a final line break; without this one the first package would run on
  // in the header's last line.
  out += "\r\n";
  for (const auto& package : report.locked) {
    out.append("| ").append(package.name);
    out.append("| ").append(package.version);
    out.append("| ").append(package.latest);
    out.append("| ").append(composer_reports::display(package.latest_status));
    // Only a missing warning becomes "-"; an empty one leaves the cell empty.
    out.append("| ").append(package.warning.value_or("-"));
    out.append("|\r\n");
  }
}

} // namespace ferrycat::composer
