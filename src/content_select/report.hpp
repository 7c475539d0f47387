#pragma once

#include "platform/time/time.hpp"
#include "src/content_select/mailing.hpp"
#include "src/markup/markup_format.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// When a mailing is due to be reported, and the text of its issue.
namespace ferrycat::content_select {

// True when some sighting is strictly older than `max_age` at `now` (exact to the nanosecond,
// offsets taken into account); never for an empty list.
bool is_due(std::span<const Sighting> sightings, const platform::time::DateTime& now,
            const platform::time::Duration& max_age);

// The earliest seen-at time of a non-empty list; throws std::invalid_argument for an empty one.
const platform::time::DateTime& first_seen_at(std::span<const Sighting> sightings);

// `value` as wall-clock time at `offset`: "2025-03-07 14:05:09". Throws TimeError "local
// datetime out of valid range" when that leaves the supported years.
std::string local_time_text(const platform::time::DateTime& value,
                            platform::time::UtcOffset offset);

// What frames every issue text of one run.
struct IssueFrame {
  std::string_view prefix;
  std::string_view suffix;
  markup::MarkupFormat format = markup::MarkupFormat::Textile;
};

// The issue text of a due mailing: the prefix, when it was first seen, every stored sighting
// with its mailing, the maximum age, the mailing as listed now and the suffix; CR LF between
// the pieces, bare LF inside the code blocks. Times are shown at `local_offset`. Throws
// std::invalid_argument for no stored sighting, TimeError as `local_time_text`.
std::string issue_text(const IssueFrame& frame, std::uint64_t id, std::span<const Sighting> stored,
                       const Mailing& current, const platform::time::Duration& max_age,
                       platform::time::UtcOffset local_offset);

} // namespace ferrycat::content_select
