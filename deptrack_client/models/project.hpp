/*
 * Models a project as a tree that owns everything below it, along with two enumerations and their
 * JSON spellings. Lists are held by value in optional vectors, while single nested records sit
 * behind unique_ptr, which makes a Project movable but not copyable. The parent and children are
 * further whole Project values, so the record is recursive. json_record binds the members to their
 * keys, and the json_enum overloads supply the spellings for classifier and collection_logic. The
 * nesting is bounded by the depth limit in k_read_options.
 */
#pragma once

#include "deptrack_client/models/external_reference.hpp"
#include "deptrack_client/models/organizational_contact.hpp"
#include "deptrack_client/models/organizational_entity.hpp"
#include "deptrack_client/models/project_metadata.hpp"
#include "deptrack_client/models/project_metrics.hpp"
#include "deptrack_client/models/project_version.hpp"
#include "deptrack_client/models/reading.hpp"
#include "deptrack_client/models/tag.hpp"
#include "deptrack_client/models/team.hpp"
#include "deptrack_client/models/uuid.hpp"
#include "platform/json/enumeration.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace deptrack_client::models::project {

// What kind of thing a project is.
enum class Classifier : std::uint8_t {
  // Values count up from 0 here to 13 for None and fit the one-byte underlying type. The JSON side
  // uses text, so the numbers are not part of the exchanged data.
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
  // A parent project without a classification of its own.
  None,
};
// The parameter has no name because its value is ignored: its type picks the overload, and
// argument-dependent lookup can find the function since it shares the enum's namespace. An
// enumerator added above needs a variant here too, as nothing in this code ties the two lists
// together.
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

// How a collection project gathers the metrics of its children.
enum class CollectionLogic : std::uint8_t {
  AggregateDirectChildren,
  AggregateDirectChildrenWithTag,
  AggregateLatestVersionChildren,
  // An ordinary project that collects nothing.
  None,
};
// Overloads the Classifier function by parameter type. Both enums have a None spelled NONE, which
// stays unambiguous because each is scoped and has its own table.
constexpr auto json_enum(CollectionLogic) {
  return json::enumeration("CollectionLogic",
                           json::variant(CollectionLogic::AggregateDirectChildren,
                                         "AggregateDirectChildren",
                                         "AGGREGATE_DIRECT_CHILDREN"),
                           json::variant(CollectionLogic::AggregateDirectChildrenWithTag,
                                         "AggregateDirectChildrenWithTag",
                                         "AGGREGATE_DIRECT_CHILDREN_WITH_TAG"),
                           json::variant(CollectionLogic::AggregateLatestVersionChildren,
                                         "AggregateLatestVersionChildren",
                                         "AGGREGATE_LATEST_VERSION_CHILDREN"),
                           json::variant(CollectionLogic::None, "None", "NONE"));
}

