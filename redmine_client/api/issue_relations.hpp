/*
 * Describes a directed link between two issues and its JSON form. The enum's table supplies the
 * text for `relation_type`, and the record's table binds that member together with the ids and the
 * optional delay, so a relation in JSON depends on both tables.
 */
#pragma once

#include "platform/json/json.hpp"

#include <cstdint>
#include <optional>

namespace redmine_client::api::issue_relations {

// The kind of a relation between two issues.
enum class IssueRelationType : std::uint8_t {
  Relates,
  Duplicates,
  Duplicated,
  Blocks,
  Blocked,
  Precedes,
  Follows,
  // The JSON text is "copied_to", which lower-casing the enumerator would not give; the table has
  // to spell it out.
  CopiedTo,
  CopiedFrom,
};

constexpr auto json_enum(IssueRelationType) {
  namespace json = platform::json;
  using T = IssueRelationType;
  return json::enumeration("IssueRelationType",
                           json::variant(T::Relates, "Relates", "relates"),
                           json::variant(T::Duplicates, "Duplicates", "duplicates"),
                           json::variant(T::Duplicated, "Duplicated", "duplicated"),
                           json::variant(T::Blocks, "Blocks", "blocks"),
                           json::variant(T::Blocked, "Blocked", "blocked"),
                           json::variant(T::Precedes, "Precedes", "precedes"),
                           json::variant(T::Follows, "Follows", "follows"),
                           json::variant(T::CopiedTo, "CopiedTo", "copied_to"),
                           json::variant(T::CopiedFrom, "CopiedFrom", "copied_from"));
}

// A relation between two issues.
struct IssueRelation {
  std::uint64_t id = 0;
  // Direction counts: with Blocks, 7 here and 9 in `issue_to_id` mean that issue 7 blocks issue 9.
  std::uint64_t issue_id = 0;
  std::uint64_t issue_to_id = 0;
  IssueRelationType relation_type = IssueRelationType::Relates;
  // In days, and meaningful for Precedes and Follows.
  std::optional<std::uint64_t> delay;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record("IssueRelation",
                        json::field("id", &IssueRelation::id),
                        json::field("issue_id", &IssueRelation::issue_id),
                        json::field("issue_to_id", &IssueRelation::issue_to_id),
                        json::field("relation_type", &IssueRelation::relation_type),
                        json::optional("delay", &IssueRelation::delay));
  }
};

} // namespace redmine_client::api::issue_relations
