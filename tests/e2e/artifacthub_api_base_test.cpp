/*
 * Starts the real binary with no override of the API address and checks that its request arrives
 * at the root compiled into it. The test takes the port and path from that same root, puts a fake
 * hub there, and then reads the request from the hub and the resulting issue from the fake
 * Redmine.
 */
#include "artifacthub_client/testdata/answers.hpp"
#include "tests/support/fake_redmine/fake_redmine.hpp"
#include "tests/support/runner/runner.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <string_view>

// The binary calls the Artifact Hub API root its build was configured with. Meaningful in a
// build configured with -DFERRY_ARTIFACT_HUB_API_BASE=http://127.0.0.1:PORT/api/v1; skipped in
// a build that calls the public service.
namespace {

using ferry_test::FakeRedmine;
using ferry_test::FakeServer;
using ferry_test::Reply;

constexpr std::string_view k_api_base = FERRY_ARTIFACT_HUB_API_BASE;
constexpr std::string_view k_local = "http://127.0.0.1:";

TEST(ArtifactHubBuild, TheBinaryCallsTheConfiguredApiRoot) {
  // Only a loopback root can be served by the fake, so other builds skip instead of sending a
  // request to a real host.
  if (!k_api_base.starts_with(k_local)) {
    GTEST_SKIP() << "this build calls " << k_api_base;
  }
  const std::string_view rest = k_api_base.substr(k_local.size());
  int port = 0;
  const auto parsed = std::from_chars(rest.data(), rest.data() + rest.size(), port);
  // Without digits, or with a number too large for int, there is no port to listen on, so the test
  // ends here.
  ASSERT_EQ(parsed.ec, std::errc());
  const std::string path(rest.substr(static_cast<std::size_t>(parsed.ptr - rest.data())));

  // The binary can't be told another address, so the fake has to listen on exactly this port
  // instead of a free one.
  FakeServer hub(FakeServer::Scheme::Http, port);
  // Version 2.0.0 differs from the known 1.0.0 passed below, so the run has something to report.
  hub.enqueue("GET",
              path + "/packages/helm/bitnami/nginx",
              Reply::json(200,
                          ferry_test::artifacthub::minimal_package(
                              R"([{"version":"2.0.0","app_version":"1","ts":0,"prerelease":false,)"
                              R"("contains_security_updates":false}])")));
  FakeRedmine redmine;
  ferry_test::RunOptions options;
  options.env = redmine.env();
  const auto result = ferry_test::run_ferrycat({"-p",
                                                "web",
                                                "-t",
                                                "Bug",
                                                "-s",
                                                "Chart nginx",
                                                "artifact-hub",
                                                "helm",
                                                "--repository",
                                                "bitnami",
                                                "--package",
                                                "nginx",
                                                "--latest-known-version",
                                                "1.0.0"},
                                               options);
  ASSERT_EQ(result.exit_code(), 0) << result.summary();
  ASSERT_EQ(hub.requests().size(), 1U);
  // The full target is compared, so a binary that kept the host but lost the configured path would
  // fail.
  EXPECT_EQ(hub.requests()[0].target, path + "/packages/helm/bitnami/nginx");
  ASSERT_EQ(redmine.issues().size(), 1U);
  // The links keep the public site.
  EXPECT_NE(redmine.issues()[0].description->find(
                "https://artifacthub.io/packages/helm/bitnami/nginx/2.0.0"),
            std::string::npos);
}

} // namespace
