/*
 * Checks the project text byte for byte in both formats, then the choice of rows and sections one
 * component at a time. Records are read from JSON through the client's own models, so absent
 * fields arrive as they would from a response. The full project mixes components that should show
 * up with ones that should not, and comparing the whole text catches anything extra. The last test
 * cuts out just the row and the version lines, which keeps its cases short.
 */
#include "deptrack_client/models/reading.hpp"
#include "src/deptrack/deptrack_markup.hpp"
#include "src/markup/markup.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ferrycat::deptrack {
namespace {

namespace models = deptrack_client::models;
using deptrack_report::DepTrackProjectData;
using markup::MarkupFormat;

// k_u1 identifies the project, k_u2 to k_u4 the components in the order they are added, so a link
// built from the wrong record shows up in the comparison.
constexpr const char* k_u1 = "00000000-0000-4000-8000-000000000001";
constexpr const char* k_u2 = "00000000-0000-4000-8000-000000000002";
constexpr const char* k_u3 = "00000000-0000-4000-8000-000000000003";
constexpr const char* k_u4 = "00000000-0000-4000-8000-000000000004";
// Contains emphasis and code marks, so there is markup for the conversion to act on.
constexpr const char* k_description = "A *flaw* in `x`.";
constexpr const char* k_references = "- https://x.example/1";

// `json` must be a whole object; the callers join it from pieces, so commas and braces have to
// match up across them.
models::Component component(const std::string& json) {
  return models::from_text<models::Component>(json);
}

// A project with tags and counts; a vulnerable component, an outdated one with zero counts
// (no row), and an all-zero current one (nothing at all).
DepTrackProjectData full_project(std::string frontend) {
  DepTrackProjectData data;
  // Only three counts are given; the others must come out as zero, which makes the row
  // 3|0|0|1|2|0|0|0.
  data.project = models::from_text<models::ListProjectsResponseItem>(
      std::string(R"({"name":"shop","uuid":")") + k_u1 +
      R"(","version":"1.2","group":"web","tags":[{"name":"prod"},{"name":"eu west"}],
          "metrics":{"findingsTotal":3,"critical":1,"high":2}})");
  // Spells out all eight zeros, so a row is dropped for real zeros too and not just for absent
  // counts.
  const std::string zero =
      R"("metrics":{"findingsTotal":0,"findingsUnaudited":0,"suppressed":0,"critical":0,"high":0,"medium":0,"low":0,"unassigned":0,"firstOccurrence":1,"lastOccurrence":1})";
  // The description and references are pasted into the JSON unescaped, so those constants must not
  // contain quotes, backslashes or line breaks.
  auto vulnerability = models::from_text<models::Vulnerability>(
      std::string(R"({"source":"NVD","vulnId":"CVE-1","uuid":")") + k_u1 + R"(","description":")" +
      std::string(k_description) + R"(","references":")" + k_references + R"("})");
  // A vulnerability inside the component record never reaches the text.
  data.components.emplace_back(
      component(std::string(R"({"name":"lodash","classifier":"LIBRARY","uuid":")") + k_u2 +
                R"(","version":"4.0","repositoryMeta":{"latestVersion":"4.0"},
                    "vulnerabilities":[{"source":"X","vulnId":"HIDDEN","uuid":")" +
                k_u2 + R"("}],
                    "metrics":{"findingsTotal":2,"high":2,"firstOccurrence":1,"lastOccurrence":1}})"),
      std::vector<models::Vulnerability>{});
  // Goes into the list paired with the component, which is the one the writer walks.
  data.components.back().second.push_back(std::move(vulnerability));
  // 1.0 against a latest 1.1 opens a section although the component has no vulnerability.
  data.components.emplace_back(
      component(std::string(R"({"name":"left-pad","classifier":"LIBRARY","uuid":")") + k_u3 +
                R"(","version":"1.0","repositoryMeta":{"latestVersion":"1.1"},)" + zero + "}"),
      std::vector<models::Vulnerability>{});
  // There is no repository data here, so no latest version is known and the component cannot count
  // as outdated.
  data.components.emplace_back(
      component(std::string(R"({"name":"zero","classifier":"LIBRARY","uuid":")") + k_u4 +
                R"(","version":"1",)" + zero + "}"),
      std::vector<models::Vulnerability>{});
  // Findings held at project level must stay out of the text; the id would stand out in the
  // comparison.
  data.project_vulnerabilities.push_back(models::from_text<models::Vulnerability>(
      std::string(R"({"source":"NVD","vulnId":"PROJECT-ONLY","uuid":")") + k_u1 + "\"}"));
  data.deptrack_frontend_url = std::move(frontend);
  return data;
}

