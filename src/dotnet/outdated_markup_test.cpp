/*
 * Compares the whole text written for small reports built in memory, down to the mix of LF and CR
 * LF. The cases cover the layout in both formats, the order by name bytes with ties, and the empty
 * report.
 */
#include "src/dotnet/outdated_markup.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ferrycat::dotnet {
namespace {

using dotnet_reports::outdated::Dependency;
using dotnet_reports::outdated::DotnetOutdatedData;
using dotnet_reports::outdated::Framework;
using dotnet_reports::outdated::Project;
using dotnet_reports::outdated::Severity;
using markup::MarkupFormat;

// Starts from an empty string, so the result is exactly what the writer appends.
std::string write(MarkupFormat format, const DotnetOutdatedData& report) {
  std::string out;
  write_outdated_as_markup(out, format, report);
  return out;
}

// The file path is the same for each project unless a test overwrites it; it never shows up in the
// text.
Project project(std::string name, std::vector<Framework> frameworks = {}) {
  return {std::move(name), "/src/x.csproj", std::move(frameworks)};
}

TEST(DotnetOutdatedMarkup, WritesSectionsAndTablesInBothFormats) {
  // Frameworks and dependencies are given in reverse name order: net8.0 before net6.0, Serilog
  // before Polly.
  const DotnetOutdatedData report{
      {project("Shop",
               {{"net8.0",
                 {{"Serilog", "2.12.0", "3.1.1", Severity::Major},
                  {"Polly", "8.0.0", "8.0.1", Severity::Patch}}},
                {"net6.0", {{"Polly", "7.2.0", "7.2.4", Severity::Minor}}}})}};
  // The escapes \xC3\xA4 are the UTF-8 bytes of "ä".
  EXPECT_EQ(write(MarkupFormat::Textile, report),
            "h2. Projekt Shop\r\n"
            "\nh3. Target Framework net6.0\r\n"
            "\n|_.Abh\xC3\xA4ngigkeit|_.Version|_.aktuellste Version|_.Art des Updates|\r\n"
            "| Polly| 7.2.0| 7.2.4| Minor|\r\n"
            "\n"
            "\nh3. Target Framework net8.0\r\n"
            "\n|_.Abh\xC3\xA4ngigkeit|_.Version|_.aktuellste Version|_.Art des Updates|\r\n"
            "| Polly| 8.0.0| 8.0.1| Patch|\r\n"
            "| Serilog| 2.12.0| 3.1.1| Major|\r\n"
            "\n");
  // The blank line before the Markdown table is the separator plus the header's own LF.
  EXPECT_EQ(write(MarkupFormat::Markdown, {{project("A|B", {{"net8.0", {}}})}}),
            "## Projekt A|B\r\n"
            "\n### Target Framework net8.0\r\n"
            "\n\n|Abh\xC3\xA4ngigkeit|Version|aktuellste Version|Art des Updates|\n"
            "|---|---|---|---|\r\n"
            "\n");
}

TEST(DotnetOutdatedMarkup, SortsByNameBytesAndKeepsEqualNamesInReportOrder) {
  DotnetOutdatedData report{{project("b"), project("a"), project("A"), project("ab")}};
  // Marks the first of the two projects named "a", so that its place in the report can be checked
  // after the writing.
  report.projects[1].file_path = "first";
  report.projects.push_back(project("a"));
  EXPECT_EQ(write(MarkupFormat::Textile, report),
            "h2. Projekt A\r\nh2. Projekt a\r\nh2. Projekt a\r\nh2. Projekt ab\r\n"
            "h2. Projekt b\r\n");
  // The report itself keeps its order.
  EXPECT_EQ(report.projects[0].name, "b");
  // Holds because the writer sorts pointers and not the projects themselves.
  EXPECT_EQ(report.projects[1].file_path, "first");

  // The two entries named "a" carry "first" and "second" as their versions, which makes the order
  // of equal names visible in the text.
  const DotnetOutdatedData deps{{project("P",
                                         {{"f",
                                           {{"b", "1", "2", Severity::Patch},
                                            {"B", "1", "2", Severity::Patch},
                                            {"a", "first", "2", Severity::Patch},
                                            {"a", "second", "2", Severity::Patch}}}})}};
  const std::string text = write(MarkupFormat::Textile, deps);
  // "B" is byte 0x42 and "a" is 0x61, so the capital comes first; the rows must follow one another
  // directly.
  EXPECT_NE(text.find("| B| 1| 2| Patch|\r\n| a| first| 2| Patch|\r\n| a| second| 2| Patch|\r\n"
                      "| b| 1| 2| Patch|\r\n"),
            std::string::npos)
      << text;
}

TEST(DotnetOutdatedMarkup, EmptyReportGivesNoText) {
  // Headings are written per project, so without projects not even a line end appears.
  EXPECT_EQ(write(MarkupFormat::Markdown, {}), "");
}

} // namespace
} // namespace ferrycat::dotnet
