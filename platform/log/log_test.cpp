/*
 * Pins the exact text of log lines, then the filtering done by the macros and the behaviour of
 * captures, and last the output installed from the environment. Layout tests hand a constant time
 * straight to `format_line`, while capture tests log through the macros and read back what was
 * recorded. The last test runs in child processes, because the output can be installed only once
 * per process and writes to standard output.
 */
#include "platform/log/log.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace platform::log {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

// 2024-05-01T09:30:00.123456Z
const std::chrono::system_clock::time_point k_time =
    std::chrono::sys_days{std::chrono::year{2024} / 5 / 1} + 9h + 30min + 123456us;

TEST(LogLine, PlainLayoutPadsLevelAndAppendsFields) {
  const Field fields[] = {{"url", "http://x/?"}, {"method", "GET"}};
  EXPECT_EQ(format_line(k_time, Level::Info, "ferrycat", "Starting", {}, false),
            "2024-05-01T09:30:00.123456Z  INFO ferrycat: Starting");
  EXPECT_EQ(
      format_line(k_time, Level::Debug, "redmine_client::api", "Calling redmine", fields, false),
      "2024-05-01T09:30:00.123456Z DEBUG redmine_client::api: Calling redmine "
      "url=http://x/? method=GET");
  // The time takes 27 characters (10 for the date, T, 8 for the clock, the dot, 6 digits, Z), so
  // the remainder starts with the separating space. WARN shows two spaces, the second being its
  // padding to five columns.
  EXPECT_EQ(format_line(k_time, Level::Warn, "t", "m", {}, false).substr(27), "  WARN t: m");
  EXPECT_EQ(format_line(k_time, Level::Error, "t", "m", {}, false).substr(27), " ERROR t: m");
  EXPECT_EQ(format_line(k_time, Level::Trace, "t", "m", {}, false).substr(27), " TRACE t: m");
}

TEST(LogLine, TimeHasSixFractionalDigitsAlways) {
  // The last second of a year: rounding its fraction up would carry into every part of the date
  // and give 2000-01-01T00:00:00.
  const auto whole = std::chrono::sys_days{std::chrono::year{1999} / 12 / 31} + 23h + 59min + 59s;
  EXPECT_EQ(format_line(whole, Level::Info, "t", "m", {}, false),
            "1999-12-31T23:59:59.000000Z  INFO t: m");
  // Sub-microsecond parts are cut, not rounded up into the next second.
  EXPECT_EQ(format_line(whole + 999999999ns, Level::Info, "t", "m", {}, false),
            "1999-12-31T23:59:59.999999Z  INFO t: m");
}

TEST(LogLine, ColourLayout) {
  const Field fields[] = {{"url", "u"}};
  // The level's padding space lies inside its colour and the colon inside the dim target. The
  // message, the equals sign and the value stay unstyled.
  EXPECT_EQ(format_line(k_time, Level::Info, "ferrycat", "Go", fields, true),
            "\x1b[2m2024-05-01T09:30:00.123456Z\x1b[0m \x1b[32m INFO\x1b[0m "
            "\x1b[2mferrycat:\x1b[0m Go \x1b[3murl\x1b[0m=u");
  EXPECT_EQ(format_line(k_time, Level::Error, "t", "m", {}, true),
            "\x1b[2m2024-05-01T09:30:00.123456Z\x1b[0m \x1b[31mERROR\x1b[0m \x1b[2mt:\x1b[0m m");
}

TEST(Capture, RecordsLinesTextAndEventsThroughTheMacros) {
  CaptureForTest capture("debug");
  capture.fix_time(k_time);
  const std::string url = "http://r/issues.json?";
  FERRY_LOG_INFO("ferrycat", "Starting ferrycat {}", "0.14.5");
  // The preprocessor splits the braced list at its commas, and `__VA_ARGS__` joins the pieces
  // again, so the list arrives as one initializer_list. An empty `{}` works the same way.
  FERRY_LOG_FIELDS(
      Level::Debug, "redmine_client::api", {{"url", url}, {"method", "GET"}}, "Calling redmine");
  FERRY_LOG_FIELDS(Level::Warn, "x", {}, "{} of {}", 1, 2);
  FERRY_LOG_TRACE("ferrycat", "hidden");
  EXPECT_THAT(capture.lines(),
              ElementsAre("INFO ferrycat: Starting ferrycat 0.14.5",
                          "DEBUG redmine_client::api: Calling redmine url=http://r/issues.json? "
                          "method=GET",
                          "WARN x: 1 of 2"));
  EXPECT_EQ(capture.text(),
            "2024-05-01T09:30:00.123456Z  INFO ferrycat: Starting ferrycat 0.14.5\n"
            "2024-05-01T09:30:00.123456Z DEBUG redmine_client::api: Calling redmine "
            "url=http://r/issues.json? method=GET\n"
            "2024-05-01T09:30:00.123456Z  WARN x: 1 of 2\n");
  const auto events = capture.events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[1].fields[0], (std::pair<std::string, std::string>{"url", url}));
  capture.clear();
  EXPECT_TRUE(capture.lines().empty());
}

