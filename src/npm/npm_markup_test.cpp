/*
 * Compares the audit and outdated writers byte for byte with complete expected texts, including
 * their mix of CR LF and bare LF. Small JSON reports pass through the read_report functions first,
 * so reading is exercised together with writing. The outdated tests also depend on the process's
 * working directory, because the writer compares its name with each dependent; they enter a
 * directory through a guard object that restores the old one at the end of the scope.
 */
#include "platform/fs/fs.hpp"
#include "src/npm/audit_markup.hpp"
#include "src/npm/outdated_markup.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ferrycat::npm {
namespace {

using markup::MarkupFormat;
namespace audit = npm_reports::audit;
namespace outdated = npm_reports::outdated;

// The counts repeat the metadata of format1_report: low 1, dependencies 3, total 3. JSON keys such
// as devDependencies appear here as dev_dependencies. The text has no line feed at its end,
// because the code block supplies the one before its closing mark.
const std::string k_meta_v1 = "MetadataV1 {\n"
                              "    vulnerabilities: VulnerabilityCountsV1 {\n"
                              "        info: 0,\n"
                              "        low: 1,\n"
                              "        moderate: 0,\n"
                              "        high: 0,\n"
                              "        critical: 0,\n"
                              "    },\n"
                              "    dependencies: 3,\n"
                              "    dev_dependencies: 0,\n"
                              "    optional_dependencies: 0,\n"
                              "    total_dependencies: 3,\n"
                              "}";

// The actions stand as review, install, update, while the tables come as install, update, review,
// so the output shows that the writer sorts by kind. Id 1179 has an advisory, id 42 has none and
// falls back to the bare id, and qs resolves nothing. Advisory 7 is resolved by no action and must
// not appear in the output.
audit::NpmAuditData format1_report() {
  return audit::read_report(1, R"({
    "actions": [
      {"action": "review", "module": "handlebars", "resolves": [
        {"id": 42, "path": "h", "dev": false, "optional": false, "bundled": false}]},
      {"action": "install", "module": "mocha", "target": "10.2.0", "isMajor": true, "resolves": [
        {"id": 1179, "path": "a>b>c", "dev": true, "optional": false, "bundled": false},
        {"id": 42, "path": "x", "dev": true, "optional": false, "bundled": false}]},
      {"action": "update", "module": "qs", "target": "6.5.3", "resolves": []}
    ],
    "advisories": {
      "1179": {"id": 1179, "title": "T|x", "findings": [], "severity": "high", "access": "public",
               "recommendation": "r", "created": "2020-03-11T21:50:27.390Z", "updated": null,
               "deleted": null, "overview": "o", "url": "https://a/1179"},
      "7": {"id": 7, "title": "unused", "findings": [], "severity": "critical", "access": "public",
            "recommendation": "r", "created": "2020-03-11T21:50:27Z", "updated": null,
            "deleted": null, "overview": "o", "url": "https://a/7"}
    },
    "metadata": {"vulnerabilities": {"info": 0, "low": 1, "moderate": 0, "high": 0, "critical": 0},
                 "dependencies": 3, "devDependencies": 0, "optionalDependencies": 0,
                 "totalDependencies": 3}
  })");
}

// The string starts with "prefix" to prove that the writer appends and does not replace. In the
// mocha row, 1179 gives the severity and the linked title and 42 gives only its id. Textile keeps
// the line feeds inside the cell, so the closing bar lands on a line of its own.
TEST(AuditMarkup, Format1InTextile) {
  std::string w = "prefix";
  write_audit_as_markup(w, MarkupFormat::Textile, format1_report());
  EXPECT_EQ(w,
            "prefix<pre>\n" + k_meta_v1 + "\n</pre>\r\n" +
                "h2. npm audit install actions\r\n\n"
                "|_.Node module|_.Ziel-Version|_.Major Update?|_.Details|\r\n"
                "| mocha| 10.2.0| true| * High \"T|x\":https://a/1179 in a>b>c\n* 42 in x\n|\r\n"
                "\nh2. npm audit update actions\r\n\n"
                "|_.Node module|_.Ziel-Version|_.Details|\r\n"
                "| qs| 6.5.3| |\r\n"
                "\nh2. npm audit review actions\r\n\n"
                "|_.Node module|_.Details|\r\n"
                "| handlebars| * 42 in h\n|\r\n");
}

