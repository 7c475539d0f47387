/*
 * Appends an npm audit report to a string as Textile or Markdown. write_audit_as_markup picks the
 * writer by the alternative the variant holds. For V1 data the writer walks the same action list
 * three times, once per table, and resolves_details looks up each finding's id among the report's
 * advisories. For V2 data one pass over the vulnerabilities gives one row each, with via_details
 * listing the causes. Both helpers build plain lines ending in line feeds, and
 * markup::multiline_cell converts them just before they enter a row.
 */
#include "src/npm/audit_markup.hpp"

#include "src/markup/markup.hpp"
#include "src/npm/table_row.hpp"

namespace ferrycat::npm {

namespace {

using markup::MarkupFormat;
using namespace npm_reports::audit;

// The note ends in a single line feed; write_format2 adds a second one, which makes the empty line
// before the table.
constexpr std::string_view k_format2_note =
    "Modul-Namen in der Details-Spalte sind Abhängigkeiten mit Sicherheitslücken.\r\r"
    "Die Details finden sich in der entsprechenden Zeile für die Abhängigkeit\n";

// The names are the display form: a severity given as "high" in the JSON reads "High" in the
// output.
std::string_view severity_name(Severity severity) {
  return platform::json::value_name(severity);
}

// One list item per resolved finding: the advisory's severity and linked title, or only its
// id when the report lacks it, then the module path.
std::string resolves_details(MarkupFormat format, const NpmAuditDataV1& report,
                             const std::vector<Resolves>& resolves) {
  std::string details;
  for (const auto& entry : resolves) {
    // The advisories are keyed by the id as text, so 1179 has to become "1179" before the lookup.
    std::string id = std::to_string(entry.id);
    std::string line;
    // A finding without an advisory is a normal case and not an error: id 42 with path "h" gives
    // "42 in h".
    if (auto it = report.advisories.find(id); it != report.advisories.end()) {
      const Advisory& advisory = it->second;
      line = std::string(severity_name(advisory.severity)) + " " +
             markup::link(format, advisory.title, advisory.url) + " in " +
             join_module_path(entry.path);
    } else {
      line = id + " in " + join_module_path(entry.path);
    }
    details += markup::list_item(format, line);
    // The last item gets its line feed too, so in Markdown two items end in two <br>. Without
    // findings the text stays empty, and so does the cell.
    details += "\n";
  }
  return details;
}

void write_section_heading(std::string& w, MarkupFormat format, std::string_view title,
                           const std::vector<std::string>& columns) {
  w += markup::heading(format, 2, title);
  w += "\r\n\n";
  w += markup::table_header(format, columns);
  w += "\r\n";
}

void write_format1(std::string& w, MarkupFormat format, const NpmAuditDataV1& report) {
  w += markup::code_block(format, std::nullopt, platform::debug::to_pretty_string(report.metadata));
  w += "\r\n";

  // Heading and table header are written before the loop looks for matching actions, so a table
  // without rows still shows both.
  write_section_heading(w,
                        format,
                        "npm audit install actions",
                        {"Node module", "Ziel-Version", "Major Update?", "Details"});
  for (const auto& action : report.actions) {
    // get_if gives null for the other kinds of action, which leaves them to the later passes.
    // Within one table the rows keep the report's order.
    if (const auto* a = std::get_if<InstallAction>(&action)) {
      detail::append_row(
          w,
          {a->module,
           a->target,
           a->is_major ? "true" : "false",
           markup::multiline_cell(format, resolves_details(format, report, a->resolves))});
    }
  }

  // The last row ended in CR LF, so this line feed puts an empty line before the next heading.
  w += "\n";
  write_section_heading(
      w, format, "npm audit update actions", {"Node module", "Ziel-Version", "Details"});
  for (const auto& action : report.actions) {
    if (const auto* a = std::get_if<UpdateAction>(&action)) {
      detail::append_row(
          w,
          {a->module,
           a->target,
           markup::multiline_cell(format, resolves_details(format, report, a->resolves))});
    }
  }

  w += "\n";
  write_section_heading(w, format, "npm audit review actions", {"Node module", "Details"});
  for (const auto& action : report.actions) {
    if (const auto* a = std::get_if<ReviewAction>(&action)) {
      detail::append_row(
          w,
          {a->module,
           markup::multiline_cell(format, resolves_details(format, report, a->resolves))});
    }
  }
}

// One list item per cause: a dependency's name, or the advisory's linked title with its
// severity and range.
std::string via_details(MarkupFormat format, const std::vector<Vulnerability>& via) {
  std::string details;
  for (const auto& cause : via) {
    if (const auto* name = std::get_if<std::string>(&cause)) {
      details += markup::list_item(format, *name);
    } else {
      const auto& advisory = std::get<VulnerabilityAdvisory>(cause);
      // Ranges often contain "||", and a bare bar would end the table cell. In Markdown
      // escape_cell turns "<1 || >2" into "<1 \|\| >2".
      details += markup::list_item(format,
                                   markup::link(format, advisory.title, advisory.url) + " (" +
                                       std::string(severity_name(advisory.severity)) + ", " +
                                       markup::escape_cell(format, advisory.range) + ")");
    }
    details += "\n";
  }
  return details;
}

void write_format2(std::string& w, MarkupFormat format, const NpmAuditDataV2& report) {
  w += markup::code_block(format, std::nullopt, platform::debug::to_pretty_string(report.metadata));
  w += "\r\n";
  w += "\n";
  w += k_format2_note;
  w += "\n";
  w += markup::table_header(format,
                            {"Modul", "Versionen mit Sicherheitslücke", "Schweregrad", "Details"});
  w += "\r\n";
  // The row shows the package's own name; the map key is not written.
  for (const auto& [key, package] : report.vulnerabilities) {
    detail::append_row(w,
                       {package.name,
                        markup::escape_cell(format, package.range),
                        severity_name(package.severity),
                        markup::multiline_cell(format, via_details(format, package.via))});
  }
}

} // namespace

void write_audit_as_markup(std::string& w, MarkupFormat format,
                           const npm_reports::audit::NpmAuditData& data) {
  if (const auto* v1 = std::get_if<NpmAuditDataV1>(&data)) {
    write_format1(w, format, *v1);
  } else {
    write_format2(w, format, std::get<NpmAuditDataV2>(data));
  }
}

} // namespace ferrycat::npm
