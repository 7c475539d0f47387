#pragma once

#include "platform/cli/command.hpp"
#include "platform/cli/matches.hpp"
#include "platform/debug/debug.hpp"
#include "src/options/enum_values.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ferrycat::options {

// The CVE severity scale, ordered from Unknown (lowest) to Critical.
enum class Severity : std::uint8_t { Unknown = 0, Low = 1, Medium = 2, High = 3, Critical = 4 };

inline constexpr std::array<EnumValue<Severity>, 5> k_severities = {{
    {Severity::Unknown, "Unknown", "unknown", "severity unknown (no CVSS score)"},
    {Severity::Low, "Low", "low", "low severity"},
    {Severity::Medium, "Medium", "medium", "medium severity"},
    {Severity::High, "High", "high", "high severity"},
    {Severity::Critical, "Critical", "critical", "critical severity"},
}};

// The display text: "UNKNOWN", "LOW", "MEDIUM", "HIGH", "CRITICAL".
std::string_view as_str(Severity severity);
// The one-letter abbreviation: "U", "L", "M", "H", "C".
std::string_view abbreviation(Severity severity);
// The registry's severity text on the scale: ASCII letters upper-cased, then LOW, MEDIUM, HIGH
// and CRITICAL as whole texts; anything else (absent and empty included) is Unknown.
Severity severity_from_zot(std::optional<std::string_view> severity);

// The options of "zot".
struct ZotOptions {
  std::string repository;
  std::optional<std::string> tag_regex;
  Severity min_severity = Severity::Unknown;

  // Adds the group "ZotOptions" and a placeholder about text.
  static platform::cli::Command augment_args(platform::cli::Command command);
  static ZotOptions from_arg_matches_mut(platform::cli::ArgMatches& matches);
  void write_debug(platform::debug::Writer& w) const;
};

} // namespace ferrycat::options

template <> struct platform::debug::Debug<ferrycat::options::Severity> {
  static void write(Writer& w, ferrycat::options::Severity v) {
    w.raw(
        ferrycat::options::entry_of<ferrycat::options::Severity>(ferrycat::options::k_severities, v)
            .name);
  }
};
