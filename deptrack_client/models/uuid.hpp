#pragma once

#include "platform/uuid/uuid.hpp"

namespace deptrack_client::models {

// The identity of Dependency-Track objects.
using Uuid = platform::uuid::Uuid;
using UuidError = platform::uuid::UuidError;

} // namespace deptrack_client::models
