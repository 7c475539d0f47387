#pragma once

#include "platform/http/content_type.hpp"

namespace artifacthub_client::apis {

using platform::http::ContentType;

} // namespace artifacthub_client::apis
