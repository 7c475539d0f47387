/*
 * Groups the authors, supplier and tools of a project's metadata, each of them optional. The two
 * unique_ptr members make the record move-only, and Project in turn owns it through a unique_ptr.
 */
#pragma once

#include "deptrack_client/models/organizational_contact.hpp"
#include "deptrack_client/models/organizational_entity.hpp"
#include "deptrack_client/models/reading.hpp"
#include "deptrack_client/models/tools.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace deptrack_client::models::project_metadata {

// The metadata of a project.
struct ProjectMetadata {
  std::optional<std::vector<models::OrganizationalContact>> authors;
  // Null when no supplier is given; the struct frees it on destruction, so do not keep a raw
  // pointer past that.
  std::unique_ptr<models::OrganizationalEntity> supplier;
  std::unique_ptr<models::Tools> tools;

  static constexpr auto json_record() {
    return json::record("ProjectMetadata",
                        json::optional("authors", &ProjectMetadata::authors),
                        json::optional("supplier", &ProjectMetadata::supplier),
                        json::optional("tools", &ProjectMetadata::tools));
  }
};

} // namespace deptrack_client::models::project_metadata

namespace deptrack_client::models {
using project_metadata::ProjectMetadata;
} // namespace deptrack_client::models