// The report is the same, but a Markdown row must stay on one line, so each line feed in a cell
// has become <br>. The Markdown table header brings a line feed of its own in front, which adds to
// the empty line after the heading.
TEST(AuditMarkup, Format1InMarkdown) {
  std::string w;
  write_audit_as_markup(w, MarkupFormat::Markdown, format1_report());
  EXPECT_EQ(w,
            "\n```\n" + k_meta_v1 + "\n```\n\r\n" +
                "## npm audit install actions\r\n\n"
                "\n|Node module|Ziel-Version|Major Update?|Details|\n|---|---|---|---|\r\n"
                "| mocha| 10.2.0| true| * High [T|x](https://a/1179) in a>b>c<br>* 42 in x<br>|\r\n"
                "\n## npm audit update actions\r\n\n"
                "\n|Node module|Ziel-Version|Details|\n|---|---|---|\r\n"
                "| qs| 6.5.3| |\r\n"
                "\n## npm audit review actions\r\n\n"
                "\n|Node module|Details|\n|---|---|\r\n"
                "| handlebars| * 42 in h<br>|\r\n");
}

TEST(AuditMarkup, Format1WithoutActionsKeepsEveryHeading) {
  auto data = audit::read_report(
      1,
      R"({"actions":[],"advisories":{},"metadata":{"vulnerabilities":{"info":0,"low":0,)"
      R"("moderate":0,"high":0,"critical":0},"dependencies":0,"devDependencies":0,)"
      R"("optionalDependencies":0,"totalDependencies":0}})");
  std::string w;
  write_audit_as_markup(w, MarkupFormat::Markdown, data);
  // The searched text is seven characters long, so the rest begins exactly at the first heading.
  // It cannot match the opening fence, which is followed by the metadata and not by CR LF.
  const std::string after_block = w.substr(w.find("\n```\n\r\n") + 7);
  EXPECT_EQ(after_block,
            "## npm audit install actions\r\n\n"
            "\n|Node module|Ziel-Version|Major Update?|Details|\n|---|---|---|---|\r\n"
            "\n## npm audit update actions\r\n\n"
            "\n|Node module|Ziel-Version|Details|\n|---|---|---|\r\n"
            "\n## npm audit review actions\r\n\n"
            "\n|Node module|Details|\n|---|---|\r\n");
}

// Unlike the format 1 text, the vulnerability counts include a total, and the dependencies are a
// record instead of a number. The values must follow the metadata in format2_report, where
// peer_optional is spelled peerOptional.
const std::string k_meta_v2 = "MetadataV2 {\n"
                              "    vulnerabilities: VulnerabilityCountsV2 {\n"
                              "        total: 3,\n"
                              "        info: 0,\n"
                              "        low: 1,\n"
                              "        moderate: 2,\n"
                              "        high: 0,\n"
                              "        critical: 0,\n"
                              "    },\n"
                              "    dependencies: DependencyCounts {\n"
                              "        total: 120,\n"
                              "        prod: 80,\n"
                              "        dev: 40,\n"
                              "        optional: 0,\n"
                              "        peer: 0,\n"
                              "        peer_optional: 0,\n"
                              "    },\n"
                              "}";

// Two bare CRs between the sentences and one LF at the end, written as they stand.
const std::string k_note = "Modul-Namen in der Details-Spalte sind Abhängigkeiten mit "
                           "Sicherheitslücken.\r\rDie Details finden sich in der entsprechenden "
                           "Zeile für die Abhängigkeit\n";

// Package b comes before a in the JSON, while the expected rows have a first. b has both kinds of
// cause, a plain name and an advisory, and the advisory's severity and range differ from the
// package's own, so a mix-up would show. a has no cause and gives an empty cell. fixAvailable is
// once a boolean and once an object, and reading must accept both.
audit::NpmAuditData format2_report() {
  return audit::read_report(2, R"({
    "vulnerabilities": {
      "b": {"name": "b", "severity": "moderate", "isDirect": true, "range": ">=1 || <0",
            "via": ["a", {"source": 1, "name": "b", "dependency": "b", "title": "T|t", "url": "u",
                          "severity": "low", "range": "<1 || >2"}],
            "effects": [], "nodes": [], "fixAvailable": true},
      "a": {"name": "a", "severity": "low", "isDirect": false, "range": "*", "via": [],
            "effects": ["b"], "nodes": [], "fixAvailable": {"isSemVerMajor": false}}
    },
    "metadata": {
      "vulnerabilities": {"total": 3, "info": 0, "low": 1, "moderate": 2, "high": 0, "critical": 0},
      "dependencies": {"total": 120, "prod": 80, "dev": 40, "optional": 0, "peer": 0,
                       "peerOptional": 0}}
  })");
}

