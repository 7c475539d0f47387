/*
 * Checks the two version parsers, the display form and the ordering with tables of texts. Parsing
 * is tested through the display form, so one comparison covers both the split into parts and the
 * joining. The ordering tests compare pairs in both directions, and the last test mixes results of
 * the two parsers.
 */
#include "platform/version/version.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::version {
namespace {

// An empty result stands for a refused text. It can't be mistaken for a parsed one, since a parsed
// version has at least one component and so a non-empty display form.
std::string shown(const std::optional<Version>& v) {
  return v ? display(*v) : "";
}

TEST(Version, ParsesStrictSemanticVersions) {
  // The last entry is one more than the largest 64-bit number, which the strict parser refuses
  // while the tag parser has no such limit.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"6.14.18", "6.14.18"},
      {"7.0.0", "7.0.0"},
      {"10.2.0-pre.1+b.2", "10.2.0-pre.1+b.2"},
      {"v7.0.0", ""},
      {"7.0", ""},
      {"07.0.0", ""},
      {"7.0.0-", ""},
      {"7.0.0-01", ""},
      {"", ""},
      {"7.0.0 ", ""},
      {"18446744073709551616.0.0", ""},
  };
  for (const auto& [text, display] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(shown(parse_semver(text)), display);
  }
}

TEST(Version, OrdersBySemanticPrecedence) {
  // Neighbours differ by one rule at a time: "alpha.1" before "alpha.beta" puts numbers before
  // words, and "beta.2" before "beta.11" compares numbers, where a byte comparison would turn them
  // round.
  const std::vector<std::string> ascending = {"1.0.0-alpha",
                                              "1.0.0-alpha.1",
                                              "1.0.0-alpha.beta",
                                              "1.0.0-beta",
                                              "1.0.0-beta.2",
                                              "1.0.0-beta.11",
                                              "1.0.0-rc.1",
                                              "1.0.0",
                                              "1.0.1",
                                              "1.10.0",
                                              "2.0.0"};
  // The bound is written as i + 1 so that the last element serves only as the right-hand
  // neighbour.
  for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
    SCOPED_TRACE(ascending[i]);
    EXPECT_TRUE(std::is_lt(compare(*parse_semver(ascending[i]), *parse_semver(ascending[i + 1]))));
    EXPECT_TRUE(std::is_gt(compare(*parse_semver(ascending[i + 1]), *parse_semver(ascending[i]))));
  }
  EXPECT_TRUE(std::is_eq(compare(*parse_semver("1.0.0+a"), *parse_semver("1.0.0+b"))));
}

TEST(Version, ParsesReleaseTagsAndDisplaysThemWithoutTheLeadingV) {
  // In "1.0-beta-2" the first hyphen starts the pre-release and the second belongs to it. "-1.0"
  // fails because nothing is left before its hyphen.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"v1.10", "1.10"},
      {"V2", "2"},
      {"1.2.3.4", "1.2.3.4"},
      {"6.14.18", "6.14.18"},
      {"v0010.02", "0010.02"},
      {"99999999999999999999999.1", "99999999999999999999999.1"},
      {"v1.0.0-rc.1+build.7", "1.0.0-rc.1+build.7"},
      {"1.0-beta-2", "1.0-beta-2"},
      {"2.0.0-01", "2.0.0-01"},
      {"", ""},
      {"v", ""},
      {"vv1.0", ""},
      {"nightly", ""},
      {"release-1.0", ""},
      {"1.", ""},
      {".1", ""},
      {"1..2", ""},
      {"1.0-", ""},
      {"1.0+", ""},
      {"1.0-rc..1", ""},
      {"1.0-rc_1", ""},
      {" 1.0", ""},
      {"1.0 ", ""},
      {"1.x", ""},
      {"-1.0", ""},
  };
  for (const auto& [text, display] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(shown(parse_tag(text)), display);
  }
}

TEST(Version, ComparesTagsAsNumbersOfAnyLength) {
  // The texts in a and b must both parse as tags, since the test dereferences the results without
  // looking.
  struct Case {
    std::string a;
    std::string b;
    std::partial_ordering expected;
  };
  // The long numbers don't fit in 64 bits. The pair of equal length is decided by its last digit;
  // in the other pair the longer number wins although its first digit is smaller.
  const std::vector<Case> cases = {
      {"v1.10", "1.9", std::partial_ordering::greater},
      {"v1.0", "1.0", std::partial_ordering::equivalent},
      {"1.2", "1.2.0", std::partial_ordering::equivalent},
      {"1.2", "1.2.0.1", std::partial_ordering::less},
      {"01.2", "1.02", std::partial_ordering::equivalent},
      {"99999999999999999999999", "99999999999999999999998", std::partial_ordering::greater},
      {"100000000000000000000", "99999999999999999999", std::partial_ordering::greater},
      {"2.0.0-rc.1", "2.0.0", std::partial_ordering::less},
      {"2.0-rc.1", "2.0.0-rc.1", std::partial_ordering::equivalent},
      {"2.0.0-rc.2", "2.0.0-rc.10", std::partial_ordering::less},
      {"2.0.0-rc.02", "2.0.0-rc.2", std::partial_ordering::equivalent},
      {"2.0.0-1", "2.0.0-alpha", std::partial_ordering::less},
      {"2.0.0+linux", "v2.0.0+mac", std::partial_ordering::equivalent},
      {"1.9.9", "2.0.0-alpha", std::partial_ordering::less},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " vs " + c.b);
    EXPECT_EQ(compare(*parse_tag(c.a), *parse_tag(c.b)), c.expected);
    // The ordering is antisymmetric.
    const std::partial_ordering reversed =
        c.expected == std::partial_ordering::less      ? std::partial_ordering::greater
        : c.expected == std::partial_ordering::greater ? std::partial_ordering::less
                                                       : c.expected;
    EXPECT_EQ(compare(*parse_tag(c.b), *parse_tag(c.a)), reversed);
  }
}

TEST(Version, SemverTextsReadTheSameByBothParsers) {
  // The loop variable is a std::string built from each literal, so the trace and the parsers get a
  // string, not a pointer.
  for (const std::string text : {"6.14.18", "7.0.0", "10.2.0-pre.1+b.2"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(shown(parse_tag(text)), shown(parse_semver(text)));
  }
  EXPECT_TRUE(std::is_lt(compare(*parse_semver("6.14.18"), *parse_semver("7.0.0"))));
  // The first component, 6 against 7, already decides this; the two components that "v7" lacks are
  // never reached.
  EXPECT_TRUE(std::is_lt(compare(*parse_semver("6.14.18"), *parse_tag("v7"))));
}

} // namespace
} // namespace platform::version
