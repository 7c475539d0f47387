/*
 * Describes one version of a project in short form, with every member optional. Project keeps
 * these in its versions list, which is lighter than nesting a whole Project for each version.
 */
#pragma once

#include "deptrack_client/models/reading.hpp"
#include "deptrack_client/models/uuid.hpp"

#include <optional>
#include <string>

namespace deptrack_client::models::project_version {

// One entry of the version list of a project.
struct ProjectVersion {
  std::optional<bool> active;
  std::optional<bool> is_latest;
  // Optional here, while Project holds its uuid as a plain field, so check it before using it to
  // look up the project.
  std::optional<Uuid> uuid;
  std::optional<std::string> version;

  static constexpr auto json_record() {
    return json::record("ProjectVersion",
                        json::optional("active", &ProjectVersion::active),
                        json::optional("isLatest", &ProjectVersion::is_latest).named("is_latest"),
                        json::optional("uuid", &ProjectVersion::uuid),
                        json::optional("version", &ProjectVersion::version));
  }
};

} // namespace deptrack_client::models::project_version

namespace deptrack_client::models {
using project_version::ProjectVersion;
} // namespace deptrack_client::models
