/*
 * Checks the filter grammar and its matching through the public calls. Accepted texts are parsed
 * and then probed with level and target pairs, while refused texts must also lead `from_env_value`
 * to the default. Separate tests cover missing or blank values and the summary given by
 * `most_verbose`.
 */
#include "platform/log/filter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::log {
namespace {

// One question to a parsed filter and the answer expected.
struct Probe {
  Level level;
  // A view, which is fine here because the probes are built from string literals.
  std::string_view target;
  bool enabled;
};

// A text that must parse, with the probes to run on its filter. A case is only as strong as its
// probes, so pair an allowed level with a refused one where possible.
struct FilterCase {
  std::string_view text;
  std::vector<Probe> probes;
};

// In "a::b=error,a=trace,warn", Warn on "a::b" is refused although "a" would allow it, and Info on
// "z" is refused by the default "warn". In "a=trace,a=warn,error,info", the second "a" entry
// replaces the first and "info" replaces "error".
TEST(Filter, DirectiveGrammarAndLongestTargetMatch) {
  const std::vector<FilterCase> cases = {
      {"debug", {{Level::Debug, "ferrycat", true}, {Level::Trace, "ferrycat", false}}},
      {"off", {{Level::Error, "ferrycat", false}}},
      {"TRACE", {{Level::Trace, "x", true}}},
      // Target directives leave the default at info.
      {"redmine_client=trace",
       {{Level::Trace, "redmine_client", true},
        {Level::Trace, "redmine_client::api", true},
        {Level::Debug, "ferrycat", false},
        {Level::Info, "ferrycat", true}}},
      // Sub-targets match only at a "::" boundary.
      {"ferry=debug",
       {{Level::Debug, "ferry", true},
        {Level::Debug, "ferry::x", true},
        {Level::Debug, "ferrycat", false},
        {Level::Debug, "ferr", false}}},
      // The longest matching target wins, whatever the order of the directives.
      {"a::b=error,a=trace,warn",
       {{Level::Trace, "a", true},
        {Level::Trace, "a::c", true},
        {Level::Warn, "a::b", false},
        {Level::Error, "a::b::c", true},
        {Level::Info, "z", false},
        {Level::Warn, "z", true}}},
      {"a=off,trace", {{Level::Error, "a", false}, {Level::Trace, "ab", true}}},
      // Blanks around directives and "=", empty directives; the last of repeats counts.
      {" debug , a = error ,, ", {{Level::Debug, "x", true}, {Level::Warn, "a", false}}},
      {"a=trace,a=warn,error,info", {{Level::Debug, "a", false}, {Level::Info, "x", true}}},
      {"redmine_client::api=debug",
       {{Level::Debug, "redmine_client::api", true}, {Level::Debug, "redmine_client", false}}},
  };
  for (const auto& c : cases) {
    // Names the filter text in a failure message, since all cases share the same assertions.
    SCOPED_TRACE(std::string(c.text));
    const auto filter = Filter::parse(c.text);
    // An assertion that stops the test, because the probes below dereference the optional.
    ASSERT_TRUE(filter.has_value());
    for (const auto& probe : c.probes) {
      SCOPED_TRACE(std::string(level_name(probe.level)) + " " + std::string(probe.target));
      EXPECT_EQ(filter->enabled(probe.level, probe.target), probe.enabled);
    }
  }
}

// The texts fail at different checks: "=debug" has an empty target, "a=" an empty level word,
// "a:b=info" a single colon, and "debug\xff" is not UTF-8. The text with \xc3\xa9 is well-formed
// UTF-8 but no level word.
TEST(Filter, InvalidTextsAreRefusedAndFallBackToInfo) {
  // In "d\xc3\xa9\x62ug" the b is written \x62 so that the \xa9 escape ends before it.
  const std::vector<std::string> invalid = {"verbose",
                                            "debug,verbose",
                                            "=debug",
                                            "a=",
                                            "a=loud",
                                            "a==debug",
                                            "a b=info",
                                            "a:b=info",
                                            "a::=info",
                                            "::a=info",
                                            "a-b=info",
                                            "ferrycat=debug=x",
                                            "d\xc3\xa9\x62ug",
                                            "debug\xff",
                                            "\xc0\xaf"};
  for (const auto& text : invalid) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(Filter::parse(text).has_value());
    const Filter fallback = Filter::from_env_value(text);
    // Info on and Debug off together pin the fallback to exactly the "info" level.
    EXPECT_TRUE(fallback.enabled(Level::Info, "ferrycat"));
    EXPECT_FALSE(fallback.enabled(Level::Debug, "ferrycat"));
  }
}

// An unset value returns the default without parsing. The empty and blank texts parse successfully
// but hold no directive, so the default stays in place.
TEST(Filter, UnsetAndEmptyGiveInfo) {
  for (const auto& value : {std::optional<std::string_view>(),
                            std::optional<std::string_view>(""),
                            std::optional<std::string_view>(" , ")}) {
    const Filter filter = Filter::from_env_value(value);
    EXPECT_TRUE(filter.enabled(Level::Info, "ferrycat"));
    EXPECT_TRUE(filter.enabled(Level::Error, "redmine_client::api"));
    EXPECT_FALSE(filter.enabled(Level::Debug, "ferrycat"));
  }
}

// The result is the lowest minimum found anywhere: Trace from "a::b" beats the default "warn", and
// Error from "a" counts although the default is off. With everything off there is no level at all.
TEST(Filter, MostVerboseCoversEveryDirective) {
  EXPECT_EQ(Filter().most_verbose(), Level::Info);
  EXPECT_EQ(Filter::parse("warn,a::b=trace")->most_verbose(), Level::Trace);
  EXPECT_EQ(Filter::parse("off,a=error")->most_verbose(), Level::Error);
  EXPECT_EQ(Filter::parse("off")->most_verbose(), std::nullopt);
}

} // namespace
} // namespace platform::log
