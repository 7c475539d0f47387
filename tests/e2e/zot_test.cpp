#include "tests/support/fake_redmine/fake_redmine.hpp"
#include "tests/support/fake_zot/fake_zot.hpp"
#include "tests/support/runner/runner.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using ferry_test::FakeRedmine;
using ferry_test::FakeZot;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

const std::string k_digest =
    "sha256:4a6f0e1f7b2c9d8e3a5b6c7d8e9f0a1b2c3d4e5f6a7b8c9d0e1f2a3b4c5d6e7f";

struct ZotRun {
  FakeRedmine redmine;
  FakeZot zot;
  std::map<std::string, std::string> extra_env;

  std::optional<std::filesystem::path> working_directory;
  bool api_url_in_env = true;

  ferry_test::RunResult run(std::vector<std::string> zot_args, std::vector<std::string> top = {},
                            std::string format = "markdown") {
    std::vector<std::string> args = {"-p",
                                     "web",
                                     "-t",
                                     "Bug",
                                     "-s",
                                     "CVE",
                                     "--markup-format",
                                     std::move(format),
                                     "--prefix",
                                     "Vorwort",
                                     "--suffix",
                                     "Nachwort"};
    args.insert(args.end(), top.begin(), top.end());
    args.emplace_back("zot");
    args.insert(args.end(), zot_args.begin(), zot_args.end());
    ferry_test::RunOptions options;
    options.env = redmine.env();
    if (api_url_in_env) {
      options.env["ZOT_API_URL"] = zot.base_url();
    }
    for (const auto& [name, value] : extra_env) {
      options.env[name] = value;
    }
    if (working_directory) {
      options.working_directory = working_directory;
    }
    return ferry_test::run_ferrycat(args, options);
  }
};

std::string cve(const std::string& id, const std::string& severity, const std::string& extra = "") {
  return R"({"Id":")" + id + R"(","Severity":")" + severity + R"(")" + extra + "}";
}

// The images requested for their CVEs, in order.
std::vector<std::string> cve_images(const FakeZot& zot) {
  std::vector<std::string> images;
  for (const auto& body : zot.search_bodies()) {
    const auto at = body.find(R"({"variables":{"image":")");
    if (at == 0) {
      const auto begin = at + 23;
      images.push_back(body.substr(begin, body.find('"', begin) - begin));
    }
  }
  return images;
}

