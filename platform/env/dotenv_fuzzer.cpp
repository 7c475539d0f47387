#include "platform/env/dotenv.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// Any bytes: no crash, and every entry is a valid name with a value setenv can hold.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const auto& entry : platform::env::parse_dotenv(text)) {
    if (entry.name.empty() || entry.name.find_first_of("=\0 \t\n", 0, 5) != std::string::npos ||
        entry.value.find('\0') != std::string::npos) {
      std::abort();
    }
  }
  return 0;
}