// A whole project as other records nest it; it holds its parent and children.
struct Project {
  std::optional<std::vector<models::Team>> access_teams;
  // Three states are possible: true, false and not given. Testing the optional itself only tells
  // whether a value is present, so read the contained bool as well.
  std::optional<bool> active;
  std::optional<std::string> author;
  // Separate from the single text in author above; neither is derived from the other.
  std::optional<std::vector<models::OrganizationalContact>> authors;
  std::optional<std::string> bom_ref;
  // A vector of the enclosing, still incomplete type is allowed as a member. Each generation opens
  // two levels, an array and an object: with the root project at level 1, its children are at
  // level 3 and generation n is at 2n+1. The limit of 127 thus allows 63 generations below a root
  // read by from_text, and 62 below one in a list, where the outer array takes the first level.
  std::optional<std::vector<Project>> children;
  // No value means that no classifier was given, while Classifier::None means that the answer said
  // NONE. Code that treats both as unclassified has to test for both.
  std::optional<Classifier> classifier;
  std::optional<CollectionLogic> collection_logic;
  // Null when there is no tag, so check before dereferencing.
  std::unique_ptr<models::Tag> collection_tag;
  std::optional<std::string> cpe;
  std::optional<std::string> description;
  // Kept as one string, not as a parsed list; a caller that wants single entries has to take the
  // text apart.
  std::optional<std::string> direct_dependencies;
  std::optional<std::vector<models::ExternalReference>> external_references;
  std::optional<std::string> group;
  // A 64-bit integer to which this record attaches no unit, as with last_bom_import and
  // last_vulnerability_analysis.
  std::optional<std::int64_t> inactive_since;
  std::optional<bool> is_latest;
  std::optional<std::int64_t> last_bom_import;
  std::optional<std::string> last_bom_import_format;
  std::optional<double> last_inherited_risk_score;
  std::optional<std::int64_t> last_vulnerability_analysis;
  std::unique_ptr<models::OrganizationalEntity> manufacturer;
  // Has its own authors and supplier, which are kept apart from the members of the same names here
  // and are not merged with them.
  std::unique_ptr<models::ProjectMetadata> metadata;
  // Behind a pointer, so a project without metrics pays for one pointer and not for the whole
  // block of counters.
  std::unique_ptr<models::ProjectMetrics> metrics;
  std::string name;
  // Has to be a pointer, since a struct cannot contain itself by value. It owns its target: this
  // is a separate copy of the parent's data, not a link back to the Project whose children list
  // holds this one.
  std::unique_ptr<Project> parent;
  std::optional<std::string> publisher;
  std::optional<std::string> purl;
  std::unique_ptr<models::OrganizationalEntity> supplier;
  std::optional<std::string> swid_tag_id;
  std::optional<std::vector<models::Tag>> tags;
  Uuid uuid;
  std::optional<std::string> version;
  std::optional<std::vector<models::ProjectVersion>> versions;

  // Works on member pointers and needs no Project object. Naming the members of the unfinished
  // class is fine here because a member function body is compiled as if the class were complete.
  static constexpr auto json_record() {
    // Where the camelCase key differs from the member name, named() passes the snake_case one;
    // keys such as cpe match already and go without. A new member needs an entry here to be tied
    // to a key.
    return json::record(
        "Project",
        json::optional("accessTeams", &Project::access_teams).named("access_teams"),
        json::optional("active", &Project::active),
        json::optional("author", &Project::author),
        json::optional("authors", &Project::authors),
        json::optional("bomRef", &Project::bom_ref).named("bom_ref"),
        json::optional("children", &Project::children),
        json::optional("classifier", &Project::classifier),
        json::optional("collectionLogic", &Project::collection_logic).named("collection_logic"),
        json::optional("collectionTag", &Project::collection_tag).named("collection_tag"),
        json::optional("cpe", &Project::cpe),
        json::optional("description", &Project::description),
        json::optional("directDependencies", &Project::direct_dependencies)
            .named("direct_dependencies"),
        json::optional("externalReferences", &Project::external_references)
            .named("external_references"),
        json::optional("group", &Project::group),
        json::optional("inactiveSince", &Project::inactive_since).named("inactive_since"),
        json::optional("isLatest", &Project::is_latest).named("is_latest"),
        json::optional("lastBomImport", &Project::last_bom_import).named("last_bom_import"),
        json::optional("lastBomImportFormat", &Project::last_bom_import_format)
            .named("last_bom_import_format"),
        json::optional("lastInheritedRiskScore", &Project::last_inherited_risk_score)
            .named("last_inherited_risk_score"),
        json::optional("lastVulnerabilityAnalysis", &Project::last_vulnerability_analysis)
            .named("last_vulnerability_analysis"),
        json::optional("manufacturer", &Project::manufacturer),
        json::optional("metadata", &Project::metadata),
        json::optional("metrics", &Project::metrics),
        json::field("name", &Project::name),
        json::optional("parent", &Project::parent),
        json::optional("publisher", &Project::publisher),
        json::optional("purl", &Project::purl),
        json::optional("supplier", &Project::supplier),
        json::optional("swidTagId", &Project::swid_tag_id).named("swid_tag_id"),
        json::optional("tags", &Project::tags),
        json::field("uuid", &Project::uuid),
        json::optional("version", &Project::version),
        json::optional("versions", &Project::versions));
  }
};

} // namespace deptrack_client::models::project

namespace deptrack_client::models {
using project::Project;
} // namespace deptrack_client::models
