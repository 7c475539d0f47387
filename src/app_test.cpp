#include "src/app.hpp"

#include "platform/log/log.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferrycat {
namespace {

using ::testing::StartsWith;

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

Outcome run_with(std::vector<const char*> args) {
  args.insert(args.begin(), "ferrycat");
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int status = run(args);
  std::string out = ::testing::internal::GetCapturedStdout();
  std::string err = ::testing::internal::GetCapturedStderr();
  return {status, std::move(out), std::move(err)};
}

TEST(Run, ParsedSubcommandThatIsNotBuiltEndsWithStatusOne) {
  platform::log::CaptureForTest log("info");
  const Outcome outcome =
      run_with({"-p", "web", "-t", "Bug", "-s", "S", "--dry-run", "github", "release", "--owner",
                "o", "--repository", "r", "--latest-known-release-tag", "v1"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "Error: the github source is not built yet\n");
  EXPECT_EQ(
      log.lines(),
      (std::vector<std::string>{
          "INFO ferrycat: Starting ferrycat 0.14.5",
          "INFO ferrycat: Now running in --dry-run mode, will not create or update any issues"}));
}

TEST(Run, CommandLineExitsCarryTheirStatusAndStreams) {
  const Outcome version = run_with({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "ferrycat 0.14.5\n");
  EXPECT_EQ(version.err, "");

  const Outcome bare = run_with({});
  EXPECT_EQ(bare.status, 2);
  EXPECT_EQ(bare.out, "");
  EXPECT_THAT(bare.err, StartsWith("Calls various tools"));

  const Outcome usage = run_with({"-p", "web", "-t", "Bug", "-s", "S", "npm-audit", "-p", "x"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.out, "");
  EXPECT_THAT(usage.err, StartsWith("error: unexpected argument '-p' found\n"));
}

} // namespace
} // namespace ferrycat
