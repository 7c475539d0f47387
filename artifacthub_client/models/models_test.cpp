/*
 * Checks how JSON text becomes the package model and its sub-records, and which error text a bad
 * input gives. Many inputs start from a minimal package object, to which package() adds or from
 * which it drops keys, so that a case shows just the member it is about. Tables of input and
 * expected message run through failure(), where an empty message stands for a successful read.
 * Other tests look at the stored values, mainly to keep a missing key, a null and an empty list
 * apart.
 */
#include "artifacthub_client/models/helm_package.hpp"
#include "artifacthub_client/testdata/answers.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace artifacthub_client::models {
namespace {

// The message of the error that reading `text` as `T` raises ("" when it reads).
template <class T> std::string failure(const std::string& text) {
  // message() gives the text without a position, so the tables below need no line or column;
  // ErrorsCarryTheirPosition covers the full form.
  return ferry_test::outcome_of<json::Error>(
      [&] { from_text<T>(text); }, "", [](const json::Error& e) { return e.message(); });
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The values are JSON text already, with their own quotes, because package() copies them in
// unescaped. Adding a required key to HelmPackage means adding it here, or the package() inputs
// fail with a missing field.
const Pairs& required_keys() {
  static const Pairs keys = {
      {"name", R"("nginx")"},
      {"normalized_name", R"("nginx")"},
      {"package_id", R"("0e6b1a2c-2f0e-4d3b-9a55-3c1d2e4f5a6b")"},
      {"repository",
       R"({"kind":0,"name":"r","official":false,"repository_id":"1f2e3d4c-5b6a-4798-8a7b-6c5d4e3f2a1b",)"
       R"("scanner_disabled":false,"url":"https://example.org","verified_publisher":true})"},
      {"ts", "1"},
      {"version", R"("1.0.0")"},
      {"available_versions", "[]"},
      {"contains_security_updates", "false"},
      {"has_changelog", "false"},
      {"has_values_schema", "false"},
      {"prerelease", "false"},
  };
  return keys;
}

// A package object: the required keys but `omit`, then `extra` members as written.
std::string package(const std::vector<std::string>& omit = {}, const std::string& extra = "") {
  std::string text = "{";
  for (const auto& [key, value] : required_keys()) {
    // Skipped before the comma is written, so leaving out the first key does not leave a stray
    // comma.
    if (std::find(omit.begin(), omit.end(), key) != omit.end()) {
      continue;
    }
    // The text starts as "{", so a size above 1 means that a member is already there.
    if (text.size() > 1) {
      text += ",";
    }
    text.append("\"").append(key).append("\":").append(value);
  }
  if (!extra.empty()) {
    // extra goes in unchecked, which lets a case pass a duplicate key, a malformed value or
    // several members at once.
    text += (text.size() > 1 ? "," : "") + extra;
  }
  return text + "}";
}

// Drops the default empty list first; with both present the read would stop at a duplicate field.
std::string with_versions(const std::string& versions) {
  return package({"available_versions"}, R"("available_versions":)" + versions);
}

constexpr const char* k_version =
    R"({"app_version":"1.25","contains_security_updates":false,"prerelease":false,"ts":5,"version":"1.0.0"})";

TEST(ArtifactHubPackage, ReadsARealShapedAnswerCompletely) {
  const auto p = from_text<HelmPackage>(ferry_test::artifacthub::full_package(
      R"([{"version":"15.4.4","app_version":"1.25.3","ts":1699999999,"prerelease":false,
           "contains_security_updates":true,"created_at":1699999999},
          {"version":"15.4.3","ts":1699000000,"prerelease":true,"contains_security_updates":false}])"));
  EXPECT_EQ(p.name, "nginx");
  EXPECT_EQ(p.display_name, "NGINX Open Source");
  // The JSON escapes arrive decoded; \xC3\xA9 is é in UTF-8, and the C++ escape ends there since
  // the following s is not a hex digit.
  EXPECT_EQ(p.readme, "# NGINX\n\nA \"readme\" with \xC3\xA9scapes\ttabs and \\ backslashes.\n");
  EXPECT_EQ(p.keywords->size(), 5U);
  ASSERT_TRUE(p.repository);
  EXPECT_EQ(p.repository->kind, RepositoryKind::Variant0);
  // The outer optional tells whether the key was there, the inner one whether it held a value;
  // here the key was present with false.
  EXPECT_EQ(p.repository->cncf, TriState(std::optional<bool>(false)));
  EXPECT_EQ(p.repository->organization_display_name, "Example Org");
  EXPECT_EQ(p.repository->repository_id.to_string(), "1f2e3d4c-5b6a-4798-8a7b-6c5d4e3f2a1b");
  EXPECT_EQ(p.signatures, (std::vector<Signatures>{Signatures::Prov, Signatures::Cosign}));
  EXPECT_EQ(p.category, PackageCategoryId::Networking);
  EXPECT_EQ(p.production_organizations_count, 3.0);
  EXPECT_EQ(p.security_report_summary->critical, 1.0);
  EXPECT_EQ(p.security_report_created_at, 1700003600);
  EXPECT_EQ(p.stats->subscriptions, 7);
  EXPECT_EQ(p.sign_key->fingerprint, "ABCD 1234");
  EXPECT_EQ(p.data->kube_version, ">=1.23.0-0");
  EXPECT_EQ(p.data->dependencies->at(0).repository, "oci://registry.example.org/charts");
  EXPECT_EQ(p.containers_images->at(1).name, std::nullopt);
  EXPECT_EQ(p.maintainers->at(0).maintainer_id->to_string(),
            "6a1f3c2e-9b1d-4e55-8c0a-1d2e3f4a5b6c");
  EXPECT_EQ(p.crds->at(0).display_name, "Cluster");
  // A CRD entry the service sends without its null-valued keys.
  EXPECT_EQ(p.crds->at(1).kind, "Backup");
  EXPECT_EQ(p.crds->at(1).description, std::nullopt);
  EXPECT_EQ(p.crds_examples->at(0).at("spec").at("replicas"), 3);
  EXPECT_EQ(p.channels->at(0).name, "stable");
  // The package has a cncf member of its own; the false seen above belongs to its repository.
  EXPECT_FALSE(p.cncf.has_value());

  ASSERT_EQ(p.available_versions.size(), 2U);
  EXPECT_EQ(p.available_versions[0].app_version, "1.25.3");
  EXPECT_TRUE(p.available_versions[0].contains_security_updates);
  // A version published without an application version.
  EXPECT_EQ(p.available_versions[1].app_version, std::nullopt);
  EXPECT_TRUE(p.available_versions[1].prerelease);
  EXPECT_EQ(p.available_versions[1].ts, 1699000000);
}

// cncf is the one package member that keeps null and missing apart: missing gives an empty outer
// optional, null a filled outer one with an empty inner one, and true fills both. For the other
// optional keys of the package, null and missing give the same result.
TEST(ArtifactHubPackage, OptionalKeysAbsentOrNullAndTheThreeStatesOfCncf) {
  const auto minimal = from_text<HelmPackage>(package());
  EXPECT_FALSE(minimal.cncf.has_value());
  EXPECT_FALSE(minimal.maintainers.has_value());
  EXPECT_FALSE(minimal.security_report_summary);
  EXPECT_FALSE(minimal.category.has_value());

  // The 35 keys listed here and the 11 of required_keys() make up the 46 elements that the array
  // form of HelmPackage expects, so a new optional member belongs in this list as well.
  std::string nulls;
  for (const char* key : {"all_containers_images_whitelisted",
                          "app_version",
                          "cncf",
                          "deprecated",
                          "description",
                          "display_name",
                          "license",
                          "logo_image_id",
                          "official",
                          "production_organizations_count",
                          "security_report_summary",
                          "signatures",
                          "signed",
                          "capabilities",
                          "category",
                          "channels",
                          "containers_images",
                          "content_url",
                          "default_channel",
                          "home_url",
                          "is_operator",
                          "keywords",
                          "latest_version",
                          "links",
                          "logo_url",
                          "maintainers",
                          "provider",
                          "readme",
                          "recommendations",
                          "security_report_created_at",
                          "stats",
                          "crds",
                          "crds_examples",
                          "data",
                          "sign_key"}) {
    nulls += std::string(nulls.empty() ? "" : ",") + "\"" + key + "\":null";
  }
  const auto all_null = from_text<HelmPackage>(package({}, nulls));
  EXPECT_EQ(all_null.cncf, TriState(std::optional<bool>()));
  // Comparing the debug texts checks all members at once: after the one expected difference is
  // rewritten, the null package must print just like the minimal one.
  std::string debug_null = platform::debug::to_string(all_null);
  const std::string given_null = "cncf: Some(None)";
  // Has to stop the test on a miss, since replace() with npos as its position would throw. The
  // match is the package's own cncf, because the repository in required_keys() has none and prints
  // None.
  ASSERT_NE(debug_null.find(given_null), std::string::npos) << debug_null;
  debug_null.replace(debug_null.find(given_null), given_null.size(), "cncf: None");
  EXPECT_EQ(debug_null, platform::debug::to_string(minimal));

  EXPECT_EQ(from_text<HelmPackage>(package({}, R"("cncf":true)")).cncf,
            TriState(std::optional<bool>(true)));
  // An empty list is kept as a list, unlike null, which empties the optional.
  const auto empty = from_text<HelmPackage>(package({}, R"("maintainers":[])")).maintainers;
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
  EXPECT_EQ(from_text<HelmPackage>(package({}, R"("production_organizations_count":3)"))
                .production_organizations_count,
            3.0);
}

// When several required keys are missing, the error names one of them, here name before
// prerelease. Keys match by exact case, so "Name" does not count as name. A repeated known key
// fails even if the first value was null, while a repeated unknown key is skipped, and so is an
// unknown value nested a million arrays deep. Integers must fit: ts reads up to 2147483647 and
// fails at 2147483648, and neither 1.0 nor "1" is converted.
TEST(ArtifactHubPackage, EachReadingRuleWithItsText) {
  struct Case {
    std::string text;
    std::string message; // "" reads
  };
  const std::string k_v = k_version;
  // Signatures accept a name or an object with one name and null, so {"cosign":null} reads and a
  // second key fails. A category also takes unnamed integers such as 0 and -1. Records can be
  // written as arrays in member order: five values make a version entry, four fail as a wrong
  // length and a sixth as trailing characters. The length in such a message is not simply the
  // count given, as two values for HelmPackage report 3.
  const Case cases[] = {
      {package({"name", "prerelease"}), "missing field `name`"},
      {package({"prerelease"}), "missing field `prerelease`"},
      {package({"name"}, R"("Name":"x")"), "missing field `name`"},
      {package({}, R"("readme":null,"readme":"x")"), "duplicate field `readme`"},
      {package({}, R"("stars":1,"stars":2)"), ""},
      {package({}, R"("unlisted":)" + std::string(1'000'000, '[') + std::string(1'000'000, ']')),
       ""},
      {package({"ts"}, R"("ts":-1)"), ""},
      {package({"ts"}, R"("ts":2147483647)"), ""},
      {package({"ts"}, R"("ts":2147483648)"), "invalid value: integer `2147483648`, expected i32"},
      {package({"ts"}, R"("ts":1.0)"), "invalid type: floating point `1.0`, expected i32"},
      {package({"ts"}, R"("ts":"1")"), "invalid type: string \"1\", expected i32"},
      {package({}, R"("security_report_created_at":2147483648)"),
       "invalid value: integer `2147483648`, expected i32"},
      {package({"package_id"}, R"("package_id":"not-a-uuid")"),
       "UUID parsing failed: invalid character: found `n` at 1"},
      {package({}, R"("signatures":["prov","cosign","prov"])"), ""},
      {package({}, R"("signatures":["PROV"])"),
       "unknown variant `PROV`, expected `prov` or `cosign`"},
      {package({}, R"("signatures":[{"cosign":null}])"), ""},
      {package({}, R"("signatures":[{"cosign":null,"prov":null}])"), "expected value"},
      {package({}, R"("signatures":[{"cosign":1}])"),
       "invalid type: integer `1`, expected unit variant"},
      {package({}, R"("signatures":[null])"), "invalid type: null, expected variant identifier"},
      {package({}, R"("maintainers":null)"), ""},
      {package({}, R"("maintainers":[null])"), "invalid type: null, expected struct Maintainer"},
      {package({}, R"("maintainers":[{"name":"n"}])"), "missing field `email`"},
      {package({}, R"("keywords":["a",null])"), "invalid type: null, expected a string"},
      {package({}, R"("category":null)"), ""},
      {package({}, R"("category":8)"), ""},
      {package({}, R"("category":0)"), ""},
      {package({}, R"("category":11)"), ""},
      {package({}, R"("category":-1)"), ""},
      {package({}, R"("category":"5")"), "invalid type: string \"5\", expected i64"},
      {package({}, R"("category":5.0)"), "invalid type: floating point `5.0`, expected i64"},
      {package({}, R"("category":nul)"), "expected ident"},
      {package({}, R"("crds_examples":[{"a":1},null])"), "invalid type: null, expected a map"},
      {with_versions("[" + k_v + "]"), ""},
      {with_versions(
           R"([{"contains_security_updates":false,"prerelease":false,"ts":5,"version":"1"}])"),
       ""},
      {with_versions(R"([{"app_version":"1","prerelease":false,"ts":5,"version":"1"}])"),
       "missing field `contains_security_updates`"},
      {with_versions(
           R"([{"app_version":null,"contains_security_updates":false,"prerelease":false,"ts":2147483648,"version":"1"}])"),
       "invalid value: integer `2147483648`, expected i32"},
      {with_versions(R"([["1.25",false,true,5,"1.0.0"]])"), ""},
      {with_versions(R"([["1.25",false,true,5]])"),
       "invalid length 4, expected struct PackageAllOfAvailableVersions with 5 elements"},
      {with_versions(R"([["1.25",false,true,5,"1.0.0","x"]])"), "trailing characters"},
      {with_versions("[null]"),
       "invalid type: null, expected struct PackageAllOfAvailableVersions"},
      {R"([false,"1.0"])", "invalid length 3, expected struct HelmPackage with 46 elements"},
      {R"("x")", "invalid type: string \"x\", expected struct HelmPackage"},
      {"3", "invalid type: integer `3`, expected struct HelmPackage"},
      {"null", "invalid type: null, expected struct HelmPackage"},
      {package() + " {}", "trailing characters"},
      {"", "EOF while parsing a value"},
  };
  for (const auto& c : cases) {
    // Names the failing row, since all rows share the one check below, and a failed check lets the
    // later rows run.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(failure<HelmPackage>(c.text), c.message);
  }
}

// The column is that of the last digit: in the second line the number takes columns 9 to 18. The
// value is checked while it is read, so this error comes before any complaint about the missing
// required keys.
TEST(ArtifactHubPackage, ErrorsCarryTheirPosition) {
  FERRY_EXPECT_THROW_MSG(from_text<HelmPackage>("{\n  \"ts\": 2147483648}"),
                         json::Error,
                         "invalid value: integer `2147483648`, expected i32 at line 2 column 18");
}

// Reads `text` as `T` and gives the failure message.
struct SubCase {
  std::string record;
  // Hides the type behind one signature, so that rows for different records fit in a single table.
  std::function<std::string(const std::string&)> read;
  std::string text;
  std::string message;
};

template <class T> std::function<std::string(const std::string&)> as() {
  return [](const std::string& text) { return failure<T>(text); };
}

// Tries the reading rules on smaller records without a package around them. The array form is
// stricter than the object form: [] fails for PackageAllOfRecommendations although {} reads. For
// RepositorySummary, [] reports a length of 1 and not 0, so the expected messages cannot be
// derived by counting elements.
TEST(ArtifactHubSubRecords, EachReadingRuleWithItsText) {
  // The tail of a repository object without its opening brace, so that a row can put its own kind
  // in front. The row with the bad repository_id cuts the tail at scanner_disabled, which removes
  // the good id and avoids a duplicate; name goes as well, but the UUID error is raised first.
  const std::string repo_tail =
      R"("name":"r","official":false,"repository_id":"1f2e3d4c-5b6a-4798-8a7b-6c5d4e3f2a1b",)"
      R"("scanner_disabled":false,"url":"u","verified_publisher":true})";
  // Unlike a category, kind is a closed set: 27 reads, while 28 and -1 fail with this whole list
  // in the message. A new kind has to be added here too.
  const std::string kinds =
      "0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, "
      "25, 26, 27";
  const auto repo = as<RepositorySummary>();
  const SubCase cases[] = {
      {"repository", repo, R"({"kind":27,)" + repo_tail, ""},
      {"repository",
       repo,
       R"({"kind":28,)" + repo_tail,
       "invalid value: 28, expected one of: " + kinds},
      {"repository",
       repo,
       R"({"kind":-1,)" + repo_tail,
       "invalid value: -1, expected one of: " + kinds},
      {"repository",
       repo,
       R"({"kind":"0",)" + repo_tail,
       "invalid type: string \"0\", expected i64"},
      {"repository",
       repo,
       R"({"kind":1.0,)" + repo_tail,
       "invalid type: floating point `1.0`, expected i64"},
      {"repository", repo, R"({"kind":null,)" + repo_tail, "invalid type: null, expected i64"},
      {"repository", repo, "{" + repo_tail, "missing field `kind`"},
      {"repository",
       repo,
       R"({"kind":0,"repository_id":"x",)" + repo_tail.substr(repo_tail.find("\"scanner")),
       "UUID parsing failed: invalid length: expected length 32 for simple format, found 1"},
      {"repository",
       repo,
       "[]",
       "invalid length 1, expected struct RepositorySummary with 13 elements"},
      {"repository",
       repo,
       "[null,null,0]",
       "invalid length 3, expected struct RepositorySummary with 13 elements"},
      {"link", as<Link>(), "{}", "missing field `name`"},
      {"link", as<Link>(), R"({"url":"u"})", "missing field `name`"},
      {"link", as<Link>(), R"({"name":"n","name":"n","url":"u"})", "duplicate field `name`"},
      {"link", as<Link>(), R"({"x":1,"name":"n","x":2,"url":"u"})", ""},
      {"link", as<Link>(), R"(["n","u"])", ""},
      {"link", as<Link>(), R"(["n"])", "invalid length 1, expected struct Link with 2 elements"},
      {"link", as<Link>(), R"(["n","u","x"])", "trailing characters"},
      {"link",
       as<Link>(),
       R"({"name":1,"url":"u"})",
       "invalid type: integer `1`, expected a string"},
      {"link", as<Link>(), R"("x")", "invalid type: string \"x\", expected struct Link"},
      {"stats",
       as<PackageAllOfStats>(),
       R"({"subscriptions":2147483648,"webhooks":0})",
       "invalid value: integer `2147483648`, expected i32"},
      {"stats",
       as<PackageAllOfStats>(),
       R"({"subscriptions":0,"webhooks":3.0})",
       "invalid type: floating point `3.0`, expected i32"},
      {"stats", as<PackageAllOfStats>(), R"({"subscriptions":-1,"webhooks":0})", ""},
      {"images",
       as<PackageAllOfContainersImages>(),
       R"({"image":"i","whitelisted":"true"})",
       "invalid type: string \"true\", expected a boolean"},
      {"images", as<PackageAllOfContainersImages>(), R"({"name":"i"})", "missing field `image`"},
      {"summary", as<PackageBaseSecurityReportSummary>(), "{}", ""},
      {"recommendations", as<PackageAllOfRecommendations>(), "{}", ""},
      {"recommendations",
       as<PackageAllOfRecommendations>(),
       "[]",
       "invalid length 0, expected struct PackageAllOfRecommendations with 1 element"},
      {"channels", as<PackageAllOfChannels>(), "{}", ""},
      {"sign key", as<HelmPackageAllOfSignKey>(), "{}", ""},
      {"data", as<HelmPackageAllOfData>(), "{}", ""},
      {"data",
       as<HelmPackageAllOfData>(),
       R"({"dependencies":[{"name":"n","version":"1"}]})",
       "missing field `repository`"},
      {"data",
       as<HelmPackageAllOfData>(),
       R"({"dependencies":[null]})",
       "invalid type: null, expected struct HelmPackageAllOfDataDependencies"},
      {"crd",
       as<HelmPackageAllOfCrds>(),
       R"({"kind":"K","version":"v1","name":"k.example.org"})",
       ""},
      {"crd", as<HelmPackageAllOfCrds>(), R"({"kind":"K","kind":"K"})", "duplicate field `kind`"},
      {"crd",
       as<HelmPackageAllOfCrds>(),
       R"({"kind":1})",
       "invalid type: integer `1`, expected a string"},
      {"maintainer", as<Maintainer>(), R"({"name":"n"})", "missing field `email`"},
      {"maintainer",
       as<Maintainer>(),
       R"({"name":"n","email":"e","maintainer_id":"6a1f"})",
       "UUID parsing failed: invalid length: expected length 32 for simple format, found 4"},
  };
  for (const auto& c : cases) {
    // The record label is needed beside the text because several records are read from the same
    // {}.
    SCOPED_TRACE(c.record + " " + c.text);
    EXPECT_EQ(c.read(c.text), c.message);
  }
}

TEST(ArtifactHubSubRecords, StoredStates) {
  const std::string tail =
      R"("kind":3,"name":"r","official":true,"repository_id":"1f2e3d4c-5b6a-4798-8a7b-6c5d4e3f2a1b",)"
      R"("scanner_disabled":false,"url":"u","verified_publisher":false})";
  const auto absent = from_text<RepositorySummary>("{" + tail);
  // A missing key empties the outer optional; the null read below fills it with an empty inner
  // one.
  EXPECT_EQ(absent.cncf, std::nullopt);
  EXPECT_EQ(absent.private_, std::nullopt);
  EXPECT_EQ(absent.user_alias, std::nullopt);
  EXPECT_EQ(from_text<RepositorySummary>(R"({"cncf":null,)" + tail).cncf,
            TriState(std::optional<bool>()));
  EXPECT_EQ(from_text<RepositorySummary>(R"({"cncf":false,)" + tail).cncf,
            TriState(std::optional<bool>(false)));
  EXPECT_EQ(platform::debug::to_string(absent.kind), "Variant3");

  EXPECT_EQ(from_text<PackageBaseSecurityReportSummary>(R"({"critical":3})").critical, 3.0);
  // The key is spelled api_version here while the record reads apiVersion, so it is skipped as
  // unknown and the member stays empty.
  const auto data = from_text<HelmPackageAllOfData>(R"({"api_version":"v2","dependencies":[]})");
  EXPECT_EQ(data.api_version, std::nullopt);
  ASSERT_TRUE(data.dependencies.has_value());
  EXPECT_TRUE(data.dependencies->empty());
  // Null and a missing key give the same empty optional, in contrast to the empty list above.
  EXPECT_FALSE(from_text<HelmPackageAllOfData>(R"({"dependencies":null})").dependencies);
  EXPECT_FALSE(from_text<HelmPackageAllOfData>("{}").dependencies);

  // In the array form the values go to the members in record order, name and then url.
  const auto link = from_text<Link>(R"(["n","u"])");
  EXPECT_EQ(link.name, "n");
  EXPECT_EQ(link.url, "u");
  EXPECT_EQ(platform::debug::to_string(PackageCategoryId::StreamingAndMessaging),
            "StreamingAndMessaging");
}

// The named numbers 1 to 8 print their names, and the others print the number inside Some(),
// including 0 and -3, which lie below the named range. None of the rows is rejected or replaced by
// a default.
TEST(ArtifactHubPackage, CategoriesWithoutANameReadAndShowTheirNumber) {
  // The service adds categories (9 "analytics" to 11 "web-applications") and assigns them itself.
  const std::pair<int, std::string> cases[] = {
      {1, "Some(MachineLearning)"},
      {2, "Some(Database)"},
      {3, "Some(IntegrationAndDelivery)"},
      {4, "Some(MonitoringAndLogging)"},
      {5, "Some(Networking)"},
      {6, "Some(Security)"},
      {7, "Some(Storage)"},
      {8, "Some(StreamingAndMessaging)"},
      {9, "Some(9)"},
      {11, "Some(11)"},
      {0, "Some(0)"},
      {-3, "Some(-3)"},
  };
  for (const auto& [number, form] : cases) {
    SCOPED_TRACE(number);
    const auto p = from_text<HelmPackage>(package({}, "\"category\":" + std::to_string(number)));
    EXPECT_EQ(platform::debug::to_string(p.category), form);
    // Casting back checks the stored number as well as its printed form, so a named category must
    // hold its number too.
    EXPECT_EQ(static_cast<std::int64_t>(p.category.value()), number);
  }
}

} // namespace
} // namespace artifacthub_client::models
