/*
 * Declares the component record and the table by which the JSON layer fills it and gives its debug
 * form. Components and vulnerabilities nest each other, so `Vulnerability` is only declared up
 * front and its header is included once `Component` is complete. Optional members are held in one
 * of three ways: in place, out of line through `json::Compact`, or as an owned nested record
 * through `std::unique_ptr`. `json_record` lists the members in the order of the struct, and the
 * two enums supply the wire words for `classifier` and `scope`.
 */
#pragma once

#include "deptrack_client/models/component_property.hpp"
#include "deptrack_client/models/dependency_metrics.hpp"
#include "deptrack_client/models/external_reference.hpp"
#include "deptrack_client/models/license.hpp"
#include "deptrack_client/models/organizational_contact.hpp"
#include "deptrack_client/models/organizational_entity.hpp"
#include "deptrack_client/models/project.hpp"
#include "deptrack_client/models/reading.hpp"
#include "deptrack_client/models/repository_meta_component.hpp"
#include "deptrack_client/models/uuid.hpp"
#include "platform/json/enumeration.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Records that nest this one in turn: declared here, defined at the end of the file.
namespace deptrack_client::models::vulnerability {
// The namespace matters: declared anywhere else, this would be a different type from the one the
// header at the end defines, and `vulnerabilities` would hold a type that is never completed.
struct Vulnerability;
}
namespace deptrack_client::models {
using vulnerability::Vulnerability;
}

namespace deptrack_client::models::component {

// What kind of thing a component is.
enum class Classifier : std::uint8_t {
  Application,
  Framework,
  Library,
  Container,
  OperatingSystem,
  Device,
  Firmware,
  File,
  Platform,
  DeviceDriver,
  MachineLearningModel,
  Data,
  CryptographicAsset,
  // Servers that share one classification with projects send it for an unclassified component.
  None,
};
// Wire words are spelled out, not derived from the enumerators: `MachineLearningModel` stands for
// "MACHINE_LEARNING_MODEL". An unclassified component can show up in two ways, as `None` from
// "NONE" or as an empty `classifier` when the key is absent, so callers test for both.
constexpr auto json_enum(Classifier) {
  return json::enumeration(
      "Classifier",
      json::variant(Classifier::Application, "Application", "APPLICATION"),
      json::variant(Classifier::Framework, "Framework", "FRAMEWORK"),
      json::variant(Classifier::Library, "Library", "LIBRARY"),
      json::variant(Classifier::Container, "Container", "CONTAINER"),
      json::variant(Classifier::OperatingSystem, "OperatingSystem", "OPERATING_SYSTEM"),
      json::variant(Classifier::Device, "Device", "DEVICE"),
      json::variant(Classifier::Firmware, "Firmware", "FIRMWARE"),
      json::variant(Classifier::File, "File", "FILE"),
      json::variant(Classifier::Platform, "Platform", "PLATFORM"),
      json::variant(Classifier::DeviceDriver, "DeviceDriver", "DEVICE_DRIVER"),
      json::variant(
          Classifier::MachineLearningModel, "MachineLearningModel", "MACHINE_LEARNING_MODEL"),
      json::variant(Classifier::Data, "Data", "DATA"),
      json::variant(Classifier::CryptographicAsset, "CryptographicAsset", "CRYPTOGRAPHIC_ASSET"),
      json::variant(Classifier::None, "None", "NONE"));
}

// Whether a component is needed at run time.
enum class Scope : std::uint8_t {
  Required,
  // A scope that the server states, not the absence of one; a missing key leaves the member
  // `scope` empty.
  Optional,
  Excluded,
};
constexpr auto json_enum(Scope) {
  return json::enumeration("Scope",
                           json::variant(Scope::Required, "Required", "REQUIRED"),
                           json::variant(Scope::Optional, "Optional", "OPTIONAL"),
                           json::variant(Scope::Excluded, "Excluded", "EXCLUDED"));
}

// One component of a project; it nests its parent, children and vulnerabilities. Lists hold
// thousands of them, so the members that answers rarely carry are held out of line
// (`json::Compact`, one pointer wide); the common ones stay in place.
struct Component {
  std::optional<std::string> author;
  // `json::Compact` pays off only while a member is mostly absent. With a 32-byte string, a
  // `std::optional` takes 40 bytes and the pointer 8, which saves 320,000 bytes per member over
  // 10,000 components. A present value costs the pointer plus its separate storage, so a member
  // that most answers carry belongs in place.
  json::Compact<std::vector<models::OrganizationalContact>> authors;
  json::Compact<std::string> blake2b_256;
  json::Compact<std::string> blake2b_384;
  json::Compact<std::string> blake2b_512;
  json::Compact<std::string> blake3;
  // The element type is still incomplete at this point; holding the vector behind a pointer lets
  // the record contain a list of itself. Children can have children, so code that walks them must
  // handle any depth.
  json::Compact<std::vector<Component>> children;
  // Absent for the legacy components that newer servers send without one.
  std::optional<Classifier> classifier;
  json::Compact<std::string> copyright;
  json::Compact<std::string> cpe;
  // Holds identifiers only; to reach the components they name, look them up by `uuid` elsewhere.
  json::Compact<std::vector<Uuid>> dependency_graph;
  std::optional<std::string> description;
  // Kept as the text that was sent, unlike `dependency_graph`, whose entries are read into `Uuid`
  // values.
  json::Compact<std::string> direct_dependencies;
  std::optional<bool> expand_dependency_graph;
  json::Compact<std::string> extension;
  json::Compact<std::vector<models::ExternalReference>> external_references;
  json::Compact<std::string> filename;
  std::optional<std::string> group;
  std::optional<bool> is_internal;
  std::optional<double> last_inherited_risk_score;
  std::optional<std::string> license;
  std::optional<std::string> license_expression;
  json::Compact<std::string> license_url;
  std::optional<std::string> md5;
  // Null when absent, as with the other nested records held this way. The unique pointers also
  // make a `Component` impossible to copy, so lists of them are moved or passed by reference.
  std::unique_ptr<models::DependencyMetrics> metrics;
  // `name` and `uuid` are the required keys and so the only members without an absent state; test
  // the others before use.
  std::string name;
  json::Compact<std::string> notes;
  std::optional<std::int64_t> occurrence_count;
  // An owned record, not a link into the list that holds this component: the same parent nested in
  // two children is two separate objects. The pointer is also needed because a struct cannot
  // contain itself by value.
  std::unique_ptr<Component> parent;
  std::unique_ptr<models::Project> project;
  json::Compact<std::vector<models::ComponentProperty>> properties;
  json::Compact<std::string> publisher;
  std::optional<std::string> purl;
  std::optional<std::string> purl_coordinates;
  std::unique_ptr<models::RepositoryMetaComponent> repository_meta;
  // The nested license record. `license` and `license_expression` come from keys of their own, and
  // nothing here reconciles the three.
  std::unique_ptr<models::License> resolved_license;
  std::optional<Scope> scope;
  std::optional<std::string> sha1;
  std::optional<std::string> sha256;
  // SHA-384, SHA-3 and Streebog digests are held out of line, while MD5, SHA-1, SHA-256 and
  // SHA-512 stay in place.
  json::Compact<std::string> sha384;
  json::Compact<std::string> sha3_256;
  json::Compact<std::string> sha3_384;
  json::Compact<std::string> sha3_512;
  std::optional<std::string> sha512;
  json::Compact<std::string> streebog_256;
  json::Compact<std::string> streebog_512;
  std::unique_ptr<models::OrganizationalEntity> supplier;
  json::Compact<std::string> swid_tag_id;
  Uuid uuid;
  std::optional<std::string> version;
  // `Vulnerability` is complete only after the include at the end of the file, so code in this
  // header above that include must not touch the elements.
  json::Compact<std::vector<models::Vulnerability>> vulnerabilities;