TEST(AuditMarkup, Format2InBothFormats) {
  // The size is in bytes: 151 characters, four of them umlauts that take two bytes in UTF-8, make
  // 155. A wrong file encoding or a lost carriage return stops the test here, before the long
  // comparisons.
  ASSERT_EQ(k_note.size(), 155U);
  std::string textile;
  // In Textile each bar of a range is wrapped in its own notextile tag, so "||" becomes two tagged
  // bars. The row of b checks this twice, for the package's range and for the range inside the
  // cause.
  write_audit_as_markup(textile, MarkupFormat::Textile, format2_report());
  EXPECT_EQ(textile,
            "<pre>\n" + k_meta_v2 + "\n</pre>\r\n\n" + k_note + "\n" +
                "|_.Modul|_.Versionen mit Sicherheitslücke|_.Schweregrad|_.Details|\r\n"
                "| a| *| Low| |\r\n"
                "| b| >=1 <notextile>|</notextile><notextile>|</notextile> <0| Moderate| * a\n"
                "* \"T|t\":u (Low, <1 <notextile>|</notextile><notextile>|</notextile> >2)\n|\r\n");

  std::string markdown;
  write_audit_as_markup(markdown, MarkupFormat::Markdown, format2_report());
  EXPECT_EQ(markdown,
            "\n```\n" + k_meta_v2 + "\n```\n\r\n\n" + k_note + "\n" +
                "\n|Modul|Versionen mit Sicherheitslücke|Schweregrad|Details|\n"
                "|---|---|---|---|\r\n"
                "| a| *| Low| |\r\n"
                "| b| >=1 \\|\\| <0| Moderate| * a<br>* [T|t](u) (Low, <1 \\|\\| >2)<br>|\r\n");
}

// Runs the test inside a directory of the given name and returns afterwards.
class InDirectory {
public:
  // m_old is filled before the body changes the directory. If that change throws, the destructor
  // does not run, and the process is still where it was.
  explicit InDirectory(const std::filesystem::path& dir) : m_old(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  // The working directory belongs to the whole process, so it is restored here even when an
  // assertion returns early or an exception leaves the test. Otherwise later tests would start in
  // the wrong place.
  ~InDirectory() { std::filesystem::current_path(m_old); }
  // A copy would restore the directory a second time, at the end of its own lifetime.
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

private:
  std::filesystem::path m_old;
};

// Only is-number has equal wanted and latest versions and must be left out. left-pad stays
// although current equals wanted, because current plays no part in the choice. The dependent of
// Zebra differs from the folder name "my-app" in case alone and must not be replaced. ms has no
// homepage, which gives an empty last cell.
const std::string k_outdated = R"({
  "left-pad": {"current": "1.1.0", "wanted": "1.1.0", "latest": "1.3.0", "dependent": "my-app",
               "type": "dependencies", "homepage": "https://github.com/stevemao/left-pad#readme"},
  "is-number": {"wanted": "7.0.0", "latest": "7.0.0", "dependent": "my-app", "type": "dependencies"},
  "Zebra": {"wanted": "2.0.0", "latest": "3.1.0", "dependent": "My-App", "type": "devDependencies",
            "homepage": "https://example.org/zebra"},
  "ms": {"wanted": "2.0.0", "latest": "2.1.3", "dependent": "debug", "type": "dependencies"}
})";

// This is the Textile header including its CR LF, so the tests without rows can compare the whole
// output with it.
const std::string k_outdated_header =
    "|_.Modul|_.neueste Version laut package.json|_.aktuellste Version|_.Modul was diese "
    "Abhängigkeit verwendet|_.Modul-Type|_.Homepage|\r\n";

