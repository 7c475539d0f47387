/*
 * Ties one attribution object to a struct with two required times and an optional source.
 * `json_record` lists the members, and `json_enum(Source)` supplies the wire words for the last of
 * them. `Source` is not lifted into `models`, so outside this namespace it must be qualified.
 */
#pragma once

#include "deptrack_client/models/reading.hpp"
#include "platform/json/enumeration.hpp"

#include <cstdint>
#include <optional>

namespace deptrack_client::models::affected_version_attribution {

// A vulnerability database.
enum class Source : std::uint8_t {
  Nvd,
  Github,
  Vulndb,
  Ossindex,
  Internal,
  Osv,
  Snyk,
  Cx,
  Jvn,
  // A value with its own wire word, "UNKNOWN"; it differs from a missing "source" key, which
  // leaves the member `source` empty. Code that looks for unattributed versions has to test both.
  Unknown,
};
constexpr auto json_enum(Source) {
  return json::enumeration("Source",
                           json::variant(Source::Nvd, "Nvd", "NVD"),
                           json::variant(Source::Github, "Github", "GITHUB"),
                           json::variant(Source::Vulndb, "Vulndb", "VULNDB"),
                           json::variant(Source::Ossindex, "Ossindex", "OSSINDEX"),
                           json::variant(Source::Internal, "Internal", "INTERNAL"),
                           json::variant(Source::Osv, "Osv", "OSV"),
                           json::variant(Source::Snyk, "Snyk", "SNYK"),
                           json::variant(Source::Cx, "Cx", "CX"),
                           json::variant(Source::Jvn, "Jvn", "JVN"),
                           json::variant(Source::Unknown, "Unknown", "UNKNOWN"));
}

// Which source reported an affected version, and when.
struct AffectedVersionAttribution {
  // Both times are required keys, so the zeros belong to a default-constructed record and do not
  // mark a time that the answer left out.
  std::int64_t first_seen = 0;
  std::int64_t last_seen = 0;
  std::optional<Source> source;

  static constexpr auto json_record() {
    return json::record(
        "AffectedVersionAttribution",
        json::field("firstSeen", &AffectedVersionAttribution::first_seen).named("first_seen"),
        json::field("lastSeen", &AffectedVersionAttribution::last_seen).named("last_seen"),
        json::optional("source", &AffectedVersionAttribution::source));
  }
};

} // namespace deptrack_client::models::affected_version_attribution

namespace deptrack_client::models {
using affected_version_attribution::AffectedVersionAttribution;
} // namespace deptrack_client::models