TEST(Zot, CreatesOneIssueWithTheReportByteForByte) {
  ZotRun r;
  r.zot.add_image({"team/app", "latest", k_digest, "2024-05-02T10:00:00Z"});
  r.zot.add_image({"team/app", "1.2", k_digest, "2024-05-01T10:00:00Z"});
  r.zot.add_image({"team/app", "1.1", "sha256:old", "2023-01-01T00:00:00Z"});
  r.zot.add_image({"team/other", "latest", k_digest, std::nullopt});
  const std::string long_title(90, 't');
  r.zot.set_cves(
      "team/app:1.2",
      {cve("CVE-2024-0002",
           "HIGH",
           R"(,"Title":")" + long_title +
               R"(","PackageList":[{"Name":"openssl","InstalledVersion":"3.0.1","FixedVersion":"3.0.2"},{"Name":"libssl","InstalledVersion":"3.0.1","FixedVersion":"3.0.2"},{"Name":"zlib","InstalledVersion":"1.2","FixedVersion":"Not Specified"}])"),
       cve("GHSA-aaaa",
           "critical",
           R"(,"Reference":"https://github.com/advisories/GHSA-aaaa","Title":"a | b")"),
       cve("CVE-2024-0001", "LOW"),
       "null",
       cve("CVE-2024-0003", "medium")});
  r.extra_env["ZOT_FRONTEND_URL"] = "https://ui.example/";
  const auto result = r.run({"--repository", "team/app", "--min-severity", "medium"});
  ASSERT_EQ(result.exit_code(), 0) << result.summary();

  const std::string report =
      "**Zot-Repository:** [team/app](https://ui.example/repo/team%2Fapp) · Mindestschwere: "
      "MEDIUM\r\n"
      "\r\n"
      "### [`1.2`](https://ui.example/image/team%2Fapp/tag/1.2), "
      "[`latest`](https://ui.example/image/team%2Fapp/tag/latest)"
      " · `sha256:4a6f0e1f7b2c` · 2024-05-02\r\n"
      "\r\n"
      "C: 1 · H: 1 · M: 1 · L: 1 · U: 0\r\n"
      "\r\n"
      "|CVE|Schwere|Paket: installiert → behoben|Titel|\r\n"
      "|---|---|---|---|\r\n"
      "|[GHSA-aaaa](https://github.com/advisories/GHSA-aaaa)|CRITICAL||a \\| b|\r\n"
      "|[CVE-2024-0002](https://nvd.nist.gov/vuln/detail/CVE-2024-0002)|HIGH|libssl, openssl 3.0.1 "
      "→ 3.0.2<br>zlib 1.2 → –|" +
      std::string(79, 't') +
      "…|\r\n"
      "|[CVE-2024-0003](https://nvd.nist.gov/vuln/detail/CVE-2024-0003)|MEDIUM|||\r\n";
  const auto issues = r.redmine.issues();
  ASSERT_EQ(issues.size(), 1U);
  EXPECT_EQ(issues[0].subject, "CVE - team/app");
  EXPECT_EQ(issues[0].description, "Vorwort\r\n\r\n\r\n" + report + "\r\n\r\nNachwort\r\n");
  EXPECT_THAT(result.out, HasSubstr("INFO ferrycat: Querying Zot API\n"));
  EXPECT_THAT(result.out,
              HasSubstr("INFO ferrycat::zot: Fetching images of Zot repository team/app\n"));
  EXPECT_THAT(result.out, HasSubstr("INFO ferrycat::zot: Fetching CVEs for team/app:1.2\n"));

  const auto bodies = r.zot.search_bodies();
  ASSERT_EQ(bodies.size(), 2U);
  const std::string image_list_start =
      R"({"variables":{"repo":"team/app","requestedPage":{"limit":100,"offset":0,"sortBy":null}},"query":"query CVEListForImage($image: String!, $requestedPage: PageInput) {\n)";
  EXPECT_EQ(bodies[0].substr(0, image_list_start.size()), image_list_start);
  EXPECT_THAT(bodies[0], HasSubstr(R"(,"operationName":"ImageList"})"));
  const std::string cve_list_start =
      R"({"variables":{"image":"team/app:1.2","requestedPage":{"limit":100,"offset":0,"sortBy":null},)"
      R"("searchedCVE":null,"excludedCVE":null,"severity":null},"query":"query CVEListForImage($image: String!, $requestedPage: PageInput) {\n)";
  EXPECT_EQ(bodies[1].substr(0, cve_list_start.size()), cve_list_start);
  EXPECT_THAT(bodies[1], HasSubstr(R"(,"operationName":"CVEListForImage"})"));
  for (const auto& request : r.zot.requests()) {
    EXPECT_EQ(request.header("user-agent"), "harbisk/0.2.5");
    EXPECT_EQ(request.header("authorization"), std::nullopt);
  }

  // Nothing at or above HIGH now, and the issue exists: one note, no new issue.
  r.zot.set_cves("team/app:1.2", {cve("CVE-2024-0001", "LOW")});
  const auto quiet = r.run({"--repository", "team/app", "--min-severity", "high"});
  ASSERT_EQ(quiet.exit_code(), 0) << quiet.summary();
  ASSERT_EQ(r.redmine.issues().size(), 1U);
  ASSERT_EQ(r.redmine.issues()[0].journals.size(), 1U);
  EXPECT_THAT(
      r.redmine.issues()[0].journals[0].notes.value_or(""),
      HasSubstr(
          "C: 0 · H: 0 · M: 0 · L: 1 · U: 0\r\n\r\nKeine Schwachstellen ab Schwere HIGH.\r\n"));
}

