#include "platform/markdown/ast.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// The entry point's name is libFuzzer's.
extern "C" int LLVMFuzzerTestOneInput( // NOLINT(readability-identifier-naming)
    const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto root = platform::markdown::parse(text);
  std::size_t nodes = 0;
  platform::markdown::walk(root, [&](const platform::markdown::Node&, std::size_t depth) {
    if (depth > platform::markdown::k_max_depth) {
      std::abort();
    }
    ++nodes;
  });
  // The debug form walks the tree recursively; the depth bound keeps that safe.
  if (nodes < 10000) {
    (void)platform::debug::to_pretty_string(root);
  }
  return 0;
}