TEST(Capture, DisabledEventsEvaluateNothing) {
  // The directive for noisy replaces the info default for that target and for those below it: Warn
  // on noisy::sub and Info on noisy are both refused, though the default would let them pass.
  CaptureForTest capture("info,noisy=error");
  int evaluated = 0;
  const auto touch = [&] {
    ++evaluated;
    return std::string("v");
  };
  FERRY_LOG_DEBUG("ferrycat", "{}", touch());
  FERRY_LOG_TRACE("ferrycat", "{}", touch());
  FERRY_LOG_WARN("noisy::sub", "{}", touch());
  FERRY_LOG_FIELDS(Level::Debug, "ferrycat", {{"a", touch()}}, "{}", touch());
  FERRY_LOG_FIELDS(Level::Info, "noisy", {{"a", touch()}}, "m");
  EXPECT_EQ(evaluated, 0);
  FERRY_LOG_FIELDS(Level::Info, "ferrycat", {{"a", touch()}}, "{}", touch());
  // One evaluation for the field and one for the format argument; a higher count would mean that
  // an enabled event evaluates its arguments repeatedly.
  EXPECT_EQ(evaluated, 2);
  EXPECT_THAT(capture.lines(), ElementsAre("INFO ferrycat: v a=v"));
}

TEST(Capture, NestsAndRestores) {
  CaptureForTest outer("info");
  {
    CaptureForTest inner("trace");
    FERRY_LOG_TRACE("t", "inner");
    EXPECT_TRUE(enabled(Level::Trace, "t"));
    EXPECT_THAT(inner.lines(), ElementsAre("TRACE t: inner"));
  }
  // The destructor of `inner` has put `outer` back together with its info filter, so Trace is
  // refused again. The event logged inside the block went to `inner` alone.
  EXPECT_FALSE(enabled(Level::Trace, "t"));
  FERRY_LOG_INFO("t", "outer");
  EXPECT_THAT(outer.lines(), ElementsAre("INFO t: outer"));
}

TEST(Capture, InvalidFilterThrows) {
  // When a constructor throws, the destructor does not run, so nothing would restore an output
  // that had already been replaced.
  EXPECT_THROW(CaptureForTest("loud"), std::invalid_argument);
}

TEST(Capture, LinesFromManyThreadsStayWhole) {
  CaptureForTest capture("info");
  std::vector<std::thread> threads;
  threads.reserve(4);
  for (int t = 0; t < 4; ++t) {
    // `t` is copied because a reference would read the loop counter while it changes and after its
    // scope has ended.
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) {
        FERRY_LOG_FIELDS(Level::Info, "http", {{"thread", std::to_string(t)}}, "line {}", i);
      }
    });
  }
  // Joining first makes the event count final, and destroying a thread that is still joinable
  // would terminate the process.
  for (auto& thread : threads) {
    thread.join();
  }
  const auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 800u);
  for (const auto& line : lines) {
    // The pattern has to match the whole line, so interleaved or merged events fail. The order of
    // the lines is left open, as the threads run freely.
    EXPECT_THAT(line, ::testing::MatchesRegex("INFO http: line [0-9]+ thread=[0-3]"));
  }
}

// The installed output writes to standard output; the child points it at standard error so the
// death-test machinery can read it.
void run_installed(const char* filter, const char* no_color) {
  ::dup2(STDERR_FILENO, STDOUT_FILENO);
  // Null removes the variable, so a value inherited from the calling environment cannot decide the
  // result. An empty string is a separate case.
  filter != nullptr ? ::setenv("SOME_APP_LOG", filter, 1) : ::unsetenv("SOME_APP_LOG");
  no_color != nullptr ? ::setenv("NO_COLOR", no_color, 1) : ::unsetenv("NO_COLOR");
  init_from_env("SOME_APP_LOG");
  ::setenv("SOME_APP_LOG", "trace", 1);
  init_from_env("SOME_APP_LOG"); // only the first call counts
  // Shows which filter is in force: had the second call's trace taken effect, this line would also
  // appear in the cases whose anchored patterns admit the info line alone.
  FERRY_LOG_DEBUG("ferrycat", "debug line");
  FERRY_LOG_INFO("ferrycat", "info line");
  std::_Exit(0); // no stdio flush: only the log reaches the pipe
}

TEST(InitFromEnvDeathTest, InstallsFilterAndColourFromTheEnvironment) {
  // This style starts the test binary anew for each child instead of continuing from a plain fork,
  // so threads and log state of the parent are not carried over.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string time = "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{6}Z";
  EXPECT_EXIT(run_installed(nullptr, "1"),
              ::testing::ExitedWithCode(0),
              ::testing::ContainsRegex("^" + time + "  INFO ferrycat: info line\n$"));
  // The text bogus acts like an unset variable: info passes and debug does not.
  EXPECT_EXIT(run_installed("bogus", "1"),
              ::testing::ExitedWithCode(0),
              ::testing::ContainsRegex("^" + time + "  INFO ferrycat: info line\n$"));
  // The value x turns colour off just as 1 does. With colour on, an escape sequence would stand
  // between DEBUG and the target, and the pattern would not match.
  EXPECT_EXIT(run_installed("ferrycat=debug", "x"),
              ::testing::ExitedWithCode(0),
              ::testing::ContainsRegex(" DEBUG ferrycat: debug line\n.* INFO ferrycat: info line"));
  // An empty NO_COLOR keeps the colour.
  EXPECT_EXIT(run_installed(nullptr, ""),
              ::testing::ExitedWithCode(0),
              ::testing::ContainsRegex("\x1b\\[32m INFO\x1b\\[0m"));
}

} // namespace
} // namespace platform::log
