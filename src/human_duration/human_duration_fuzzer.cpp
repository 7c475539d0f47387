#include "src/human_duration/human_duration.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    (void)ferrycat::human_duration::parse_human_duration(
        std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const ferrycat::human_duration::HumanDurationError&) {
    // Rejection is a normal outcome; anything else escaping is a finding.
  }
  return 0;
}