// Both registries validate the whole document; the newer one also fails an image list that
// asks for the vulnerabilities of a chart it cannot scan, even one that is not selected.
TEST(Zot, RunsAgainstOldAndNewRegistriesWithAnUnscannableChartBeside) {
  for (const auto version : {ferry_test::zot::Version::V2_0_0, ferry_test::zot::Version::V2_1_15}) {
    SCOPED_TRACE(version == ferry_test::zot::Version::V2_0_0 ? "2.0.0" : "2.1.15");
    ZotRun r;
    r.zot.set_version(version);
    r.zot.add_image({"team/app", "latest", k_digest, "2024-05-02T10:00:00Z"});
    r.zot.add_image({"team/app", "chart-1.0", "sha256:c", "2024-05-01T10:00:00Z", false});
    r.zot.set_cves(
        "team/app:latest",
        {cve(
            "CVE-2024-1",
            "HIGH",
            R"(,"Title":"t","Description":"d","PackageList":[{"Name":"p","PackagePath":"/x","InstalledVersion":"1","FixedVersion":"2"}])")});
    const auto result = r.run({"--repository", "team/app"});
    ASSERT_EQ(result.exit_code(), 0) << result.summary();
    EXPECT_THAT(r.redmine.issues().at(0).description.value_or(""),
                HasSubstr("|[CVE-2024-1](https://nvd.nist.gov/vuln/detail/CVE-2024-1)|HIGH|p 1 → "
                          "2|t|\r\n"));
  }
}

// The registry answers the CVE list of a chart with an error and no data: a chart that the
// tag expression selects ends the run with it, whatever came before.
TEST(Zot, ASelectedChartEndsTheRunWithTheRegistrysError) {
  for (const auto version : {ferry_test::zot::Version::V2_0_0, ferry_test::zot::Version::V2_1_15}) {
    SCOPED_TRACE(version == ferry_test::zot::Version::V2_0_0 ? "2.0.0" : "2.1.15");
    ZotRun r;
    r.zot.set_version(version);
    r.zot.add_image({"team/app", "latest", k_digest, "2024-05-02T10:00:00Z"});
    r.zot.add_image({"team/app", "chart-1.0", "sha256:c", "2024-05-01T10:00:00Z", false});
    r.zot.set_cves("team/app:latest", {cve("CVE-2024-1", "HIGH")});
    const auto result = r.run({"--repository", "team/app", "--tag-regex", "latest|chart-.*"});
    EXPECT_EQ(result.exit_code(), 1) << result.summary();
    EXPECT_EQ(result.err,
              "Error: GraphQl([Error { message: \"image team/app:chart-1.0: scanning is not "
              "supported for given media type application/vnd.cncf.helm.config.v1+json\", "
              "locations: None, path: Some([Key(\"CVEListForImage\")]), extensions: None }])\n");
    EXPECT_EQ(cve_images(r.zot),
              (std::vector<std::string>{"team/app:latest", "team/app:chart-1.0"}));
    EXPECT_THAT(r.redmine.writes(), IsEmpty());
  }
}

TEST(Zot, NoCveAboveTheMinimumCreatesNothingAndADryRunWritesNothing) {
  ZotRun r;
  r.zot.add_image({"team/app", "latest", std::nullopt, std::nullopt});
  r.zot.set_cves("team/app:latest", {cve("CVE-1", "LOW")});
  const auto quiet = r.run({"--repository", "team/app", "--min-severity", "critical"});
  ASSERT_EQ(quiet.exit_code(), 0) << quiet.summary();
  EXPECT_THAT(r.redmine.issues(), IsEmpty());
  const auto dry = r.run({"--repository", "team/app"}, {"--dry-run"});
  ASSERT_EQ(dry.exit_code(), 0) << dry.summary();
  EXPECT_THAT(r.redmine.writes(), IsEmpty());
  EXPECT_EQ(cve_images(r.zot), (std::vector<std::string>{"team/app:latest", "team/app:latest"}));
}

