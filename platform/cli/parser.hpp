#pragma once

#include "platform/cli/command.hpp"
#include "platform/cli/matches.hpp"

#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace platform::cli {

// What the process should do instead of running: print `out` on standard output and `err` on
// standard error, then end with `status` (0 for help and version, 2 for a usage error).
struct Exit {
  int status = 0;
  std::string out;
  std::string err;
};

// Either the parsed arguments or an exit request; the parser never ends the process itself.
using ParseResult = std::variant<ArgMatches, Exit>;

// Parses `args` (the process arguments without the program name) against `root`. A usage
// error gives an Exit with status 2 and "error: {message}", the usage line and a hint to
// `--help` on standard error.
ParseResult parse(const Command& root, std::span<const std::string> args);

} // namespace platform::cli
