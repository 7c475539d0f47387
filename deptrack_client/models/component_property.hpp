/*
 * Describes a component property for the JSON reader: json_enum maps the type texts to enumerators
 * and json_record maps the keys to members. Only ComponentProperty is lifted into the models
 * namespace; PropertyType stays in its own.
 */
#pragma once

#include "deptrack_client/models/reading.hpp"
#include "deptrack_client/models/uuid.hpp"
#include "platform/json/enumeration.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace deptrack_client::models::component_property {

// The declared type of a property value.
enum class PropertyType : std::uint8_t {
  Boolean,
  Integer,
  Number,
  String,
  Timestamp,
  Url,
  Uuid,
};
// The parameter has no name because only its type counts: it selects this overload for
// PropertyType. Each row gives the enumerator, its name and the JSON text, so "BOOLEAN" stands for
// PropertyType::Boolean.
constexpr auto json_enum(PropertyType) {
  return json::enumeration("PropertyType",
                           json::variant(PropertyType::Boolean, "Boolean", "BOOLEAN"),
                           json::variant(PropertyType::Integer, "Integer", "INTEGER"),
                           json::variant(PropertyType::Number, "Number", "NUMBER"),
                           json::variant(PropertyType::String, "String", "STRING"),
                           json::variant(PropertyType::Timestamp, "Timestamp", "TIMESTAMP"),
                           json::variant(PropertyType::Url, "Url", "URL"),
                           json::variant(PropertyType::Uuid, "Uuid", "UUID"));
}

// A named, typed property of a component; the value stays text whatever its type.
struct ComponentProperty {
  std::optional<std::string> description;
  std::optional<std::string> group_name;
  std::string property_name;
  // The braces give a fresh record the first enumerator, Boolean, rather than an indeterminate
  // value, so reordering the enum can change this default.
  PropertyType property_type{};
  std::optional<std::string> property_value;
  Uuid uuid;

  // named() supplies the member's own spelling where it differs from the key, as with groupName
  // and group_name.
  static constexpr auto json_record() {
    return json::record(
        "ComponentProperty",
        json::optional("description", &ComponentProperty::description),
        json::optional("groupName", &ComponentProperty::group_name).named("group_name"),
        json::field("propertyName", &ComponentProperty::property_name).named("property_name"),
        json::field("propertyType", &ComponentProperty::property_type).named("property_type"),
        json::optional("propertyValue", &ComponentProperty::property_value).named("property_value"),
        json::field("uuid", &ComponentProperty::uuid));
  }
};

} // namespace deptrack_client::models::component_property

namespace deptrack_client::models {
using component_property::ComponentProperty;
} // namespace deptrack_client::models
