#include "src/dotnet/outdated_markup.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Any report file is either refused with a JSON error or read and written in both formats.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const auto report = dotnet_reports::outdated::read_report(text);
    std::string out;
    ferrycat::dotnet::write_outdated_as_markup(
        out, ferrycat::markup::MarkupFormat::Textile, report);
    ferrycat::dotnet::write_outdated_as_markup(
        out, ferrycat::markup::MarkupFormat::Markdown, report);
  } catch (const platform::json::Error&) {
  }
  return 0;
}