TEST(OutdatedMarkup, RowsInNameOrderWithTheDirectDependentNamed) {
  // tmp is declared before the guard and so destroyed after it: the process has left the directory
  // by the time TempDir's destructor runs.
  platform::fs::TempDir tmp{"ferry-test-"};
  std::filesystem::create_directory(tmp.path() / "my-app");
  InDirectory in(tmp.path() / "my-app");
  auto data = outdated::read_report(k_outdated);

  std::string textile;
  write_outdated_as_markup(textile, MarkupFormat::Textile, data);
  // std::map orders by byte value, which puts the capital Z before the small letters. Both formats
  // share these rows, since append_row knows no format and the cells are passed to it as they are.
  const std::string rows =
      "| Zebra| 2.0.0| 3.1.0| My-App| devDependencies| https://example.org/zebra|\r\n"
      "| left-pad| 1.1.0| 1.3.0| direkte Abhängigkeit| dependencies| "
      "https://github.com/stevemao/left-pad#readme|\r\n"
      "| ms| 2.0.0| 2.1.3| debug| dependencies| |\r\n";
  EXPECT_EQ(textile, k_outdated_header + rows);

  std::string markdown;
  write_outdated_as_markup(markdown, MarkupFormat::Markdown, data);
  EXPECT_EQ(markdown,
            "\n|Modul|neueste Version laut package.json|aktuellste Version|Modul was "
            "diese Abhängigkeit verwendet|Modul-Type|Homepage|\n"
            "|---|---|---|---|---|---|\r\n" +
                rows);

  // Walks the filter directly. After Zebra the iterator lands on is-number, finds 7.0.0 on both
  // sides and moves on to left-pad.
  std::vector<std::string> names;
  for (const auto& [name, status] : outdated_packages(data)) {
    names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Zebra", "left-pad", "ms"}));
  EXPECT_TRUE(has_outdated_packages(data));
}

TEST(OutdatedMarkup, NothingOutdatedGivesTheHeaderAlone) {
  // The map has an entry, but its versions are equal, so begin() already settles at the end and
  // the range is empty. The entry also lacks a dependent, which reading has to accept. The "{}"
  // below covers a map without entries.
  auto data =
      outdated::read_report(R"({"a":{"wanted":"1.0.0","latest":"1.0.0","type":"dependencies"}})");
  EXPECT_FALSE(has_outdated_packages(data));
  EXPECT_FALSE(has_outdated_packages(outdated::read_report("{}")));
  std::string w;
  write_outdated_as_markup(w, MarkupFormat::Textile, data);
  EXPECT_EQ(w, k_outdated_header);
}

TEST(OutdatedMarkup, InTheRootDirectoryNoDependentIsReplaced) {
  // "/" has no last component, so there is no directory name to compare. The dependent is empty as
  // well: if the root's name were taken as an empty string, the two would match and the row would
  // wrongly read "direkte Abhängigkeit".
  InDirectory in("/");
  auto data = outdated::read_report(
      R"({"a":{"wanted":"1","latest":"2","dependent":"","type":"dependencies"}})");
  std::string w;
  write_outdated_as_markup(w, MarkupFormat::Textile, data);
  EXPECT_EQ(w, k_outdated_header + "| a| 1| 2| | dependencies| |\r\n");
}

TEST(OutdatedMarkup, AVanishedWorkingDirectoryIsAnErrorAfterTheHeader) {
  platform::fs::TempDir tmp{"ferry-test-"};
  const auto gone = tmp.path() / "gone";
  std::filesystem::create_directory(gone);
  // The directory must be entered before it is removed, as a removed one cannot be entered. On
  // Linux the process stays in it, and asking for the current path then fails with error 2.
  InDirectory in(gone);
  std::filesystem::remove(gone);
  auto data = outdated::read_report(R"({"a":{"wanted":"1","latest":"2","type":"x"}})");
  std::string w;
  FERRY_EXPECT_THROW_MSG(
      write_outdated_as_markup(w, MarkupFormat::Textile, data),
      WorkingDirectoryError,
      "failed to determine the current directory: No such file or directory (os error 2)");
  // The header was appended before the directory was looked up, and the exception does not take it
  // back.
  EXPECT_EQ(w, k_outdated_header);
}

} // namespace
} // namespace ferrycat::npm
