/*
 * Describes to the JSON layer how an affected component is read: `json_record` ties each key to a
 * member, and the two `json_enum` overloads tie enumerators to their wire words. Only the struct
 * is lifted into `models`; the enums stay in `affected_component`, so another record can have a
 * `VersionType` of its own.
 */
#pragma once

#include "deptrack_client/models/affected_version_attribution.hpp"
#include "deptrack_client/models/reading.hpp"
#include "deptrack_client/models/uuid.hpp"
#include "platform/json/enumeration.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace deptrack_client::models::affected_component {

// Which kind of identity names the component.
enum class IdentityType : std::uint8_t {
  Cpe,
  Purl,
};
// The unnamed argument only selects the overload, and argument-dependent lookup finds the function
// because it shares the enum's namespace. A new enumerator needs its own line here to get a wire
// word.
constexpr auto json_enum(IdentityType) {
  return json::enumeration("IdentityType",
                           json::variant(IdentityType::Cpe, "Cpe", "CPE"),
                           json::variant(IdentityType::Purl, "Purl", "PURL"));
}

// Whether a single version or a range is affected.
enum class VersionType : std::uint8_t {
  Exact,
  Range,
};
constexpr auto json_enum(VersionType) {
  return json::enumeration("VersionType",
                           json::variant(VersionType::Exact, "Exact", "EXACT"),
                           json::variant(VersionType::Range, "Range", "RANGE"));
}

// A component that a vulnerability affects, by identity and version or range.
struct AffectedComponent {
  // The optional keeps an absent list apart from a present but empty one, so test it before
  // iterating.
  std::optional<std::vector<models::AffectedVersionAttribution>> affected_version_attributions;
  // The text alone does not tell its format; read it together with `identity_type`.
  std::optional<std::string> identity;
  std::optional<IdentityType> identity_type;
  std::optional<Uuid> uuid;
  std::optional<std::string> version;
  // The four bounds are separate keys, and nothing in this record ties them to `version_type` or
  // to each other. A start including 1.0 with an end excluding 2.0 covers 1.0 but not 2.0.
  std::optional<std::string> version_end_excluding;
  std::optional<std::string> version_end_including;
  std::optional<std::string> version_start_excluding;
  std::optional<std::string> version_start_including;
  std::optional<VersionType> version_type;

  // No key is required. `named` gives the member's own spelling where the JSON key differs from
  // it, so `uuid` and `version` go without.
  static constexpr auto json_record() {
    return json::record(
        "AffectedComponent",
        json::optional("affectedVersionAttributions",
                       &AffectedComponent::affected_version_attributions)
            .named("affected_version_attributions"),
        json::optional("identity", &AffectedComponent::identity),
        json::optional("identityType", &AffectedComponent::identity_type).named("identity_type"),
        json::optional("uuid", &AffectedComponent::uuid),
        json::optional("version", &AffectedComponent::version),
        json::optional("versionEndExcluding", &AffectedComponent::version_end_excluding)
            .named("version_end_excluding"),
        json::optional("versionEndIncluding", &AffectedComponent::version_end_including)
            .named("version_end_including"),
        json::optional("versionStartExcluding", &AffectedComponent::version_start_excluding)
            .named("version_start_excluding"),
        json::optional("versionStartIncluding", &AffectedComponent::version_start_including)
            .named("version_start_including"),
        json::optional("versionType", &AffectedComponent::version_type).named("version_type"));
  }
};

} // namespace deptrack_client::models::affected_component

namespace deptrack_client::models {
using affected_component::AffectedComponent;
} // namespace deptrack_client::models
