#include "platform/url/url.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Parses the input alone and as a reference against a fixed base; a parsed URL must read back
// to itself.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  static const auto base = platform::url::Url::parse("https://user:pw@example.com/a/b?q#f");
  try {
    auto url = platform::url::Url::parse(text);
    if (platform::url::Url::parse(url.href()).href() != url.href()) {
      __builtin_trap();
    }
  } catch (const platform::url::ParseError&) {
  }
  try {
    (void)base.join(text).display();
  } catch (const platform::url::ParseError&) {
  }
  return 0;
}
