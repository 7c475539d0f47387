#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace ferrycat::npm::detail {

// One table row as both markup formats take it: "| " before every cell, "|" after the last
// one, then CR LF.
inline void append_row(std::string& w, std::initializer_list<std::string_view> cells) {
  for (std::string_view cell : cells) {
    w += "| ";
    w += cell;
  }
  w += "|\r\n";
}

} // namespace ferrycat::npm::detail
