#pragma once

#include "platform/http/content_type.hpp"

namespace deptrack_client::apis {

using platform::http::ContentType;

} // namespace deptrack_client::apis
