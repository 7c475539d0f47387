/*
 * Reads the signing key object, in which both keys are optional, so {} gives a key with two empty
 * members. A caller must check each member before using it, even when a key object is present.
 */
#pragma once

#include "artifacthub_client/models/reading.hpp"

#include <optional>
#include <string>

namespace artifacthub_client::models::helm_package_all_of_sign_key {

// The key a chart is signed with.
struct HelmPackageAllOfSignKey {
  std::optional<std::string> fingerprint;
  std::optional<std::string> url;

  static constexpr auto json_record() {
    return json::record("HelmPackageAllOfSignKey",
                        json::optional("fingerprint", &HelmPackageAllOfSignKey::fingerprint),
                        json::optional("url", &HelmPackageAllOfSignKey::url));
  }
};

} // namespace artifacthub_client::models::helm_package_all_of_sign_key

namespace artifacthub_client::models {
using helm_package_all_of_sign_key::HelmPackageAllOfSignKey;
} // namespace artifacthub_client::models
