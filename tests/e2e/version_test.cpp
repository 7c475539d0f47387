#include "tests/support/runner/runner.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Version, PrintsTheNameAndVersionAndSucceeds) {
  const auto result = ferry_test::run_ferrycat({"--version"});
  EXPECT_EQ(result.out, "ferrycat 0.14.5\n") << result.summary();
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status.display(), "exit status: 0");
  EXPECT_FALSE(result.timed_out);
}

} // namespace