TEST(Zot, BearerTokenIsFetchedOnceReusedAndNeverLogged) {
  ZotRun r;
  r.zot.require_bearer("robot", "pa55-w0rd", "tok-123456");
  r.zot.add_image({"team/app", "latest", "sha256:d", std::nullopt});
  r.zot.add_image({"team/app", "1.0", "sha256:e", std::nullopt});
  r.zot.set_cves("team/app:latest", {cve("CVE-1", "LOW")});
  r.extra_env = {
      {"ZOT_USERNAME", "robot"}, {"ZOT_PASSWORD", "pa55-w0rd"}, {"FERRYCAT_LOG", "trace"}};
  const auto result = r.run({"--repository", "team/app", "--tag-regex", ".*"});
  ASSERT_EQ(result.exit_code(), 0) << result.summary();
  const auto tokens = r.zot.token_requests();
  ASSERT_EQ(tokens.size(), 1U);
  EXPECT_EQ(tokens[0].target, "/token?service=zot&scope=repository%3A%3Apull");
  EXPECT_EQ(tokens[0].header("authorization"), "Basic cm9ib3Q6cGE1NS13MHJk");
  const auto requests = r.zot.requests();
  // A challenged search, the token, its repeat, then two CVE searches with the token.
  ASSERT_EQ(requests.size(), 5U);
  for (std::size_t i = 2; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].header("authorization"), "Bearer tok-123456");
  }
  EXPECT_THAT(result.out,
              HasSubstr("DEBUG zot_client::client: Got bearer challenge for realm " +
                        r.zot.token_url() + ", requesting token\n"));
  for (const std::string& secret : std::vector<std::string>{
           "pa55-w0rd", "tok-123456", "cm9ib3Q6cGE1NS13MHJk", FakeRedmine::k_api_key}) {
    EXPECT_THAT(result.out, Not(HasSubstr(secret)));
    EXPECT_THAT(result.err, Not(HasSubstr(secret)));
  }
}

TEST(Zot, PasswordsInTheRegistryAndRealmUrlsAreMaskedAtTrace) {
  ZotRun r;
  const std::string host = "127.0.0.1:" + std::to_string(r.zot.server().port());
  r.zot.require_bearer("robot", "pa55-w0rd", "tok-123456");
  r.zot.set_realm("http://realm:Re4lm-pw@" + host + "/token");
  r.zot.add_image({"team/app", "latest", "sha256:d", std::nullopt});
  r.extra_env = {{"ZOT_API_URL", "http://api:Ap1-pw@" + host + "/"},
                 {"ZOT_USERNAME", "robot"},
                 {"ZOT_PASSWORD", "pa55-w0rd"},
                 {"FERRYCAT_LOG", "trace"}};
  const auto result = r.run({"--repository", "team/app"});
  ASSERT_EQ(result.exit_code(), 0) << result.summary();
  ASSERT_EQ(r.zot.token_requests().size(), 1U);
  EXPECT_THAT(
      result.out,
      HasSubstr("DEBUG zot_client::client: Got bearer challenge for realm http://realm:***@" +
                host + "/token, requesting token\n"));

  // The registry stops answering: the error's debug form names the URL, masked.
  ZotRun gone;
  gone.extra_env = r.extra_env;
  gone.extra_env["ZOT_API_URL"] = "http://api:Ap1-pw@127.0.0.1:1/";
  const auto failed = gone.run({"--repository", "team/app"});
  EXPECT_EQ(failed.exit_code(), 1) << failed.summary();
  EXPECT_THAT(failed.err, HasSubstr("http://api:***@127.0.0.1:1/v2/_zot/ext/search"));
  for (const auto* run : {&result, &failed}) {
    for (const std::string secret : {"Ap1-pw", "Re4lm-pw", "pa55-w0rd", "tok-123456"}) {
      EXPECT_THAT(run->out, Not(HasSubstr(secret)));
      EXPECT_THAT(run->err, Not(HasSubstr(secret)));
    }
  }
}

