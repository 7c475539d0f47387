#include "src/command_line.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The input is the argument list, words separated by NUL bytes as in /proc/self/cmdline.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back() += static_cast<char>(data[i]);
    }
  }
  (void)ferrycat::parse_command_line(args);
  return 0;
}
