#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The semantic versions that npm prints for itself ("6.14.18", "10.2.0-pre.1"), enough to
// choose the audit report format.
namespace npm_reports::version {

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  // Dot-separated pre-release identifiers, empty for a release.
  std::vector<std::string> pre;
  // Build metadata; kept for the display form, ignored by the ordering.
  std::vector<std::string> build;

  // "1.2.3-pre.1+build".
  std::string display() const;
};

// Strict "MAJOR.MINOR.PATCH[-pre][+build]": numbers without leading zeros, identifiers of
// ASCII letters, digits and hyphens. Nothing else parses (no "v" prefix, no blanks).
std::optional<Version> parse(std::string_view text);

// Semantic-version precedence: numbers, then a pre-release orders before its release and
// pre-release identifiers compare numerically or by bytes; build metadata is ignored.
std::strong_ordering compare(const Version& a, const Version& b);

} // namespace npm_reports::version
