#pragma once

#include "src/markup/markup.hpp"
#include "src/zot/collect.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The German Markdown text of a zot repository report. Every line ends with CR LF.
namespace ferrycat::zot {

// Packages that share their installed and fixed version, in the order they were met.
struct PackageGroup {
  std::vector<std::string_view> names;
  std::optional<std::string_view> installed_version;
  std::optional<std::string_view> fixed_version;
};

// The host of the vulnerability detail pages that CVE ids link to.
inline constexpr std::string_view k_nvd_host = "nvd.nist.gov";

// Throws `TextError` "The zot tool only supports Markdown, use --markup-format markdown" for
// any format other than Markdown.
void check_markup_format(markup::MarkupFormat format);

// Appends the report to `out`: the repository line, then per image a heading, the counts and
// the CVE table (or the line that there is none). Checks the format first and writes nothing
// for Textile.
void write_zot_repo_as_markup(std::string& out, markup::MarkupFormat format,
                              const ZotRepoReport& report);

// Groups `packages` (sorted, distinct) by equal installed and fixed version.
std::vector<PackageGroup> group_packages(const std::vector<AffectedPackage>& packages);
// The title on one line with single blanks, cut to 80 characters with "…".
std::string short_title(std::string_view title);
// "sha256:" and 12 digits; without ":" the first 19 characters.
std::string short_digest(std::string_view digest);
// Every "/" as "%2F".
std::string encode_repository(std::string_view repository);
// An http(s) reference, else the detail page of a "CVE-" id, else none.
std::optional<std::string> cve_url(const Cve& cve);

} // namespace ferrycat::zot
