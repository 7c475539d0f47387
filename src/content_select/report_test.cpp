/*
 * Pins the due rule, the wall-clock conversion and the exact bytes of the issue text. Times come
 * from fixed strings rather than the system clock, so each result can be worked out by hand. The
 * issue texts are compared whole, so a change to a line break, a fence or the order of the pieces
 * fails here.
 */
#include "src/content_select/report.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace cs = ferrycat::content_select;
using platform::time::DateTime;
using platform::time::Duration;
using platform::time::parse_display;
using platform::time::UtcOffset;

// `rest` holds the fields beyond id, type and status; the pretty printer puts them after those
// three, as the expected blocks below show.
cs::Mailing mailing(std::uint64_t id, nlohmann::json rest = nlohmann::json::object()) {
  return cs::Mailing{id, cs::MailingType::Toc, cs::SentStatus::NotSent, std::move(rest)};
}

// `at` needs the form that parse_display reads, here with a fraction and an offset down to
// seconds. The id plays no part in the age tests.
cs::Sighting seen(std::string_view at, std::uint64_t id = 7) {
  return cs::Sighting{parse_display(at), mailing(id)};
}

TEST(IsDue, NeedsASightingStrictlyOlderThanTheMaximumAge) {
  // With one day of maximum age the limit falls on 2025-03-07 12:00:00 UTC.
  const DateTime now = parse_display("2025-03-08 12:00:00.0 +00:00:00");
  const Duration day{86400, 0};
  struct Case {
    std::string seen_at;
    bool due;
  };
  // The rows come in pairs around that limit: exactly one day old is not due, one nanosecond more
  // is. 06:29:59.999999999 at -05:30 is 11:59:59.999999999 UTC, so it falls just past the limit.
  const std::vector<Case> cases = {
      {"2025-03-07 12:00:00.0 +00:00:00", false},
      {"2025-03-07 11:59:59.999999999 +00:00:00", true},
      // The same instants written at other offsets.
      {"2025-03-07 14:00:00.0 +02:00:00", false},
      {"2025-03-07 13:59:59.999999999 +02:00:00", true},
      {"2025-03-07 06:29:59.999999999 -05:30:00", true},
      {"2025-03-08 11:00:00.0 +00:00:00", false},
      // Seen "after" now (a clock set back) is never due.
      {"2025-03-09 12:00:00.0 +00:00:00", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seen_at);
    const std::vector<cs::Sighting> sightings = {seen(c.seen_at)};
    EXPECT_EQ(cs::is_due(sightings, now, day), c.due);
  }
  // Even a maximum age of zero makes nothing due when there is no sighting.
  EXPECT_FALSE(cs::is_due({}, now, Duration{}));
  // Any old sighting counts, not only the first.
  const std::vector<cs::Sighting> mixed = {seen("2025-03-08 11:00:00.0 +00:00:00"),
                                           seen("2025-03-01 11:00:00.0 +00:00:00")};
  EXPECT_TRUE(cs::is_due(mixed, now, day));
  // Half a second of maximum age, compared to the nanosecond.
  const Duration half{0, 500'000'000};
  // 11:59:59.5 is exactly half a second before noon, so it still sits on the limit.
  EXPECT_FALSE(cs::is_due(std::vector{seen("2025-03-08 11:59:59.5 +00:00:00")}, now, half));
  EXPECT_TRUE(cs::is_due(std::vector{seen("2025-03-08 11:59:59.499999999 +00:00:00")}, now, half));
}

TEST(LocalTimeText, ShowsTheWallClockAtTheOffsetWithoutFraction) {
  const DateTime at = parse_display("2025-03-07 13:05:09.5 +00:00:00");
  // The half second is cut off, not rounded up: 13:05:09.5 plus one hour shows as 14:05:09.
  EXPECT_EQ(cs::local_time_text(at, UtcOffset::from_hms(false, 1, 0, 0)), "2025-03-07 14:05:09");
  // A leading true makes the offset negative. 13:05:09 less 13:30 crosses midnight, so the date
  // moves back as well.
  EXPECT_EQ(cs::local_time_text(at, UtcOffset::from_hms(true, 13, 30, 0)), "2025-03-06 23:35:09");
  // Years below 1000 keep four digits.
  EXPECT_EQ(cs::local_time_text(parse_display("0099-01-01 00:00:00.0 +00:00:00"), UtcOffset{}),
            "0099-01-01 00:00:00");
  // 23:00 on the last day of 9999 plus two hours would land in the year 10000.
  FERRY_EXPECT_THROW_MSG(cs::local_time_text(parse_display("9999-12-31 23:00:00.0 +00:00:00"),
                                             UtcOffset::from_hms(false, 2, 0, 0)),
                         platform::time::TimeError,
                         "local datetime out of valid range");
}

