/*
 * Checks the way from the registry's image list to a finished repository report, first in single
 * steps and then as a whole. The selection and report tests hand plain values to `select_images`,
 * `cve_from_search` and `build_image_report` and compare groups, counts and order without a
 * server. The `Collect` tests run `collect` against a `FakeZot`, which serves the images and CVEs
 * a test adds and records the requests, so they can also check what was asked and in which order.
 * The helpers between them build inputs that filter nothing and carry no credentials.
 */
#include "platform/log/log.hpp"
#include "src/source/text_error.hpp"
#include "src/zot/collect.hpp"
#include "tests/support/expect_error/expect_error.hpp"
#include "tests/support/fake_zot/fake_zot.hpp"
#include "zot_client/error.hpp"

#include <gtest/gtest.h>

#include <set>

namespace ferrycat::zot {
namespace {

using ferry_test::FakeZot;
using Tags = std::vector<std::string>;

// Without a pattern `regex` stays null, which tells `select_images` to apply its rule for
// "latest". Reducing the groups to their tags lets a case be written as nested lists.
std::vector<Tags> selected_tags(const std::vector<ImageInfo>& images,
                                std::optional<std::string_view> pattern) {
  std::unique_ptr<const re2::RE2> regex;
  if (pattern) {
    regex = compile_tag_regex(*pattern);
  }
  std::vector<Tags> groups;
  for (const auto& group : select_images(images, regex.get())) {
    groups.push_back(group.tags);
  }
  return groups;
}

TEST(SelectImages, ATagPatternMatchesWholeTagsOnly) {
  std::vector<ImageInfo> images;
  // Each tag gets a digest of its own, so no two of them share a group. None has a time stamp, so
  // the groups come out in ascending tag order.
  for (const char* tag :
       {"1.2", "1.2.3", "release-1.2", "latest", "x-latest", "latest-1", "1x2", ""}) {
    images.push_back({tag, std::string("sha256:") + tag, std::nullopt});
  }
  struct Case {
    std::optional<std::string_view> pattern;
    std::vector<Tags> groups;
  };
  // "1[.]2" must pass over both "1.2.3" and "release-1.2", and "1.*" takes "1x2" because its dot
  // is a wildcard. The empty pattern is still a pattern: it matches the empty tag as a whole and
  // nothing else, instead of falling back to "latest".
  const Case cases[] = {
      {"1[.]2", {{"1.2"}}},
      {"1[.]2|latest", {{"1.2"}, {"latest"}}},
      {"1.*|latest", {{"1.2"}, {"1.2.3"}, {"1x2"}, {"latest"}}},
      // Spliced into an anchored group this pattern would select "1.2.3", "latest-1" and more.
      {"1)|(latest", {}},
      {"", {{""}}},
      {"nothing", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(*c.pattern);
    // This pattern fails to compile, so its empty `groups` is not compared; the message has to
    // name the pattern as it was given, followed by the engine's reason.
    if (*c.pattern == "1)|(latest") {
      FERRY_EXPECT_THROW_MSG(selected_tags(images, c.pattern),
                             TextError,
                             "Invalid tag regex 1)|(latest: unexpected ): 1)|(latest");
      continue;
    }
    EXPECT_EQ(selected_tags(images, c.pattern), c.groups);
  }
}

TEST(SelectImages, WithoutPatternLatestAndItsDigest) {
  // "1.2" and "stable" come in through digest D, which they share with "latest". The image of
  // digest E stays out although it is newer, and so does "x", which has no digest to share.
  const std::vector<ImageInfo> by_digest = {{"latest", "D", "2024-05-01"},
                                            {"1.2", "D", std::nullopt},
                                            {"stable", "D", std::nullopt},
                                            {"1.1", "E", "2025-01-01"},
                                            {"x", std::nullopt, std::nullopt}};
  const auto groups = select_images(by_digest, nullptr);
  ASSERT_EQ(groups.size(), 1U);
  // The group's time is the one value present; members without a time stamp do not clear it.
  EXPECT_EQ(groups[0], (SelectedImage{{"1.2", "latest", "stable"}, "D", "2024-05-01"}));

  // A missing digest is not a shared digest: "1.0" is not pulled in by the "latest" that has none
  // either. The two "latest" entries stay apart, and the one of digest F leads because an absent
  // time stamp sorts last.
  const std::vector<ImageInfo> without_digest = {{"1.0", std::nullopt, std::nullopt},
                                                 {"latest", std::nullopt, std::nullopt},
                                                 {"latest", "F", "z"}};
  EXPECT_EQ(selected_tags(without_digest, std::nullopt),
            (std::vector<Tags>{{"latest"}, {"latest"}}));
  EXPECT_EQ(select_images(without_digest, nullptr).front().digest, "F");
  // The tag is compared by its bytes, so "Latest" does not count as "latest".
  EXPECT_TRUE(select_images({{"Latest", "D", std::nullopt}}, nullptr).empty());
}

TEST(SelectImages, GroupsByDigestAndSortsNewestFirst) {
  const std::vector<ImageInfo> images = {
      {"d", std::nullopt, std::nullopt},
      {"b", "D", "2024-05-01T08:00:00Z"},
      {"a", "D", "2024-05-02T10:00:00Z"},
      {"c", "E", "2024-05-01T08:00:00Z"},
      {"1.9", "G", "2024-05-02T08:00:00Z"},
      {"1.10", "H", "2024-05-02T08:00:00Z"},
      // Compared as texts: the offset makes no difference.
      {"tz", "I", "2024-05-02T09:00:00+02:00"},
      {"b", "D", std::nullopt},
  };
  // The temporary expression lives until the end of this full statement, which is long enough
  // because the result holds strings and no pointer to it.
  const auto groups = select_images(images, compile_tag_regex(".*").get());
  // D collects three entries and takes the greatest of their times. The tag "b" was listed twice
  // and is kept twice. The group without a time stamp closes the list.
  std::vector<SelectedImage> expected = {
      {{"a", "b", "b"}, "D", "2024-05-02T10:00:00Z"},
      {{"tz"}, "I", "2024-05-02T09:00:00+02:00"},
      {{"1.10"}, "H", "2024-05-02T08:00:00Z"},
      {{"1.9"}, "G", "2024-05-02T08:00:00Z"},
      {{"c"}, "E", "2024-05-01T08:00:00Z"},
      {{"d"}, std::nullopt, std::nullopt},
  };
  EXPECT_EQ(groups, expected);
}

zot_client::search::generated::cve_list_for_image::CVEFields
entry(std::optional<std::string> id, std::optional<std::string> severity,
      std::vector<
          std::optional<zot_client::search::generated::cve_list_for_image::CveFieldsPackageList>>
          packages = {}) {
  zot_client::search::generated::cve_list_for_image::CVEFields cve;
  cve.id = std::move(id);
  cve.severity = std::move(severity);
  // Title and reference are empty rather than absent, so a test can see that `cve_from_search`
  // turns empty texts into absent ones.
  cve.title = "";
  cve.reference = "";
  cve.package_list = std::move(packages);
  return cve;
}

TEST(BuildImageReport, CountsAllFiltersByMinimumAndSorts) {
  using Package = zot_client::search::generated::cve_list_for_image::CveFieldsPackageList;
  // Four spellings of one package entry: complete, with "Not Specified" as fixed version, with an
  // empty installed version, and without a name. The last three must come out with an absent fixed
  // version, two absent versions and an empty name.
  const Package fixed{"openssl", "p", "3.0.1", "3.0.2"};
  const Package unspecified{"openssl", std::nullopt, "3.0.1", "Not Specified"};
  const Package empty{"openssl", std::nullopt, "", std::nullopt};
  const Package unnamed{std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  std::vector<Cve> cves;
  // Severities are written in mixed case on purpose. The list also holds a null package, a
  // repeated package, a repeated CVE id, an entry without id and one whose id is empty.
  for (const auto& e :
       {entry("CVE-2024-9999", "high", {fixed, std::nullopt, unspecified, fixed, empty, unnamed}),
        entry("CVE-2024-10000", "HIGH"),
        entry(std::nullopt, "CRITICAL"),
        entry("CVE-2024-1", "medium"),
        entry("GHSA-1", "Critical"),
        entry("CVE-2024-10000", "high"),
        entry("", std::nullopt)}) {
    if (auto cve = cve_from_search(e)) {
      cves.push_back(std::move(*cve));
    }
  }
  // Of seven entries only the one without an id is dropped; the empty id is present and therefore
  // stays, with severity Unknown.
  ASSERT_EQ(cves.size(), 6U);
  EXPECT_EQ(cves[0].title, std::nullopt);
  EXPECT_EQ(cves[0].reference, std::nullopt);

  const auto report = build_image_report({{"1.2"}, "D", "t"}, cves, Severity::High);
  // The counts add up to all six CVEs although the minimum is High. A severity that does not
  // occur, here Low, has no key at all, so readers of the map must allow for a missing one.
  EXPECT_EQ(report.counts,
            (std::map<Severity, std::size_t>{{Severity::Unknown, 1},
                                             {Severity::Medium, 1},
                                             {Severity::High, 3},
                                             {Severity::Critical, 1}}));
  std::vector<std::string> ids;
  for (const auto& cve : report.cves) {
    ids.push_back(cve.id);
  }
  // Critical comes before High, and among equals the ids are compared by bytes, which puts "10000"
  // before "9999". The repeated id is listed twice, as it is counted twice.
  EXPECT_EQ(
      ids,
      (std::vector<std::string>{"GHSA-1", "CVE-2024-10000", "CVE-2024-10000", "CVE-2024-9999"}));
  // Six package entries became four: the null one is gone and the repeated one is merged. An
  // absent version sorts before a present one.
  EXPECT_EQ(report.cves[3].packages,
            (std::vector<AffectedPackage>{{"", std::nullopt, std::nullopt},
                                          {"openssl", std::nullopt, std::nullopt},
                                          {"openssl", "3.0.1", std::nullopt},
                                          {"openssl", "3.0.1", "3.0.2"}}));
  EXPECT_EQ(report.tags, Tags{"1.2"});

  // `cves` was passed by value before, so the same list can be filtered again. With Critical as
  // minimum just "GHSA-1" remains.
  const auto all_below =
      build_image_report({{"x"}, std::nullopt, std::nullopt}, cves, Severity::Critical);
  EXPECT_EQ(all_below.cves.size(), 1U);
  EXPECT_TRUE(
      build_image_report({{"x"}, std::nullopt, std::nullopt}, {}, Severity::Unknown).cves.empty());
}

ZotConfig config_for(const FakeZot& zot) {
  return ZotConfig{zot.base_url(), std::nullopt, std::nullopt, std::nullopt};
}

// Unknown is the lowest severity, so with these options each CVE passes the filter.
options::ZotOptions options_for(std::string repository,
                                std::optional<std::string> tag_regex = std::nullopt) {
  return options::ZotOptions{std::move(repository), std::move(tag_regex), Severity::Unknown};
}

TEST(Collect, RefusesBadInputBeforeAnyRequestInItsOrder) {
  FakeZot zot;
  // The registry does hold a usable image, so the refusals below come from the input and not from
  // an empty answer.
  zot.add_image({"team/app", "latest", "D", std::nullopt});
  // Works on a fresh configuration each time, so the calls below do not influence one another.
  const auto with = [&](std::optional<std::string> user, std::optional<std::string> password) {
    auto config = config_for(zot);
    config.username = std::move(user);
    config.password = std::move(password);
    return config;
  };
  platform::log::CaptureForTest capture("trace");
  // Expression, credentials and name are all wrong here, and the expression is reported. The next
  // calls repair one input at a time, which fixes the order of the checks: expression, then
  // credentials, then repository name.
  FERRY_EXPECT_THROW_MSG(collect(options_for("Team/App", "("), with("u", std::nullopt)),
                         TextError,
                         "Invalid tag regex (: missing ): (");
  FERRY_EXPECT_THROW_MSG(collect(options_for("Team/App"), with(std::nullopt, "p")),
                         TextError,
                         "ZOT_USERNAME and ZOT_PASSWORD have to be set together");
  FERRY_EXPECT_THROW_MSG(collect(options_for("Team/App"), with("u", "p")),
                         zot_client::error::Error,
                         "invalid repository name: Team/App");
  FERRY_EXPECT_THROW_MSG(collect(options_for("team/app "), config_for(zot)),
                         zot_client::error::Error,
                         "invalid repository name: team/app ");
  // Checked after the four refusals: neither a request nor a log line, even at level trace, may
  // come before the input is accepted.
  EXPECT_TRUE(zot.requests().empty());
  EXPECT_TRUE(capture.lines().empty());
  auto bad_url = config_for(zot);
  bad_url.api_url = "";
  FERRY_EXPECT_THROW_MSG(collect(options_for("team/app"), bad_url),
                         zot_client::error::Error,
                         "URL parse error: relative URL without a base");
}

TEST(Collect, NamesWhatItFoundNothingOf) {
  struct Case {
    std::vector<ferry_test::FakeZotImage> images;
    std::optional<std::string> tag_regex;
    std::string error;
  };
  const Case cases[] = {
      {{},
       std::nullopt,
       "No images found in Zot repository team/app (does it exist and is it readable?)"},
      {{{"team/other", "latest", "D", std::nullopt}},
       std::nullopt,
       "No images found in Zot repository team/app (does it exist and is it readable?)"},
      {{{"team/app", "1.0", "D", std::nullopt}},
       std::nullopt,
       "Zot repository team/app has no tag latest"},
      {{{"team/app", "1.0", "D", std::nullopt}},
       "2.*",
       "No tag in Zot repository team/app matches the tag regex 2.*"},
      {{{"team/app", "1.0", "D", std::nullopt}},
       "",
       "No tag in Zot repository team/app matches the tag regex "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    FakeZot zot;
    for (const auto& image : c.images) {
      zot.add_image(image);
    }
    FERRY_EXPECT_THROW_MSG(
        collect(options_for("team/app", c.tag_regex), config_for(zot)), TextError, c.error);
  }
}

TEST(Collect, PagesImagesAndCvesAndBuildsTheReport) {
  // The paging has to end with and without totals in the answers, and with the same number of
  // requests. Each round uses a new server, so the recorded bodies start from zero.
  for (const bool totals : {true, false}) {
    SCOPED_TRACE(totals ? "with totals" : "without totals");
    FakeZot zot;
    zot.report_totals(totals);
    for (int i = 0; i < 150; ++i) {
      zot.add_image(
          {"team/app", "old-" + std::to_string(i), "sha256:" + std::to_string(i), std::nullopt});
    }
    // Added after 150 others, these two land on the second page of 100, so the test fails if
    // paging stops early. They share a digest and thus form one group.
    zot.add_image({"team/app", "latest", "sha256:new", "2024-05-02T10:00:00Z"});
    zot.add_image({"team/app", "1.2", "sha256:new", "2024-05-01T10:00:00Z"});
    std::vector<std::string> cves;
    cves.reserve(204);
    for (int i = 0; i < 204; ++i) {
      // Null at 7, 57, 107 and 157, two on each of the first two pages. After those pages 196 CVEs
      // are kept, but the next offset must still be 200: it counts entries, not CVEs.
      cves.push_back(i % 50 == 7 ? "null"
                                 : R"({"Id":"CVE-2024-)" + std::to_string(1000 + i) +
                                       R"(","Severity":"LOW"})");
    }
    // The CVEs are stored under "1.2" because the group is asked for by its first tag in sorted
    // order.
    zot.set_cves("team/app:1.2", cves);
    auto config = config_for(zot);
    config.frontend_url = "https://ui.example//";
    platform::log::CaptureForTest capture("info");
    const auto report = collect(options_for("team/app"), config);
    EXPECT_EQ(
        capture.lines(),
        (std::vector<std::string>{"INFO ferrycat::zot: Fetching images of Zot repository team/app",
                                  "INFO ferrycat::zot: Fetching CVEs for team/app:1.2"}));
    EXPECT_EQ(report.frontend_url, "https://ui.example");
    ASSERT_EQ(report.images.size(), 1U);
    EXPECT_EQ(report.images[0].tags, (Tags{"1.2", "latest"}));
    // 204 entries, 4 of them null: every CVE once, none repeated.
    ASSERT_EQ(report.images[0].cves.size(), 200U);
    std::set<std::string> ids;
    for (const auto& cve : report.images[0].cves) {
      ids.insert(cve.id);
    }
    EXPECT_EQ(ids.size(), 200U);
    EXPECT_EQ(report.images[0].counts.at(Severity::Low), 200U);
    EXPECT_TRUE(report.action_required());
    // Two image pages, then three CVE pages (the last one short or reaching the total).
    const auto bodies = zot.search_bodies();
    ASSERT_EQ(bodies.size(), 5U);
    EXPECT_NE(bodies[1].find(R"("offset":100)"), std::string::npos);
    EXPECT_NE(
        bodies[4].find(R"({"image":"team/app:1.2","requestedPage":{"limit":100,"offset":200,)"),
        std::string::npos);
  }
}

TEST(Collect, AnEmptyFrontendStaysPresent) {
  FakeZot zot;
  // An image without digest and without CVEs still costs two requests, one for the list and one
  // for its CVEs.
  zot.add_image({"team/app", "latest", std::nullopt, std::nullopt});
  auto config = config_for(zot);
  // Cutting the slash leaves an empty text, which must not turn into an absent one, because the
  // report decides by presence whether to write links.
  config.frontend_url = "/";
  const auto report = collect(options_for("team/app"), config);
  EXPECT_EQ(report.frontend_url, "");
  EXPECT_FALSE(report.action_required());
  EXPECT_EQ(zot.search_bodies().size(), 2U);
}

} // namespace
} // namespace ferrycat::zot