TEST(Zot, BasicCredentialsGoWithEveryRequest) {
  ZotRun r;
  r.zot.require_basic("u", "p");
  r.zot.add_image({"team/app", "latest", std::nullopt, std::nullopt});
  r.extra_env = {{"ZOT_USERNAME", "u"}, {"ZOT_PASSWORD", "p"}};
  const auto result = r.run({"--repository", "team/app"});
  ASSERT_EQ(result.exit_code(), 0) << result.summary();
  for (const auto& request : r.zot.requests()) {
    EXPECT_EQ(request.header("authorization"), "Basic dTpw");
  }
  EXPECT_THAT(r.zot.token_requests(), IsEmpty());
}

TEST(Zot, SelectsByPatternOrByLatestAndItsDigest) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> images;
  };
  const Case cases[] = {
      {{}, {"team/app:1.2"}},
      {{"--tag-regex", "1.*|latest"}, {"team/app:1.2", "team/app:1.1"}},
      {{"--tag-regex", "x-.*"}, {"team/app:x-latest"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "latest" : c.args[1]);
    ZotRun r;
    r.zot.add_image({"team/app", "x-latest", "sha256:x", "2022"});
    r.zot.add_image({"team/app", "latest", "sha256:n", "2024"});
    r.zot.add_image({"team/app", "1.2", "sha256:n", "2024"});
    r.zot.add_image({"team/app", "1.1", "sha256:o", "2023"});
    r.zot.add_image({"team/app", "latest-1", "sha256:l1", "2021"});
    std::vector<std::string> args = {"--repository", "team/app"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto result = r.run(args, {"--dry-run"});
    ASSERT_EQ(result.exit_code(), 0) << result.summary();
    EXPECT_EQ(cve_images(r.zot), c.images);
  }
}

TEST(Zot, PagesImagesAndCvesWithNullsNeitherRepeatingNorLosing) {
  for (const bool totals : {true, false}) {
    SCOPED_TRACE(totals ? "totals" : "no totals");
    ZotRun r;
    r.zot.report_totals(totals);
    for (int i = 0; i < 130; ++i) {
      r.zot.add_image(
          {"team/app", "v" + std::to_string(i), "sha256:" + std::to_string(i), std::nullopt});
    }
    r.zot.add_image({"team/app", "latest", "sha256:last", std::nullopt});
    std::vector<std::string> entries;
    entries.reserve(230);
    for (int i = 0; i < 230; ++i) {
      entries.push_back(i % 40 == 0 ? "null" : cve("CVE-2024-" + std::to_string(10000 + i), "LOW"));
    }
    r.zot.set_cves("team/app:latest", entries);
    const auto result = r.run({"--repository", "team/app"});
    ASSERT_EQ(result.exit_code(), 0) << result.summary();
    const auto description = r.redmine.issues().at(0).description.value_or("");
    EXPECT_THAT(description, HasSubstr("C: 0 · H: 0 · M: 0 · L: 224 · U: 0\r\n"));
    std::set<std::string> rows;
    std::size_t count = 0;
    for (std::size_t at = 0; (at = description.find("|[CVE-", at)) != std::string::npos; ++at) {
      rows.insert(description.substr(at, 18));
      ++count;
    }
    EXPECT_EQ(count, 224U);
    EXPECT_EQ(rows.size(), 224U);
    EXPECT_EQ(r.zot.search_bodies().size(), 5U);
  }
}

TEST(Zot, ARegistryThatIgnoresTheOffsetIsAskedOnceMorePerList) {
  for (const bool totals : {false, true}) {
    SCOPED_TRACE(totals ? "totals" : "no totals");
    ZotRun r;
    r.zot.report_totals(totals);
    r.zot.ignore_offset(true);
    for (int i = 0; i < 150; ++i) {
      r.zot.add_image({"team/app", i == 0 ? "latest" : "v" + std::to_string(i), "sha256:d", {}});
    }
    std::vector<std::string> entries;
    entries.reserve(120);
    for (int i = 0; i < 120; ++i) {
      entries.push_back(cve("CVE-2024-" + std::to_string(10000 + i), "LOW"));
    }
    r.zot.set_cves("team/app:latest", entries);
    const auto result = r.run({"--repository", "team/app"});
    ASSERT_EQ(result.exit_code(), 0) << result.summary();
    // The first page of each list, then its repeat, which ends that list.
    EXPECT_EQ(r.zot.search_bodies().size(), 4U);
    EXPECT_THAT(r.redmine.issues().at(0).description.value_or(""),
                HasSubstr("C: 0 · H: 0 · M: 0 · L: 100 · U: 0\r\n"));
    // Where the registry announced more, the run says where the list was cut.
    const std::string warn = " WARN zot_client::search: the registry sent the same page of ";
    const std::string images = warn + "images twice; the list ends at 100 of the 150 items it "
                                      "announced\n";
    const std::string cves = warn + "CVEs of team/app:latest twice; the list ends at 100 of "
                                    "the 120 items it announced\n";
    if (totals) {
      EXPECT_THAT(result.out, HasSubstr(images));
      EXPECT_THAT(result.out, HasSubstr(cves));
    } else {
      EXPECT_THAT(result.out, Not(HasSubstr(" WARN ")));
    }
  }
}

// A registry that sends more than the limit asks for: that page is taken whole and ends the
// list, so one that sent ever new pages could not be followed until memory runs out.
TEST(Zot, APageWithMoreThanAskedIsTakenWholeAndEndsTheList) {
  ZotRun r;
  r.zot.set_page_size(1000);
  r.zot.add_image({"team/app", "v0", "sha256:0", "2024"});
  for (int i = 1; i < 2500; ++i) {
    r.zot.add_image({"team/app", "v" + std::to_string(i), "sha256:" + std::to_string(i), {}});
  }
  std::vector<std::string> entries;
  entries.reserve(1200);
  for (int i = 0; i < 1200; ++i) {
    entries.push_back(cve("CVE-2024-" + std::to_string(10000 + i), "LOW"));
  }
  r.zot.set_cves("team/app:v0", entries);
  const auto result = r.run({"--repository", "team/app", "--tag-regex", "v0|v1500"});
  ASSERT_EQ(result.exit_code(), 0) << result.summary();
  EXPECT_EQ(r.zot.search_bodies().size(), 2U);
  EXPECT_EQ(cve_images(r.zot), std::vector<std::string>{"team/app:v0"});
  EXPECT_THAT(r.redmine.issues().at(0).description.value_or(""),
              HasSubstr("C: 0 · H: 0 · M: 0 · L: 1000 · U: 0\r\n"));
}

TEST(Zot, AnApiUrlWithAQueryOrAFragmentIsRefusedBeforeAnyRequest) {
  for (const std::string suffix : {"?q=1", "#f", "v2?", "?token=s3cr3t#frag"}) {
    SCOPED_TRACE(suffix);
    ZotRun r;
    r.zot.add_image({"team/app", "latest", std::nullopt, std::nullopt});
    r.extra_env["ZOT_API_URL"] =
        "http://u:pa55@127.0.0.1:" + std::to_string(r.zot.server().port()) + "/" + suffix;
    const auto result = r.run({"--repository", "team/app"});
    EXPECT_EQ(result.exit_code(), 1) << result.summary();
    EXPECT_EQ(result.err,
              "Error: TextError { err: \"ZOT_API_URL must not hold a query or a fragment\" }\n");
    EXPECT_THAT(r.zot.requests(), IsEmpty());
    EXPECT_THAT(result.out + result.err, Not(HasSubstr("pa55")));
  }
}

TEST(Zot, EachFailureEndsTheRunWithItsText) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::string err;
    bool requests_zot;
  };
  const Case cases[] = {
      {"no images",
       {"--repository", "team/none"},
       {},
       R"x(Error: TextError { err: "No images found in Zot repository team/none (does it exist and is it readable?)" })x",
       true},
      {"no matching tag",
       {"--repository", "team/app", "--tag-regex", "9.*"},
       {},
       R"(Error: TextError { err: "No tag in Zot repository team/app matches the tag regex 9.*" })",
       true},
      {"bad pattern",
       {"--repository", "team/app", "--tag-regex", "a)|(b"},
       {{"ZOT_USERNAME", "u"}},
       R"x(Error: TextError { err: "Invalid tag regex a)|(b: unexpected ): a)|(b" })x",
       false},
      {"credentials alone",
       {"--repository", "team/app"},
       {{"ZOT_PASSWORD", "p"}},
       R"(Error: TextError { err: "ZOT_USERNAME and ZOT_PASSWORD have to be set together" })",
       false},
      {"invalid repository name",
       {"--repository", "Team/App"},
       {},
       R"(Error: InvalidRepositoryName("Team/App"))",
       false},
      {"missing api url",
       {"--repository", "team/app"},
       {{"ZOT_API_URL", ""}, {"ZOT_Api_Url", "x"}},
       "Error: Custom(\"duplicate field `api_url`\")",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZotRun r;
    r.zot.add_image({"team/app", "1.0", "sha256:e", std::nullopt});
    r.extra_env = c.env;
    const auto result = r.run(c.args);
    EXPECT_EQ(result.exit_code(), 1) << result.summary();
    EXPECT_EQ(result.err, c.err + "\n");
    EXPECT_EQ(r.zot.requests().empty(), !c.requests_zot);
    EXPECT_THAT(r.redmine.writes(), IsEmpty());
  }
}

