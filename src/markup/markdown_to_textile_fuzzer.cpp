#include "src/markup/markdown_to_textile.hpp"
#include "src/markup/markup.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Any text must convert without a crash; the parser accepts everything, so nothing may throw.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)ferrycat::markup::markdown_to_textile(text);
  (void)ferrycat::markup::convert_markdown(ferrycat::markup::MarkupFormat::Markdown, text);
  return 0;
}