  // Takes only the addresses of members, so it compiles while `Vulnerability` is still incomplete.
  // Keys such as "sha3_256" already match their members and need no `named`; "licenseUrl" does not
  // match and gets `license_url`. A member added to the struct is not read until it has an entry
  // here, and that entry must be `optional` unless each answer is sure to carry the key.
  static constexpr auto json_record() {
    return json::record(
        "Component",
        json::optional("author", &Component::author),
        json::optional("authors", &Component::authors),
        json::optional("blake2b_256", &Component::blake2b_256),
        json::optional("blake2b_384", &Component::blake2b_384),
        json::optional("blake2b_512", &Component::blake2b_512),
        json::optional("blake3", &Component::blake3),
        json::optional("children", &Component::children),
        json::optional("classifier", &Component::classifier),
        json::optional("copyright", &Component::copyright),
        json::optional("cpe", &Component::cpe),
        json::optional("dependencyGraph", &Component::dependency_graph).named("dependency_graph"),
        json::optional("description", &Component::description),
        json::optional("directDependencies", &Component::direct_dependencies)
            .named("direct_dependencies"),
        json::optional("expandDependencyGraph", &Component::expand_dependency_graph)
            .named("expand_dependency_graph"),
        json::optional("extension", &Component::extension),
        json::optional("externalReferences", &Component::external_references)
            .named("external_references"),
        json::optional("filename", &Component::filename),
        json::optional("group", &Component::group),
        json::optional("isInternal", &Component::is_internal).named("is_internal"),
        json::optional("lastInheritedRiskScore", &Component::last_inherited_risk_score)
            .named("last_inherited_risk_score"),
        json::optional("license", &Component::license),
        json::optional("licenseExpression", &Component::license_expression)
            .named("license_expression"),
        json::optional("licenseUrl", &Component::license_url).named("license_url"),
        json::optional("md5", &Component::md5),
        json::optional("metrics", &Component::metrics),
        json::field("name", &Component::name),
        json::optional("notes", &Component::notes),
        json::optional("occurrenceCount", &Component::occurrence_count).named("occurrence_count"),
        json::optional("parent", &Component::parent),
        json::optional("project", &Component::project),
        json::optional("properties", &Component::properties),
        json::optional("publisher", &Component::publisher),
        json::optional("purl", &Component::purl),
        json::optional("purlCoordinates", &Component::purl_coordinates).named("purl_coordinates"),
        json::optional("repositoryMeta", &Component::repository_meta).named("repository_meta"),
        json::optional("resolvedLicense", &Component::resolved_license).named("resolved_license"),
        json::optional("scope", &Component::scope),
        json::optional("sha1", &Component::sha1),
        json::optional("sha256", &Component::sha256),
        json::optional("sha384", &Component::sha384),
        json::optional("sha3_256", &Component::sha3_256),
        json::optional("sha3_384", &Component::sha3_384),
        json::optional("sha3_512", &Component::sha3_512),
        json::optional("sha512", &Component::sha512),
        json::optional("streebog_256", &Component::streebog_256),
        json::optional("streebog_512", &Component::streebog_512),
        json::optional("supplier", &Component::supplier),
        json::optional("swidTagId", &Component::swid_tag_id).named("swid_tag_id"),
        json::field("uuid", &Component::uuid),
        json::optional("version", &Component::version),
        json::optional("vulnerabilities", &Component::vulnerabilities));
  }
};

} // namespace deptrack_client::models::component

namespace deptrack_client::models {
using component::Component;
} // namespace deptrack_client::models

#include "deptrack_client/models/vulnerability.hpp"
