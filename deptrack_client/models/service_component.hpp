/*
 * Models a service as a recursive record that owns its parent, children, project, provider and
 * vulnerabilities. Project and the other included records are complete before the struct, whereas
 * Vulnerability is just declared, because it nests services in turn, and is completed by the
 * closing include. The unique_ptr members make a service move-only, so pass it by reference or
 * move it.
 */
#pragma once

#include "deptrack_client/models/data_classification.hpp"
#include "deptrack_client/models/external_reference.hpp"
#include "deptrack_client/models/organizational_entity.hpp"
#include "deptrack_client/models/project.hpp"
#include "deptrack_client/models/reading.hpp"
#include "deptrack_client/models/uuid.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Records that nest this one in turn: declared here, defined at the end of the file.
namespace deptrack_client::models::vulnerability {
struct Vulnerability;
}
namespace deptrack_client::models {
using vulnerability::Vulnerability;
}

namespace deptrack_client::models::service_component {

// One service; it nests its parent, children, project and vulnerabilities.
struct ServiceComponent {
  std::optional<bool> authenticated;
  std::optional<std::string> bom_ref;
  // Whole services by value, each able to hold children of its own, so code that walks them has to
  // recurse or keep a stack.
  std::optional<std::vector<ServiceComponent>> children;
  // Not given is a third state beside true and false; do not read it as false without deciding so.
  std::optional<bool> crosses_trust_boundary;
  std::optional<std::vector<models::DataClassification>> data;
  std::optional<std::string> description;
  std::optional<std::vector<std::string>> endpoints;
  std::optional<std::vector<models::ExternalReference>> external_references;
  std::optional<std::string> group;
  std::optional<double> last_inherited_risk_score;
  std::string name;
  std::optional<std::string> notes;
  // Null for a service without a given parent. A parent chain costs one level per step, against
  // two for children, since no array lies between.
  std::unique_ptr<ServiceComponent> parent;
  // Bound with json::field, as name and uuid are, while the other two pointers, parent and
  // provider, are bound with json::optional. The nested project opens a level of its own: in a
  // service read at level 1 it is at level 2, and its children array is at level 3.
  std::unique_ptr<models::Project> project;
  std::unique_ptr<models::OrganizationalEntity> provider;
  Uuid uuid;
  std::optional<std::string> version;
  // The element type is incomplete here, so the include of vulnerability.hpp has to stay at the
  // end for code that uses this list.
  std::optional<std::vector<models::Vulnerability>> vulnerabilities;

  static constexpr auto json_record() {
    return json::record(
        "ServiceComponent",
        json::optional("authenticated", &ServiceComponent::authenticated),
        json::optional("bomRef", &ServiceComponent::bom_ref).named("bom_ref"),
        json::optional("children", &ServiceComponent::children),
        json::optional("crossesTrustBoundary", &ServiceComponent::crosses_trust_boundary)
            .named("crosses_trust_boundary"),
        json::optional("data", &ServiceComponent::data),
        json::optional("description", &ServiceComponent::description),
        json::optional("endpoints", &ServiceComponent::endpoints),
        json::optional("externalReferences", &ServiceComponent::external_references)
            .named("external_references"),
        json::optional("group", &ServiceComponent::group),
        json::optional("lastInheritedRiskScore", &ServiceComponent::last_inherited_risk_score)
            .named("last_inherited_risk_score"),
        json::field("name", &ServiceComponent::name),
        json::optional("notes", &ServiceComponent::notes),
        json::optional("parent", &ServiceComponent::parent),
        json::field("project", &ServiceComponent::project),
        json::optional("provider", &ServiceComponent::provider),
        json::field("uuid", &ServiceComponent::uuid),
        json::optional("version", &ServiceComponent::version),
        json::optional("vulnerabilities", &ServiceComponent::vulnerabilities));
  }
};

} // namespace deptrack_client::models::service_component

namespace deptrack_client::models {
using service_component::ServiceComponent;
} // namespace deptrack_client::models

#include "deptrack_client/models/vulnerability.hpp"
