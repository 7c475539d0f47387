#pragma once

#include "deptrack_client/models/component.hpp"
#include "deptrack_client/models/list_projects_response_item.hpp"
#include "deptrack_client/models/uuid.hpp"
#include "deptrack_client/models/vulnerability.hpp"
#include "platform/env/environment.hpp"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace deptrack_report {

// Whether a project wants an issue.
enum class ActionRequired : std::uint8_t {
  NoActionRequired = 0,
  ActionRequired = 1,
};

// A component of a project with its own vulnerability list, both in API order.
using ComponentWithVulnerabilities = std::pair<deptrack_client::models::Component,
                                               std::vector<deptrack_client::models::Vulnerability>>;

// What the collector gathered about one project.
struct DepTrackProjectData {
  deptrack_client::models::ListProjectsResponseItem project;
  std::vector<deptrack_client::models::Vulnerability> project_vulnerabilities;
  // Every component has metrics.
  std::vector<ComponentWithVulnerabilities> components;
  // Exactly as configured; every link starts with it.
  std::string deptrack_frontend_url;

  // "{frontend}/projects/{uuid}". Nothing in a link is encoded.
  std::string project_link() const;
  // "{frontend}/components/{uuid}".
  std::string component_link(const deptrack_client::models::Uuid& component_uuid) const;
  // "{frontend}/vulnerabilities/{source}/{vuln_id}".
  std::string vulnerability_link(std::string_view source, std::string_view vuln_id) const;
  // "{frontend}/projects?tag={tag}".
  std::string tag_link(std::string_view tag) const;
};

using ProjectEntry = std::pair<DepTrackProjectData, ActionRequired>;

// What the collector takes of the subcommand's options.
struct CollectorOptions {
  // The name filter of the project list.
  std::string deptrack_project_name;
  // An outdated component alone makes its project ActionRequired.
  bool issue_for_outdated_only = false;
};

// One pass over the server: the active root projects named `deptrack_project_name` (every
// version), then the current metrics of each listed without them, then per project its
// components, its vulnerabilities and every component's vulnerabilities, requested strictly
// one after another, with a decision per project. Reads
// `DeptrackConfig` from `environment` first. Throws `deptrack_report::Error` at the first fault;
// nothing partial is returned.
std::vector<ProjectEntry> deptrack(const CollectorOptions& options,
                                   const platform::env::Environment& environment);

// The same with a request time-out other than ten minutes (tests of a silent server).
std::vector<ProjectEntry> deptrack(const CollectorOptions& options,
                                   const platform::env::Environment& environment,
                                   std::chrono::milliseconds request_timeout);

} // namespace deptrack_report
