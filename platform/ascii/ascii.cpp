/*
 * Lifts the header's one-character case folding to whole strings, byte by byte.
 */
#include "platform/ascii/ascii.hpp"

#include <algorithm>

namespace platform::ascii {

std::string to_lower(std::string_view text) {
  std::string out(text);
  for (auto& c : out) {
    c = to_lower(c);
  }
  return out;
}

bool equals_ignore_case(std::string_view a, std::string_view b) {
  // The size check comes first because std::equal reads as many bytes of `b` as `a` has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return to_lower(x) == to_lower(y);
         });
}

} // namespace platform::ascii
