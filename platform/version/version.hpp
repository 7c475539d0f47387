#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Version texts of tools and release tags: two parsers with one ordering and one display form.
namespace platform::version {

struct Version {
  // The numeric components as given ("6", "14", "18"); never empty, each a run of digits.
  std::vector<std::string> components;
  // Dot-separated pre-release identifiers, empty for a release.
  std::vector<std::string> pre;
  // Build metadata; kept for the display form, ignored by the ordering.
  std::vector<std::string> build;
};

// Strict "MAJOR.MINOR.PATCH[-pre][+build]": three numbers without leading zeros that fit in 64
// bits, identifiers of ASCII letters, digits and hyphens, numeric pre-release identifiers
// without leading zeros. Nothing else parses (no "v" prefix, no blanks).
std::optional<Version> parse_semver(std::string_view text);

// A release tag: an optional leading "v" or "V", one or more dot-separated numeric components
// of any length, then optionally "-pre" and "+build" with identifiers of ASCII letters, digits
// and hyphens; leading zeros are allowed everywhere. Anything else ("nightly", "v", "1.",
// "release-1.0") does not parse.
std::optional<Version> parse_tag(std::string_view text);

// Precedence: components compared as numbers of any size (a missing one counts as 0, so
// "1.2" equals "1.2.0"), then a pre-release orders before its release, pre-release identifiers
// compare as numbers when both are numeric, numeric before alphanumeric, else by bytes, and a
// longer list of equal identifiers orders after; build metadata is ignored. Every pair that the
// parsers yield is ordered; `unordered` is reserved for rules that cannot order a pair.
std::partial_ordering compare(const Version& a, const Version& b);

// The components as given, joined by ".", then "-" and the pre-release, "+" and the build;
// without a leading "v" ("v1.10" displays "1.10").
std::string display(const Version& version);

} // namespace platform::version
