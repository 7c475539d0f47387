/*
 * Compares the table with its exact expected text in both formats, with and without packages. The
 * output already holds a line before each call, so a writer that replaced the text instead of
 * appending to it would fail.
 */
#include "src/composer/outdated_markup.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ferrycat::composer {
namespace {

using composer_reports::ComposerOutdatedData;
using composer_reports::PackageStatus;
using composer_reports::UpdateRequirement;
using markup::MarkupFormat;

std::string write(MarkupFormat format, const ComposerOutdatedData& report) {
  std::string out = "before\r\n";
  write_outdated_as_markup(out, format, report);
  return out;
}

TEST(ComposerOutdatedMarkup, WritesEveryPackageInReportOrder) {
  // The names are out of alphabetical order, so sorting would show. The fifth value of a package
  // appears in no expected row, and the last package has an empty warning, not a missing one.
  const ComposerOutdatedData report{{
      {"zeta/z", "1.0.0", "1.2.0", UpdateRequirement::SemverSafeUpdate, "Z", std::nullopt},
      {"acme/odd|name",
       "2.0",
       "3.0",
       UpdateRequirement::UpdatePossible,
       std::nullopt,
       "abandoned | use x"},
      {"psr/log", "3.0.0", "3.0.0", UpdateRequirement::UpToDate, "", ""},
  }};
  // The pipes inside the second name and its warning pass through unchanged, so that row shows
  // more cells than the header.
  const std::string rows = "| zeta/z| 1.0.0| 1.2.0| semver-safe-update| -|\r\n"
                           "| acme/odd|name| 2.0| 3.0| update-possible| abandoned | use x|\r\n"
                           "| psr/log| 3.0.0| 3.0.0| up-to-date| |\r\n";
  EXPECT_EQ(write(MarkupFormat::Textile, report),
            "before\r\n|_.Paket|_.Version im Lockfile|_.aktuellste Version|_.Update-Status|"
            "_.Warnung|\r\n" +
                rows);
  EXPECT_EQ(write(MarkupFormat::Markdown, report),
            "before\r\n\n|Paket|Version im Lockfile|aktuellste Version|Update-Status|Warnung|\n"
            "|---|---|---|---|---|\r\n" +
                rows);
}

TEST(ComposerOutdatedMarkup, EmptyReportGivesTheHeaderAlone) {
  EXPECT_EQ(write(MarkupFormat::Textile, {}),
            "before\r\n|_.Paket|_.Version im Lockfile|_.aktuellste Version|_.Update-Status|"
            "_.Warnung|\r\n");
}

} // namespace
} // namespace ferrycat::composer