TEST(Zot, RegistryAndGraphQlErrorsEndTheRun) {
  {
    ZotRun r;
    r.zot.require_bearer("u", "right", "t");
    r.extra_env = {{"ZOT_USERNAME", "u"}, {"ZOT_PASSWORD", "wrong"}};
    const auto result = r.run({"--repository", "team/app"});
    EXPECT_EQ(result.exit_code(), 1) << result.summary();
    EXPECT_EQ(result.err,
              "Error: Registry { status: 401, errors: RegistryErrorResponse { errors: "
              "[RegistryErrorInfo { code: "
              "\"UNAUTHORIZED\", message: Some(\"bad credentials\"), detail: None }] } }\n");
  }
  {
    ZotRun r;
    r.zot.server().enqueue(
        "POST",
        "/v2/_zot/ext/search",
        ferry_test::Reply::json(
            200,
            R"({"errors":[{"message":"Cannot query field \"X\"","locations":[{"line":3,"column":7}],"path":["ImageList"]}]})"));
    const auto result = r.run({"--repository", "team/app"});
    EXPECT_EQ(result.exit_code(), 1) << result.summary();
    EXPECT_THAT(result.err,
                HasSubstr("Error: GraphQl([Error { message: \"Cannot query field \\\"X\\\"\""));
  }
}

