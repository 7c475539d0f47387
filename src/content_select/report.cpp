/*
 * Decides whether a mailing has been sighted for too long and builds the text that reports it. The
 * functions keep no state and read no clock: the caller passes the time, the maximum age and the
 * offset. The text takes its opening line from the earliest sighting, so an empty list fails
 * there, before any sighting is written.
 */
#include "src/content_select/report.hpp"

#include "src/markup/markup.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <compare>
#include <stdexcept>

namespace ferrycat::content_select {

namespace {

std::string mailing_block(markup::MarkupFormat format, const Mailing& mailing) {
  return markup::code_block(format, std::nullopt, write_mailing_pretty(mailing));
}

} // namespace

bool is_due(std::span<const Sighting> sightings, const platform::time::DateTime& now,
            const platform::time::Duration& max_age) {
  return std::any_of(sightings.begin(), sightings.end(), [&](const Sighting& s) {
    // A sighting later than `now` gives a negative difference, which stays below any non-negative
    // `max_age`.
    return now - s.seen_at > max_age;
  });
}

const platform::time::DateTime& first_seen_at(std::span<const Sighting> sightings) {
  if (sightings.empty()) {
    throw std::invalid_argument("a mailing without sightings has no first sighting");
  }
  const auto earliest = std::min_element(
      sightings.begin(), sightings.end(), [](const Sighting& a, const Sighting& b) {
        // Orders by instant, not by the written time: 14:00 at +02:00 is earlier than 13:00 at
        // +00:00.
        return std::is_lt(a.seen_at.compare_instant(b.seen_at));
      });
  // The reference points into the caller's sightings and must not outlive them.
  return earliest->seen_at;
}

std::string local_time_text(const platform::time::DateTime& value,
                            platform::time::UtcOffset offset) {
  return platform::time::format_wall_clock(value.to_offset(offset));
}

std::string issue_text(const IssueFrame& frame, std::uint64_t id, std::span<const Sighting> stored,
                       const Mailing& current, const platform::time::Duration& max_age,
                       platform::time::UtcOffset local_offset) {
  std::string text = fmt::format("{}\r\n\r\n\r\n", frame.prefix);
  text += fmt::format("Found mailing {} first seen at {}\r\n\r\n",
                      id,
                      local_time_text(first_seen_at(stored), local_offset));
  for (const Sighting& sighting : stored) {
    text += fmt::format("that was seen at local time {}\r\n\r\n{}\r\n\r\n",
                        local_time_text(sighting.seen_at, local_offset),
                        mailing_block(frame.format, sighting.mailing));
  }
  text += fmt::format("and is still around now after more than {}\r\n\r\n", max_age.compact_text());
  text += fmt::format("{}\r\n\r\n", mailing_block(frame.format, current));
  text += fmt::format("{}\r\n\r\n\r\n", frame.suffix);
  return text;
}

} // namespace ferrycat::content_select
