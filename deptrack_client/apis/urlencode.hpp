#pragma once

#include <string>
#include <string_view>

namespace deptrack_client::apis {

// The application/x-www-form-urlencoded byte serialization of `text` (a blank as "+", bytes
// other than letters, digits and "*-._" as "%XX"), used for path values; a UUID text passes
// unchanged.
std::string urlencode(std::string_view text);

} // namespace deptrack_client::apis
