/*
 * Writes the German issue text of one project by appending to a string, from top to bottom. The
 * project's identity comes first, then the table of counts, then the component sections. The
 * components are walked twice, because the table rows have to stay together before the first
 * section starts. Whether a component gets a row depends on its counts alone, and whether it gets
 * a section on its vulnerabilities and versions, so it may have either one without the other.
 */
#include "src/deptrack/deptrack_markup.hpp"

#include "src/markup/markup.hpp"

#include <fmt/format.h>

#include <optional>
#include <string_view>
#include <vector>

namespace ferrycat::deptrack {

namespace {

namespace models = deptrack_client::models;
using markup::MarkupFormat;

constexpr std::string_view k_crlf = "\r\n";

// A count that was not delivered reads as zero, so it cannot be told apart from a real zero in the
// table.
std::int32_t count(const std::optional<std::int32_t>& value) {
  return value.value_or(0);
}

// The eight counts in column order, each followed by "|", then a CR (the row adds the LF).
template <class Metrics> std::string counts_text(const Metrics& m) {
  return fmt::format("{}|{}|{}|{}|{}|{}|{}|{}|\r",
                     count(m.findings_total),
                     count(m.findings_unaudited),
                     count(m.suppressed),
                     count(m.critical),
                     count(m.high),
                     count(m.medium),
                     count(m.low),
                     count(m.unassigned));
}

void write_vulnerability(std::string& w, MarkupFormat format,
                         const deptrack_report::DepTrackProjectData& data,
                         const models::Vulnerability& vulnerability) {
  w += k_crlf;
  w += markup::heading(
      format,
      2,
      "Sicherheitslücke " +
          markup::link(format,
                       vulnerability.source + "/" + vulnerability.vuln_id,
                       data.vulnerability_link(vulnerability.source, vulnerability.vuln_id)));
  w += k_crlf;
  w += k_crlf;
  w += markup::collapse_open("Details zur Sicherheitslücke...");
  w += k_crlf;
  w += k_crlf;
  w += markup::heading(format, 3, "Beschreibung");
  w += k_crlf;
  w += k_crlf;
  // Without a description only the CR LF below is written, so the heading is still followed by a
  // blank line and the next heading starts on its own line. The references work the same way.
  if (vulnerability.description) {
    w += markup::convert_markdown(format, *vulnerability.description);
    w += k_crlf;
  }
  w += k_crlf;
  w += markup::heading(format, 3, "Referenzen");
  w += k_crlf;
  w += k_crlf;
  if (vulnerability.references) {
    w += markup::convert_markdown(format, *vulnerability.references);
    w += k_crlf;
  }
  w += k_crlf;
  // Closes the block that collapse_open began; without it the text that follows would be folded in
  // too.
  w += "}}";
  w += k_crlf;
  w += k_crlf;
}

void write_component_section(std::string& w, MarkupFormat format,
                             const deptrack_report::DepTrackProjectData& data,
                             const deptrack_report::ComponentWithVulnerabilities& pair) {
  const auto& [component, vulnerabilities] = pair;
  std::optional<std::string> latest;
  if (component.repository_meta) {
    latest = component.repository_meta->latest_version;
  }
  // Compares two optionals: a component without a version differs from a known latest one and so
  // gets a section. This is plain inequality, not an ordering, so 2.0 against a latest 1.9 also
  // counts as outdated.
  const bool outdated = latest && component.version != latest;
  if (vulnerabilities.empty() && !outdated) {
    return;
  }
  w += k_crlf;
  w += markup::heading(
      format,
      1,
      "Sicherheitslücken und Probleme in Komponente " +
          markup::link(format, component.name, data.component_link(component.uuid)));
  w += k_crlf;
  w += k_crlf;
  if (component.version) {
    w += "Verwendete Version: " + *component.version;
    w += k_crlf;
  }
  if (latest) {
    w += "Neueste Version: " + *latest;
    w += k_crlf;
  }
  // Stricter than `outdated`: the line needs both versions. With no own version and latest 2, the
  // section shows the latest version but does not call the component outdated.
  if (component.version && latest && *component.version != *latest) {
    w += "Komponenten-Version is veraltet";
    w += k_crlf;
  }
  for (const auto& vulnerability : vulnerabilities) {
    write_vulnerability(w, format, data, vulnerability);
  }
  w += k_crlf;
}

} // namespace

void write_deptrack_project_as_markup(std::string& w, MarkupFormat format,
                                      const deptrack_report::DepTrackProjectData& data) {
  const auto& project = data.project;
  w += "Projekt: " + markup::link(format, project.name, data.project_link());
  w += k_crlf;
  if (project.version) {
    w += "Version: " + *project.version;
    w += k_crlf;
  }
  if (project.group) {
    w += "Gruppe: " + *project.group;
    w += k_crlf;
  }
  // A tag list that is present but empty still writes the bare "Tags:" line; only an absent one
  // leaves it out.
  if (project.tags) {
    w += "Tags:";
    for (const auto& tag : *project.tags) {
      w += " " + markup::link(format, tag.name, data.tag_link(tag.name));
    }
    w += k_crlf;
  }
  w += "Sicherheitslücken";
  w += k_crlf;
  w += k_crlf;
  w += markup::table_header(format,
                            {"Komponente",
                             "Gesamt",
                             "Ungeprüft",
                             "Unterdrückt",
                             "Kritisch",
                             "Hoch",
                             "Mittel",
                             "Niedrige",
                             "Nicht eingestuft"});
  w += k_crlf;
  // The project row is written even when all its counts are zero, unlike the component rows below.
  if (project.metrics) {
    std::string counts = counts_text(*project.metrics);
    // Drops the CR that counts_text ends with, since k_crlf brings its own; otherwise the row
    // would end in CR CR LF.
    counts.pop_back();
    w += "|" + markup::link(format, "Projekt", data.project_link()) + "|" + counts;
    w += k_crlf;
  }
  for (const auto& [component, vulnerabilities] : data.components) {
    if (!component.metrics) {
      continue;
    }
    const std::string counts = counts_text(*component.metrics);
    // Tests the finished text, so this literal has to follow any change to the format in
    // counts_text, its CR included. A count of -1 differs from it and keeps the row.
    if (counts == "0|0|0|0|0|0|0|0|\r") {
      continue;
    }
    w += "|" + markup::link(format, component.name, data.component_link(component.uuid)) + "|" +
         counts + "\n";
  }
  // The blank line ends the table before the sections begin.
  w += k_crlf;
  for (const auto& pair : data.components) {
    write_component_section(w, format, data, pair);
  }
}

} // namespace ferrycat::deptrack
