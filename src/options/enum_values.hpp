#pragma once

#include "platform/cli/command.hpp"

#include <algorithm>
#include <span>
#include <string_view>
#include <vector>

namespace ferrycat::options {

// One value of an enumerated option: the enumerator, its value name (debug form), its
// command-line spelling and the help text of that spelling.
template <class E> struct EnumValue {
  E value;
  std::string_view name;
  std::string_view cli;
  std::string_view help;
};

// The accepted values of an option, in table order, each standing for its enumerator.
template <class E>
std::vector<platform::cli::PossibleValue> possible_values(std::span<const EnumValue<E>> table) {
  std::vector<platform::cli::PossibleValue> values;
  for (const auto& entry : table) {
    values.push_back({std::string(entry.cli), std::string(entry.help), entry.value});
  }
  return values;
}

template <class E> const EnumValue<E>& entry_of(std::span<const EnumValue<E>> table, E value) {
  return *std::find_if(table.begin(), table.end(), [value](const EnumValue<E>& entry) {
    return entry.value == value;
  });
}

} // namespace ferrycat::options
