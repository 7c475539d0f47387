#pragma once

#include <optional>
#include <string_view>

namespace platform::markdown::detail {

// The replacement text of the HTML5 named character reference `name` (without '&' and ';').
std::optional<std::string_view> lookup_entity(std::string_view name);

} // namespace platform::markdown::detail