TEST(IssueText, ListsEverySightingBetweenTheFrames) {
  const std::vector<cs::Sighting> stored = {
      cs::Sighting{parse_display("2025-03-07 13:05:09.5 +00:00:00"), mailing(7, {{"name", "a"}})},
      cs::Sighting{parse_display("2025-03-08 13:05:09.0 +00:00:00"), mailing(7, {{"name", "b"}})},
  };
  const cs::Mailing current = mailing(7, {{"name", "c"}});
  const UtcOffset plus_one = UtcOffset::from_hms(false, 1, 0, 0);
  // Builds the expected code block from its fences and the one field that differs between the
  // mailings. The lines inside end in bare LF, unlike the CR LF around the block.
  const auto block = [](std::string_view open, std::string_view name, std::string_view close) {
    return std::string(open) +
           "{\n  \"id\": 7,\n  \"type\": \"TOC\",\n  \"status\": \"NOT_SENT\",\n  \"name\": \"" +
           std::string(name) + "\"\n}" + std::string(close);
  };

  // 129600 seconds are 36 hours, which the text shows as 1d12h.
  const std::string textile =
      cs::issue_text(cs::IssueFrame{"Prefix", "Suffix", ferrycat::markup::MarkupFormat::Textile},
                     7,
                     stored,
                     current,
                     Duration{129600, 0},
                     plus_one);
  EXPECT_EQ(textile,
            "Prefix\r\n\r\n\r\n"
            "Found mailing 7 first seen at 2025-03-07 14:05:09\r\n\r\n"
            "that was seen at local time 2025-03-07 14:05:09\r\n\r\n" +
                block("<pre>\n", "a", "\n</pre>") +
                "\r\n\r\n"
                "that was seen at local time 2025-03-08 14:05:09\r\n\r\n" +
                block("<pre>\n", "b", "\n</pre>") +
                "\r\n\r\n"
                "and is still around now after more than 1d12h\r\n\r\n" +
                block("<pre>\n", "c", "\n</pre>") + "\r\n\r\nSuffix\r\n\r\n\r\n");

  // Empty frames still leave their line breaks, so the text starts with three CR LF and ends with
  // five: two after the last block and three after the suffix.
  const std::string markdown =
      cs::issue_text(cs::IssueFrame{"", "", ferrycat::markup::MarkupFormat::Markdown},
                     7,
                     std::vector{stored[1]},
                     current,
                     Duration{1, 500'000'000},
                     UtcOffset{});
  EXPECT_EQ(markdown,
            "\r\n\r\n\r\n"
            "Found mailing 7 first seen at 2025-03-08 13:05:09\r\n\r\n"
            "that was seen at local time 2025-03-08 13:05:09\r\n\r\n" +
                block("\n```\n", "b", "\n```\n") +
                "\r\n\r\n"
                "and is still around now after more than 1s500ms\r\n\r\n" +
                block("\n```\n", "c", "\n```\n") + "\r\n\r\n\r\n\r\n\r\n");
}

TEST(IssueText, FirstSeenIsTheEarliestSightingEvenWhenStoredLater) {
  // The earlier sighting is second, so taking the first element would fail.
  const std::vector<cs::Sighting> stored = {seen("2025-03-08 10:00:00.0 +00:00:00"),
                                            seen("2025-03-01 10:00:00.0 +00:00:00")};
  EXPECT_EQ(cs::first_seen_at(stored), stored[1].seen_at);
  EXPECT_THROW(cs::first_seen_at({}), std::invalid_argument);
}

} // namespace
