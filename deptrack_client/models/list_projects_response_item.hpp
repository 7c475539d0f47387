/*
 * Maps one project of the list answer to a record, using two text tables for its enums and the
 * included headers for its nested records. json_record ties keys to members, and nothing here
 * checks one member against another. Absence takes two forms: an empty optional for plain values
 * and lists, and a null unique_ptr for single nested objects. The pointers also make the record
 * move-only. Only the record itself is lifted into the models namespace.
 */
#pragma once

#include "deptrack_client/models/external_reference.hpp"
#include "deptrack_client/models/organizational_contact.hpp"
#include "deptrack_client/models/organizational_entity.hpp"
#include "deptrack_client/models/parent.hpp"
#include "deptrack_client/models/project_metadata.hpp"
#include "deptrack_client/models/project_metrics.hpp"
#include "deptrack_client/models/reading.hpp"
#include "deptrack_client/models/tag.hpp"
#include "deptrack_client/models/uuid.hpp"
#include "platform/json/enumeration.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace deptrack_client::models::list_projects_response_item {

// What kind of thing a project is.
enum class Classifier : std::uint8_t {
  // Enumerators take the values 0 to 13, but JSON carries the texts in json_enum, not these
  // numbers.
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
// Selected by the parameter's type alone. Texts are upper case with an underscore between words,
// so "OPERATING_SYSTEM" gives Classifier::OperatingSystem. An enumerator added above needs its row
// here too.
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
// A separate overload from the one for Classifier. Both tables have a "NONE" text; the member's
// type decides which table is used, so the two meanings don't mix.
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

// One element of the project list answer.
struct ListProjectsResponseItem {
  std::optional<bool> active;
  std::optional<std::vector<models::OrganizationalContact>> authors;
  // Empty when no classifier was given, which is not the same as Classifier::None, read from the
  // text "NONE"; a caller that looks for unclassified projects has to handle both.
  std::optional<Classifier> classifier;
  // The same two cases apply here: empty, or an explicit CollectionLogic::None.
  std::optional<CollectionLogic> collection_logic;
  // Null when there is no tag, so test it before use. The record owns the tag and frees it;
  // copying the whole record doesn't compile, so pass it by reference or move it.
  std::unique_ptr<models::Tag> collection_tag;
  std::optional<std::string> cpe;
  std::optional<std::string> description;
  std::optional<std::string> direct_dependencies;
  // Elements sit in the vector by value, as a list already has its storage on the heap and needs
  // no pointer for each.
  std::optional<std::vector<models::ExternalReference>> external_references;
  std::optional<std::string> group;
  std::optional<bool> has_children;
  // 64 bits wide, like last_bom_import and last_vulnerability_analysis; a stamp such as
  // 1700000000000 would not fit into 32 bits. Test for an empty optional, not for 0, to find out
  // whether a value was given.
  std::optional<std::int64_t> inactive_since;
  std::optional<bool> is_latest;
  std::optional<std::int64_t> last_bom_import;
  std::optional<std::string> last_bom_import_format;
  std::optional<double> last_inherited_risk_score;
  std::optional<std::int64_t> last_vulnerability_analysis;
  // Shares its type with supplier, yet each is a separate object with its own pointer; either may
  // be null without the other.
  std::unique_ptr<models::OrganizationalEntity> manufacturer;
  std::unique_ptr<models::ProjectMetadata> metadata;
  std::unique_ptr<models::ProjectMetrics> metrics;
  // One of two members, with uuid, that are neither optional nor a pointer. It starts as an empty
  // string.
  std::string name;
  std::unique_ptr<models::Parent> parent;
  std::optional<std::string> publisher;
  std::optional<std::string> purl;
  std::unique_ptr<models::OrganizationalEntity> supplier;
  std::optional<std::string> swid_tag_id;
  std::optional<std::vector<models::Tag>> tags;
  Uuid uuid;
  std::optional<std::string> version;

  static constexpr auto json_record() {
    // json::optional serves std::optional and std::unique_ptr members alike, while json::field is
    // used for name and uuid, whose types have no separate state for absence. named() is added
    // where the member's spelling differs from the key, for example lastBomImport and
    // last_bom_import.
    return json::record(
        "ListProjectsResponseItem",
        json::optional("active", &ListProjectsResponseItem::active),
        json::optional("authors", &ListProjectsResponseItem::authors),
        json::optional("classifier", &ListProjectsResponseItem::classifier),
        json::optional("collectionLogic", &ListProjectsResponseItem::collection_logic)
            .named("collection_logic"),
        json::optional("collectionTag", &ListProjectsResponseItem::collection_tag)
            .named("collection_tag"),
        json::optional("cpe", &ListProjectsResponseItem::cpe),
        json::optional("description", &ListProjectsResponseItem::description),
        json::optional("directDependencies", &ListProjectsResponseItem::direct_dependencies)
            .named("direct_dependencies"),
        json::optional("externalReferences", &ListProjectsResponseItem::external_references)
            .named("external_references"),
        json::optional("group", &ListProjectsResponseItem::group),
        json::optional("hasChildren", &ListProjectsResponseItem::has_children)
            .named("has_children"),
        json::optional("inactiveSince", &ListProjectsResponseItem::inactive_since)
            .named("inactive_since"),
        json::optional("isLatest", &ListProjectsResponseItem::is_latest).named("is_latest"),
        json::optional("lastBomImport", &ListProjectsResponseItem::last_bom_import)
            .named("last_bom_import"),
        json::optional("lastBomImportFormat", &ListProjectsResponseItem::last_bom_import_format)
            .named("last_bom_import_format"),
        json::optional("lastInheritedRiskScore",
                       &ListProjectsResponseItem::last_inherited_risk_score)
            .named("last_inherited_risk_score"),
        json::optional("lastVulnerabilityAnalysis",
                       &ListProjectsResponseItem::last_vulnerability_analysis)
            .named("last_vulnerability_analysis"),
        json::optional("manufacturer", &ListProjectsResponseItem::manufacturer),
        json::optional("metadata", &ListProjectsResponseItem::metadata),
        json::optional("metrics", &ListProjectsResponseItem::metrics),
        json::field("name", &ListProjectsResponseItem::name),
        json::optional("parent", &ListProjectsResponseItem::parent),
        json::optional("publisher", &ListProjectsResponseItem::publisher),
        json::optional("purl", &ListProjectsResponseItem::purl),
        json::optional("supplier", &ListProjectsResponseItem::supplier),
        json::optional("swidTagId", &ListProjectsResponseItem::swid_tag_id).named("swid_tag_id"),
        json::optional("tags", &ListProjectsResponseItem::tags),
        json::field("uuid", &ListProjectsResponseItem::uuid),
        json::optional("version", &ListProjectsResponseItem::version));
  }
};

} // namespace deptrack_client::models::list_projects_response_item

namespace deptrack_client::models {
using list_projects_response_item::ListProjectsResponseItem;
} // namespace deptrack_client::models