// Also: a run that loaded a .env file ends with its own status (it once crashed on exit).
TEST(Zot, SettingsMayComeFromTheDotEnvFile) {
  ZotRun r;
  r.zot.add_image({"team/app", "latest", std::nullopt, std::nullopt});
  r.zot.set_cves("team/app:latest", {cve("CVE-1", "LOW")});
  const auto folder =
      std::filesystem::temp_directory_path() / ("ferry-zot-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / ".env") << "ZOT_API_URL=" << r.zot.base_url()
                                 << "\nZOT_FRONTEND_URL=https://ui/\n";
  r.working_directory = folder;
  r.api_url_in_env = false;
  const auto result = r.run({"--repository", "team/app"});
  std::filesystem::remove_all(folder);
  ASSERT_EQ(result.exit_code(), 0) << result.summary();
  EXPECT_THAT(r.redmine.issues().at(0).description.value_or(""),
              HasSubstr("[team/app](https://ui/repo/team%2Fapp)"));
}

TEST(Zot, TextileIsRefusedBeforeAnyRequest) {
  ZotRun r;
  const auto result = r.run({"--repository", "team/app"}, {}, "textile");
  EXPECT_EQ(result.exit_code(), 1) << result.summary();
  EXPECT_EQ(result.err,
            "Error: TextError { err: \"The zot tool only supports Markdown, use --markup-format "
            "markdown\" }\n");
  EXPECT_THAT(r.zot.requests(), IsEmpty());
  EXPECT_THAT(r.redmine.server().requests(), IsEmpty());
}

} // namespace
