#pragma once

#include <string>
#include <string_view>

// Text helpers of the parser, shared by parsing and help output.
namespace platform::cli::text {

// `bytes` made safe for a one-line message: control characters as \n, \r, \t or \u{hex},
// bytes that are not UTF-8 as \xHH; everything else unchanged.
std::string escape(std::string_view bytes);

} // namespace platform::cli::text