// Builds the expected sections for either format; the heading prefixes and the frontend address
// come from the caller.
std::string sections(MarkupFormat f, const std::string& h1, const std::string& h2,
                     const std::string& h3, const std::string& fe) {
  const std::string link_lodash = f == MarkupFormat::Textile
                                      ? "\"lodash\":" + fe + "/components/" + k_u2
                                      : "[lodash](" + fe + "/components/" + k_u2 + ")";
  const std::string link_cve = f == MarkupFormat::Textile
                                   ? "\"NVD/CVE-1\":" + fe + "/vulnerabilities/NVD/CVE-1"
                                   : "[NVD/CVE-1](" + fe + "/vulnerabilities/NVD/CVE-1)";
  const std::string link_pad = f == MarkupFormat::Textile
                                   ? "\"left-pad\":" + fe + "/components/" + k_u3
                                   : "[left-pad](" + fe + "/components/" + k_u3 + ")";
  // lodash is at its latest version, so its section exists for the vulnerability alone and has no
  // outdated line. The converted texts come from convert_markdown itself, so this checks where
  // they stand and not how they are converted. Between the two components, one CR LF ends the
  // first section and the next one opens the second.
  return "\r\n" + h1 + "Sicherheitslücken und Probleme in Komponente " + link_lodash +
         "\r\n\r\nVerwendete Version: 4.0\r\nNeueste Version: 4.0\r\n"
         "\r\n" +
         h2 + "Sicherheitslücke " + link_cve +
         "\r\n\r\n{{collapse(Details zur Sicherheitslücke...)\r\n\r\n" + h3 +
         "Beschreibung\r\n\r\n" + markup::convert_markdown(f, k_description) + "\r\n\r\n" + h3 +
         "Referenzen\r\n\r\n" + markup::convert_markdown(f, k_references) +
         "\r\n\r\n}}\r\n\r\n"
         "\r\n"
         "\r\n" +
         h1 + "Sicherheitslücken und Probleme in Komponente " + link_pad +
         "\r\n\r\nVerwendete Version: 1.0\r\nNeueste Version: 1.1\r\n"
         "Komponenten-Version is veraltet\r\n"
         "\r\n";
}

TEST(DeptrackMarkup, WritesTheWholeTextInBothFormats) {
  const std::string fe = "https://dt";
  // Two component rows are missing on purpose: left-pad and zero have nothing but zero counts.
  // left-pad still appears in the sections.
  const std::string textile =
      std::string("Projekt: \"shop\":https://dt/projects/") + k_u1 +
      "\r\nVersion: 1.2\r\nGruppe: web\r\n"
      "Tags: \"prod\":https://dt/projects?tag=prod \"eu west\":https://dt/projects?tag=eu west\r\n"
      "Sicherheitslücken\r\n\r\n"
      "|_.Komponente|_.Gesamt|_.Ungeprüft|_.Unterdrückt|_.Kritisch|_.Hoch|_.Mittel|_.Niedrige|_."
      "Nicht eingestuft|\r\n"
      "|\"Projekt\":https://dt/projects/" +
      k_u1 +
      "|3|0|0|1|2|0|0|0|\r\n"
      "|\"lodash\":https://dt/components/" +
      k_u2 +
      "|2|0|0|0|2|0|0|0|\r\n"
      "\r\n" +
      sections(MarkupFormat::Textile, "h1. ", "h2. ", "h3. ", fe);
  // The Markdown header brings its own leading LF and a separator row with bare LF inside; the
  // writer adds only the CR LF at its end.
  const std::string markdown =
      std::string("Projekt: [shop](https://dt/projects/") + k_u1 +
      ")\r\nVersion: 1.2\r\nGruppe: web\r\n"
      "Tags: [prod](https://dt/projects?tag=prod) [eu west](https://dt/projects?tag=eu west)\r\n"
      "Sicherheitslücken\r\n\r\n"
      "\n|Komponente|Gesamt|Ungeprüft|Unterdrückt|Kritisch|Hoch|Mittel|Niedrige|Nicht "
      "eingestuft|\n|---|---|---|---|---|---|---|---|---|\r\n"
      "|[Projekt](https://dt/projects/" +
      k_u1 +
      ")|3|0|0|1|2|0|0|0|\r\n"
      "|[lodash](https://dt/components/" +
      k_u2 +
      ")|2|0|0|0|2|0|0|0|\r\n"
      "\r\n" +
      sections(MarkupFormat::Markdown, "# ", "## ", "### ", fe);
  for (const auto& [format, expected] :
       {std::pair{MarkupFormat::Textile, textile}, std::pair{MarkupFormat::Markdown, markdown}}) {
    SCOPED_TRACE(markup::to_name(format));
    // Text already in the string must survive, because the writer appends.
    std::string w = "kept";
    write_deptrack_project_as_markup(w, format, full_project(fe));
    EXPECT_EQ(w, "kept" + expected);
  }
}

