#include "github_client/link.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Parses the input as one Link header value; every link it yields must be askable for its
// relations.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto links = github_client::parse_link_header(text)) {
    for (const auto& link : *links) {
      (void)link.has_relation("next");
    }
  }
  return 0;
}
