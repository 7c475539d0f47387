/*
 * Describes, as compile-time records, how the severity texts and the totals of both report formats
 * map between JSON and C++ fields. The JSON reader and the debug writer both work from these
 * lists. The order of the fields matters beyond style: a record may also arrive as a JSON array,
 * where position alone picks the field, and the debug form prints the fields in the same order.
 */
#pragma once

#include "platform/json/json.hpp"

#include <cstdint>

// The totals blocks of both npm audit report formats and the severity of an advisory. Their
// debug forms are part of the issue text.
namespace npm_reports::audit {

namespace json = platform::json;

// Debug form: the value name (`High`); JSON: the lower-case text ("high").
enum class Severity : std::uint8_t {
  None = 0,
  Info = 1,
  Low = 2,
  Moderate = 3,
  High = 4,
  Critical = 5
};
// Only the exact lower-case texts are accepted: "High" is an unknown variant. The error message
// lists the accepted texts in the order given here, so reordering the variants changes that
// message.
constexpr auto json_enum(Severity) {
  return json::enumeration("Severity",
                           json::variant(Severity::None, "None", "none"),
                           json::variant(Severity::Info, "Info", "info"),
                           json::variant(Severity::Low, "Low", "low"),
                           json::variant(Severity::Moderate, "Moderate", "moderate"),
                           json::variant(Severity::High, "High", "high"),
                           json::variant(Severity::Critical, "Critical", "critical"));
}

// Advisories found per severity (format 1).
struct VulnerabilityCountsV1 {
  // Counts take 0 to 4294967295; a negative, larger or fractional number is an error, not wrapped
  // or rounded.
  std::uint32_t info = 0;
  std::uint32_t low = 0;
  std::uint32_t moderate = 0;
  std::uint32_t high = 0;
  std::uint32_t critical = 0;
  static constexpr auto json_record() {
    using T = VulnerabilityCountsV1;
    return json::record("VulnerabilityCountsV1",
                        json::field("info", &T::info),
                        json::field("low", &T::low),
                        json::field("moderate", &T::moderate),
                        json::field("high", &T::high),
                        json::field("critical", &T::critical));
  }
};

// Vulnerable packages per severity and in total (format 2).
struct VulnerabilityCountsV2 {
  // Read as a member of its own, not summed from the counts below.
  std::uint32_t total = 0;
  std::uint32_t info = 0;
  std::uint32_t low = 0;
  std::uint32_t moderate = 0;
  std::uint32_t high = 0;
  std::uint32_t critical = 0;
  static constexpr auto json_record() {
    using T = VulnerabilityCountsV2;
    return json::record("VulnerabilityCountsV2",
                        json::field("total", &T::total),
                        json::field("info", &T::info),
                        json::field("low", &T::low),
                        json::field("moderate", &T::moderate),
                        json::field("high", &T::high),
                        json::field("critical", &T::critical));
  }
};

// Dependencies per kind and in total (format 2).
struct DependencyCounts {
  std::uint32_t total = 0;
  std::uint32_t prod = 0;
  std::uint32_t dev = 0;
  std::uint32_t optional = 0;
  std::uint32_t peer = 0;
  std::uint32_t peer_optional = 0;
  static constexpr auto json_record() {
    using T = DependencyCounts;
    // The array form needs all six counts in this order: `[0,0,0,0,0,0]`. `named` sets the debug
    // name, so "peerOptional" prints as `peer_optional`.
    return json::record("DependencyCounts",
                        json::field("total", &T::total),
                        json::field("prod", &T::prod),
                        json::field("dev", &T::dev),
                        json::field("optional", &T::optional),
                        json::field("peer", &T::peer),
                        json::field("peerOptional", &T::peer_optional).named("peer_optional"));
  }
};

// The "metadata" block of report format 1.
struct MetadataV1 {
  VulnerabilityCountsV1 vulnerabilities;
  // A plain number in format 1, where format 2 has an object of counts under the same key.
  std::uint32_t dependencies = 0;
  std::uint32_t dev_dependencies = 0;
  std::uint32_t optional_dependencies = 0;
  std::uint32_t total_dependencies = 0;
  static constexpr auto json_record() {
    using T = MetadataV1;
    // The members are required: one left out makes the whole report fail, even if its count would
    // be zero.
    return json::record(
        "MetadataV1",
        json::field("vulnerabilities", &T::vulnerabilities),
        json::field("dependencies", &T::dependencies),
        json::field("devDependencies", &T::dev_dependencies).named("dev_dependencies"),
        json::field("optionalDependencies", &T::optional_dependencies)
            .named("optional_dependencies"),
        json::field("totalDependencies", &T::total_dependencies).named("total_dependencies"));
  }
};

// The "metadata" block of report format 2.
struct MetadataV2 {
  VulnerabilityCountsV2 vulnerabilities;
  DependencyCounts dependencies;
  static constexpr auto json_record() {
    using T = MetadataV2;
    return json::record("MetadataV2",
                        json::field("vulnerabilities", &T::vulnerabilities),
                        json::field("dependencies", &T::dependencies));
  }
};

} // namespace npm_reports::audit
