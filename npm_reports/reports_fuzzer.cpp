#include "npm_reports/audit.hpp"
#include "npm_reports/error.hpp"
#include "npm_reports/outdated.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Every npm report reader on arbitrary text: a report or an `npm_reports::Error`, nothing else.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (int format : {1, 2}) {
    try {
      (void)npm_reports::audit::read_report(format, text);
    } catch (const npm_reports::Error&) {
    }
  }
  try {
    (void)npm_reports::outdated::read_report(text);
  } catch (const npm_reports::Error&) {
  }
  return 0;
}
