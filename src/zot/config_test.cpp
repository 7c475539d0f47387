/*
 * Pins down how variable names are matched to the settings, using small hand-made environments
 * instead of that of the process.
 */
#include "platform/env/error.hpp"
#include "src/zot/config.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <gtest/gtest.h>

namespace ferrycat::zot {
namespace {

using platform::env::Environment;

TEST(ZotConfig, ReadsThePrefixedVariablesOfTheGivenEnvironment) {
  // Unknown names, and the bare prefix, are passed over without an error.
  const auto only_url =
      read_zot_config(Environment{{"ZOT_API_URL", "https://zot"}, {"ZOT_FOO", "x"}, {"ZOT_", "y"}});
  EXPECT_EQ(only_url.api_url, "https://zot");
  EXPECT_EQ(only_url.username, std::nullopt);
  EXPECT_EQ(only_url.password, std::nullopt);
  EXPECT_EQ(only_url.frontend_url, std::nullopt);

  // After the prefix, which may be repeated, case does not matter; the prefix itself must be upper
  // case. Empty values stay present.
  const auto all = read_zot_config(Environment{{"ZOT_ZOT_api_url", "u"},
                                               {"ZOT_Username", "user"},
                                               {"ZOT_PASSWORD", ""},
                                               {"ZOT_frontend_url", ""},
                                               {"zot_USERNAME", "ignored"}});
  EXPECT_EQ(all.api_url, "u");
  EXPECT_EQ(all.username, "user");
  EXPECT_EQ(all.password, "");
  EXPECT_EQ(all.frontend_url, "");

  FERRY_EXPECT_THROW_MSG(read_zot_config(Environment{{"zot_API_URL", "u"}}),
                         platform::env::Error,
                         "missing value for field api_url");
  // Both names lead to the same field, so neither value silently wins.
  FERRY_EXPECT_THROW_MSG(
      read_zot_config(
          Environment{{"ZOT_API_URL", "u"}, {"ZOT_FRONTEND_URL", "a"}, {"ZOT_frontend_url", "b"}}),
      platform::env::Error,
      "duplicate field `frontend_url`");
}

} // namespace
} // namespace ferrycat::zot