TEST(DeptrackMarkup, WritesOnlyTheFrameOfABareProject) {
  // Leaves the metrics, the components and the frontend address unset, so there is no table row
  // and the link starts at its path. The empty tag list still produces its line.
  DepTrackProjectData data;
  data.project = models::from_text<models::ListProjectsResponseItem>(
      std::string(R"({"name":"bare","uuid":")") + k_u1 + R"(","tags":[]})");
  std::string w;
  write_deptrack_project_as_markup(w, MarkupFormat::Textile, data);
  EXPECT_EQ(w,
            std::string("Projekt: \"bare\":/projects/") + k_u1 +
                "\r\nTags:\r\nSicherheitslücken\r\n\r\n"
                "|_.Komponente|_.Gesamt|_.Ungeprüft|_.Unterdrückt|_.Kritisch|_.Hoch|_.Mittel|_."
                "Niedrige|_.Nicht eingestuft|\r\n\r\n");
}

TEST(DeptrackMarkup, DecidesRowsAndSectionsPerComponent) {
  struct Case {
    const char* what;
    // Spliced into the component's JSON after the uuid and a comma, so it must not start with a
    // comma itself.
    std::string fields;
    bool with_vulnerability;
    // Empty when the component must not get a row.
    std::string expected_row;
    // The lines expected right after the section heading; when empty and without a vulnerability,
    // no section may appear.
    std::string expected_version_lines;
  };
  const std::string row = std::string("|\"c\":/components/") + k_u2 + "|";
  // The project in these cases has no metrics, so a component row, if there is one, is the first
  // after the header. In the first case the counts read 0|0|0|0|0|0|-1|0|, which differs from the
  // all-zero text although nothing is positive.
  const std::vector<Case> cases = {
      {"a count of -1 gets a row",
       R"("version":"1","metrics":{"low":-1,"firstOccurrence":1,"lastOccurrence":1})",
       false,
       row + "0|0|0|0|0|0|-1|0|\r\n",
       ""},
      {"no latest version: no section",
       R"("version":"1","repositoryMeta":{},"metrics":{"firstOccurrence":1,"lastOccurrence":1})",
       false,
       "",
       ""},
      {"no own version, latest known: no outdated line",
       R"("repositoryMeta":{"latestVersion":"2"},"metrics":{"firstOccurrence":1,"lastOccurrence":1})",
       false,
       "",
       "Neueste Version: 2\r\n"},
      {"newer own version is outdated",
       R"("version":"2.0","repositoryMeta":{"latestVersion":"1.9"},"metrics":{"firstOccurrence":1,"lastOccurrence":1})",
       false,
       "",
       "Verwendete Version: 2.0\r\nNeueste Version: 1.9\r\nKomponenten-Version is veraltet\r\n"},
      {"no metrics: no row, a section for its vulnerability",
       R"("version":"1")",
       true,
       "",
       "Verwendete Version: 1\r\n"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.what);
    DepTrackProjectData data;
    data.project = models::from_text<models::ListProjectsResponseItem>(
        std::string(R"({"name":"p","uuid":")") + k_u1 + "\"}");
    data.components.emplace_back(
        component(std::string(R"({"name":"c","classifier":"LIBRARY","uuid":")") + k_u2 + "\"," +
                  tc.fields + "}"),
        std::vector<models::Vulnerability>{});
    if (tc.with_vulnerability) {
      data.components.back().second.push_back(models::from_text<models::Vulnerability>(
          std::string(R"({"source":"OSV","vulnId":"V","uuid":")") + k_u1 + "\"}"));
    }
    std::string w;
    write_deptrack_project_as_markup(w, MarkupFormat::Textile, data);
    const std::string table_end = "Nicht eingestuft|\r\n";
    // Points just past the table header, whose last column title and line end make up `table_end`.
    const auto after_header = w.find(table_end) + table_end.size();
    // Takes two characters more than the row, for the blank line that ends the table. With no row
    // expected the slice is just that CR LF, so an unexpected row would fail here.
    EXPECT_EQ(w.substr(after_header, tc.expected_row.size() + 2), tc.expected_row + "\r\n");
    // Component sections are the only level 1 headings, so this finds the section or nothing.
    const auto section = w.find("h1. ");
    if (tc.expected_version_lines.empty() && !tc.with_vulnerability) {
      EXPECT_EQ(section, std::string::npos);
      continue;
    }
    // Stops the test here, since the search below needs a real position to start from.
    ASSERT_NE(section, std::string::npos);
    // Skips the heading and its blank line; 4 is the length of the two CR LF.
    const auto lines = w.find("\r\n\r\n", section) + 4;
    EXPECT_EQ(w.substr(lines, tc.expected_version_lines.size()), tc.expected_version_lines);
    if (tc.with_vulnerability) {
      // Both headings with their blank lines, no converted text.
      EXPECT_NE(w.find("h3. Beschreibung\r\n\r\n\r\nh3. Referenzen\r\n\r\n\r\n}}\r\n"),
                std::string::npos);
    }
  }
}

} // namespace
} // namespace ferrycat::deptrack
