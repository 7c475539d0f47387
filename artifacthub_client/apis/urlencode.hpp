#pragma once

#include <string>
#include <string_view>

namespace artifacthub_client::apis {

// The application/x-www-form-urlencoded byte serialization of `text`, used for path segments:
// letters, digits and "*-._" stay, a blank becomes "+", every other byte "%XX" (upper case).
std::string urlencode(std::string_view text);

} // namespace artifacthub_client::apis
