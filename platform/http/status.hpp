#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::http {

// The registered reason phrase of a status code ("Not Found" for 404); absent for a code
// without one.
std::optional<std::string_view> reason_phrase(int code);

// The code, a blank and its reason phrase: "404 Not Found", or "599 <unknown status code>" for
// a code without a registered phrase.
std::string status_text(int code);

} // namespace platform::http
