/*
 * Builds the error text for a string that matched no wire text, quoting it and then the accepted
 * texts in table order.
 */
#include "platform/json/enumeration.hpp"

#include <fmt/format.h>

namespace platform::json::detail {

std::string unknown_variant(std::string_view found, std::span<const std::string_view> wires,
                            VariantList wording) {
  std::string list;
  if (wording == VariantList::Natural && wires.size() == 1) {
    list = fmt::format("`{}`", wires[0]);
  } else if (wording == VariantList::Natural && wires.size() == 2) {
    list = fmt::format("`{}` or `{}`", wires[0], wires[1]);
  } else {
    // OneOf keeps this prefix even for a single text, giving "one of `a`"; with no wires, either
    // wording ends right after it.
    list = "one of ";
    for (std::size_t i = 0; i < wires.size(); ++i) {
      if (i > 0) {
        list += ", ";
      }
      list += fmt::format("`{}`", wires[i]);
    }
  }
  return fmt::format("unknown variant `{}`, expected {}", found, list);
}

} // namespace platform::json::detail
