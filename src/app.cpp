#include "src/app.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <string_view>

namespace ferrycat {

int run(std::span<const char* const> args) {
  // Placeholder until the command line lands: only the version is answered.
  if (args.size() == 2 &&
      (std::string_view(args[1]) == "--version" || std::string_view(args[1]) == "-V")) {
    fmt::print("ferrycat {}\n", k_version);
    return 0;
  }
  fmt::print(stderr, "error: the command line is not built yet; only --version works\n");
  return 2;
}

} // namespace ferrycat
