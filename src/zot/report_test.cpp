/*
 * Compares the written Markdown with complete expected texts, so a change to a blank, separator or
 * line end shows up. Reports are built by hand and need not be consistent: the writer prints
 * counts and CVEs as they are given. The later tests call the shortening and link functions
 * directly with inputs at their limits.
 */
#include "src/source/text_error.hpp"
#include "src/zot/report.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <gtest/gtest.h>

namespace ferrycat::zot {
namespace {

using markup::MarkupFormat;

std::string written(const ZotRepoReport& report) {
  std::string out;
  write_zot_repo_as_markup(out, MarkupFormat::Markdown, report);
  return out;
}

ZotRepoReport worked_example() {
  ZotRepoReport report;
  report.repository = "team/app";
  report.min_severity = Severity::Medium;
  report.frontend_url = "https://ui.example";
  ImageReport first;
  first.tags = {"1.2", "latest"};
  first.digest = "sha256:0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
  first.last_updated = "2024-05-01T10:00:00Z";
  // The three LOW ones have no entry in `cves`, as after filtering with minimum MEDIUM; High and
  // the others are left out to show that a missing count is written as 0.
  first.counts = {{Severity::Critical, 1}, {Severity::Low, 3}};
  // The title carries a line break, several blanks and a "|". The packages cover one shared
  // version pair, a name to be escaped, a missing fixed version and a missing installed version.
  first.cves = {Cve{"CVE-2024-1",
                    "Heap overflow in\n  parse() | worse",
                    std::nullopt,
                    Severity::Critical,
                    {{"a", "1.0", "1.1"},
                     {"b", "1.0", "1.1"},
                     {"c|d", "2.0", std::nullopt},
                     {"e", std::nullopt, "3"}}}};
  // No digest, time stamp, counts or CVEs: the heading must end after the tag, without stray
  // separators.
  ImageReport second;
  second.tags = {"1.1"};
  report.images = {first, second};
  return report;
}

TEST(ZotReport, WritesTheWorkedExampleByteForByte) {
  const auto report = worked_example();
  EXPECT_EQ(written(report),
            "**Zot-Repository:** [team/app](https://ui.example/repo/team%2Fapp) · Mindestschwere: "
            "MEDIUM\r\n"
            "\r\n"
            "### [`1.2`](https://ui.example/image/team%2Fapp/tag/1.2), "
            "[`latest`](https://ui.example/image/team%2Fapp/tag/latest) · `sha256:0123456789ab` · "
            "2024-05-01\r\n"
            "\r\n"
            "C: 1 · H: 0 · M: 0 · L: 3 · U: 0\r\n"
            "\r\n"
            "|CVE|Schwere|Paket: installiert → behoben|Titel|\r\n"
            "|---|---|---|---|\r\n"
            "|[CVE-2024-1](https://nvd.nist.gov/vuln/detail/CVE-2024-1)|CRITICAL|"
            "a, b 1.0 → 1.1<br>c\\|d 2.0 → –<br>e ? → 3|Heap overflow in parse() \\| worse|\r\n"
            "\r\n"
            "### [`1.1`](https://ui.example/image/team%2Fapp/tag/1.1)\r\n"
            "\r\n"
            "C: 0 · H: 0 · M: 0 · L: 0 · U: 0\r\n"
            "\r\n"
            "Keine Schwachstellen ab Schwere MEDIUM.\r\n");
  EXPECT_TRUE(report.action_required());
}

TEST(ZotReport, WithoutFrontendAndMinimum) {
  ZotRepoReport report;
  report.repository = "team/sub/app";
  ImageReport image;
  image.tags = {"a|b"};
  // Neither "ftp" nor the GHSA id gives a link, so the first id is plain escaped text. The second
  // takes its own reference although its id would lead to the detail page.
  image.cves = {Cve{"GHSA-x|y", std::nullopt, "ftp://x", Severity::Unknown, {}},
                Cve{"CVE-1", std::nullopt, "http://ref.example/a|b", Severity::Low, {}}};
  // Two HIGH are counted but none is listed, so the text for an empty list follows the list and
  // not the counts. Digest and date are shorter than their limits and stay whole.
  report.images = {image, ImageReport{{"t"}, "nocolon", "2024", {{Severity::High, 2}}, {}}};
  EXPECT_EQ(written(report),
            "**Zot-Repository:** `team/sub/app`\r\n"
            "\r\n"
            "### `a|b`\r\n"
            "\r\n"
            "C: 0 · H: 0 · M: 0 · L: 0 · U: 0\r\n"
            "\r\n"
            "|CVE|Schwere|Paket: installiert → behoben|Titel|\r\n"
            "|---|---|---|---|\r\n"
            "|GHSA-x\\|y|UNKNOWN|||\r\n"
            "|[CVE-1](http://ref.example/a|b)|LOW|||\r\n"
            "\r\n"
            "### `t` · `nocolon` · 2024\r\n"
            "\r\n"
            "C: 0 · H: 2 · M: 0 · L: 0 · U: 0\r\n"
            "\r\n"
            "Keine Schwachstellen.\r\n");
  // Without images just the repository line remains. The empty frontend address is present, so the
  // name is still a link, now relative to the host.
  report.images.clear();
  report.frontend_url = "";
  report.min_severity = Severity::High;
  EXPECT_EQ(
      written(report),
      "**Zot-Repository:** [team/sub/app](/repo/team%2Fsub%2Fapp) · Mindestschwere: HIGH\r\n");
  EXPECT_FALSE(report.action_required());
}

TEST(ZotReport, TextileIsRefusedAndNothingWritten) {
  // Starts with some content, so the test would notice both an append and a clear.
  std::string out = "before";
  FERRY_EXPECT_THROW_MSG(write_zot_repo_as_markup(out, MarkupFormat::Textile, worked_example()),
                         TextError,
                         "The zot tool only supports Markdown, use --markup-format markdown");
  EXPECT_EQ(out, "before");
}

TEST(ZotReport, ShortensTitlesAndDigestsByCharacters) {
  const std::string eighty(80, 'x');
  // 80 characters but 82 bytes: counting bytes would shorten this title, although it just fits.
  const std::string umlauts = std::string(78, 'a') + "äö";
  struct Case {
    std::string title;
    std::string shortened;
  };
  const Case cases[] = {
      {eighty, eighty},
      {eighty + "y", std::string(79, 'x') + "…"},
      {umlauts, umlauts},
      {umlauts + "ü", std::string(78, 'a') + "ä…"},
      {"  two\r\n\tlines  and\u00A0blanks ", "two lines and blanks"},
      {" \n ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(short_title(c.title), c.shortened);
  }
  EXPECT_EQ(short_digest("sha256:" + std::string(64, 'f')), "sha256:ffffffffffff");
  // Without a colon the first 19 characters are taken; shorter digests, with or without a colon,
  // come back unchanged.
  EXPECT_EQ(short_digest(std::string(30, 'd')), std::string(19, 'd'));
  EXPECT_EQ(short_digest("abc"), "abc");
  EXPECT_EQ(short_digest("sha512:ab"), "sha512:ab");
  EXPECT_EQ(encode_repository("a/b/c"), "a%2Fb%2Fc");
}

TEST(ZotReport, LinksCvesToTheirReferenceOrTheDetailPage) {
  struct Case {
    std::string id;
    std::optional<std::string> reference;
    std::optional<std::string> url;
  };
  // The first case shows that a reference beats the id, the second that an upper-case scheme is
  // not accepted. "CVE-" alone is enough for a detail link, since nothing after the prefix is
  // checked, while "cve-1" fails on its case.
  const Case cases[] = {
      {"CVE-2024-1", "https://ref.example/1", "https://ref.example/1"},
      {"CVE-2024-1", "HTTPS://ref.example/1", "https://nvd.nist.gov/vuln/detail/CVE-2024-1"},
      {"CVE-", std::nullopt, "https://nvd.nist.gov/vuln/detail/CVE-"},
      {"cve-1", std::nullopt, std::nullopt},
      {"GHSA-abc", "ref", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(cve_url(Cve{c.id, std::nullopt, c.reference, Severity::Low, {}}), c.url);
  }
}

} // namespace
} // namespace ferrycat::zot
