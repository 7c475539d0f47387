/*
 * Binds the JSON form of a team's API key to a struct in which no key is required, and marks the
 * one member whose text must stay out of the debug form.
 */
#pragma once

#include "deptrack_client/models/reading.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace deptrack_client::models::api_key {

// An API key of a team; `key` is a secret and shows as the mask.
struct ApiKey {
  std::optional<std::string> comment;
  std::optional<std::int64_t> created;
  std::optional<std::int64_t> expires_at;
  // Masking concerns only how the record is shown: the member is an ordinary string, so code that
  // prints it directly bypasses the mask. Keep `masked()` on its entry in `json_record`.
  std::optional<std::string> key;
  std::optional<std::int64_t> last_used;
  std::optional<bool> legacy;
  // Read from its own key and shown as it comes; it is not derived from `key` here.
  std::optional<std::string> masked_key;
  std::optional<std::string> public_id;

  static constexpr auto json_record() {
    return json::record("ApiKey",
                        json::optional("comment", &ApiKey::comment),
                        json::optional("created", &ApiKey::created),
                        json::optional("expiresAt", &ApiKey::expires_at).named("expires_at"),
                        json::optional("key", &ApiKey::key).masked(),
                        json::optional("lastUsed", &ApiKey::last_used).named("last_used"),
                        json::optional("legacy", &ApiKey::legacy),
                        json::optional("maskedKey", &ApiKey::masked_key).named("masked_key"),
                        json::optional("publicId", &ApiKey::public_id).named("public_id"));
  }
};

} // namespace deptrack_client::models::api_key

namespace deptrack_client::models {
using api_key::ApiKey;
} // namespace deptrack_client::models
