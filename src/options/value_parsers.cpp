/*
 * Turns option texts into typed values held in std::any, throwing platform::cli::InvalidValue for
 * those it refuses.
 */
#include "src/options/value_parsers.hpp"

#include "platform/cli/matches.hpp"

#include <charconv>
#include <cstdint>
#include <filesystem>

namespace ferrycat::options {

std::any parse_u64(std::string_view text) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  // from_chars takes no sign, blank or prefix, and reports a value past 64 bits.
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The pointer check catches leftovers: "12x" parses 12 and stops at the x. Empty text fails
  // through `ec`.
  if (ec != std::errc() || ptr != end) {
    throw platform::cli::InvalidValue("expected a decimal integer from 0 to 18446744073709551615");
  }
  // Stored as exactly std::uint64_t, the type a later any_cast must name.
  return value;
}

std::any parse_path(std::string_view text) {
  return std::filesystem::path(text);
}

std::any parse_non_empty_path(std::string_view text) {
  if (text.empty()) {
    throw platform::cli::InvalidValue("the path must not be empty");
  }
  return std::filesystem::path(text);
}

} // namespace ferrycat::options
