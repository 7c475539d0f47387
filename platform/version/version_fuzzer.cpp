#include "platform/version/version.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Both parsers on the input; a parsed version must read back from its display form as an equal
// version, and a strict version must also read as a tag.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace version = platform::version;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto tag = version::parse_tag(text);
  if (tag) {
    const auto again = version::parse_tag(version::display(*tag));
    if (!again || !std::is_eq(version::compare(*tag, *again))) {
      __builtin_trap();
    }
  }
  if (const auto semver = version::parse_semver(text)) {
    if (!tag || !std::is_eq(version::compare(*semver, *tag))) {
      __builtin_trap();
    }
  }
  return 0;
}
