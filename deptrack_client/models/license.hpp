#pragma once

#include "deptrack_client/models/reading.hpp"
#include "deptrack_client/models/uuid.hpp"

#include <optional>
#include <string>
#include <vector>

// Records that nest this one in turn: declared here, defined at the end of the file.
namespace deptrack_client::models::license_group {
struct LicenseGroup;
}
namespace deptrack_client::models {
using license_group::LicenseGroup;
}

namespace deptrack_client::models::license {

// A license known to the server.
struct License {
  // Has three states: true, false and empty when nothing was given. Testing the optional itself
  // asks only whether a value is there, not whether it is true.
  std::optional<bool> is_custom_license;
  std::optional<bool> is_deprecated_license_id;
  std::optional<bool> is_fsf_libre;
  std::optional<bool> is_osi_approved;
  std::optional<std::string> license_comments;
  // LicenseGroup can still be incomplete at this point. A vector member allows that, while a plain
  // or optional LicenseGroup member would not compile.
  std::optional<std::vector<models::LicenseGroup>> license_groups;
  std::string license_id;
  std::optional<std::string> license_text;
  std::string name;
  // An empty optional and an empty vector differ: the first is no list, the second a list without
  // entries.
  std::optional<std::vector<std::string>> see_also;
  std::optional<std::string> standard_license_header;
  std::optional<std::string> standard_license_template;
  Uuid uuid;

  static constexpr auto json_record() {
    return json::record(
        "License",
        json::optional("isCustomLicense", &License::is_custom_license).named("is_custom_license"),
        json::optional("isDeprecatedLicenseId", &License::is_deprecated_license_id)
            .named("is_deprecated_license_id"),
        json::optional("isFsfLibre", &License::is_fsf_libre).named("is_fsf_libre"),
        json::optional("isOsiApproved", &License::is_osi_approved).named("is_osi_approved"),
        json::optional("licenseComments", &License::license_comments).named("license_comments"),
        json::optional("licenseGroups", &License::license_groups).named("license_groups"),
        json::field("licenseId", &License::license_id).named("license_id"),
        json::optional("licenseText", &License::license_text).named("license_text"),
        json::field("name", &License::name),
        json::optional("seeAlso", &License::see_also).named("see_also"),
        json::optional("standardLicenseHeader", &License::standard_license_header)
            .named("standard_license_header"),
        json::optional("standardLicenseTemplate", &License::standard_license_template)
            .named("standard_license_template"),
        json::field("uuid", &License::uuid));
  }
};

} // namespace deptrack_client::models::license

namespace deptrack_client::models {
using license::License;
} // namespace deptrack_client::models

#include "deptrack_client/models/license_group.hpp"
