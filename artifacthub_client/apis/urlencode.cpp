#include "artifacthub_client/apis/urlencode.hpp"

#include "platform/url/url.hpp"

namespace artifacthub_client::apis {

std::string urlencode(std::string_view text) {
  return platform::url::form_urlencode(text);
}

} // namespace artifacthub_client::apis
