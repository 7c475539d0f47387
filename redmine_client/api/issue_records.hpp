/*
 * Maps Redmine's JSON for an issue onto plain aggregates. Each record pairs its members with a
 * constexpr `json_record` table that binds JSON keys to member pointers, and `Issue` nests the
 * other records, down to the single changes inside a journal entry. Members the server may leave
 * out are optionals. Timestamps and calendar dates get their text form from a codec named in the
 * table row, not from their type, so a new member needs a declaration, a row and, for dates, the
 * right codec.
 */
#pragma once

#include "platform/json/json.hpp"
#include "platform/time/time.hpp"
#include "redmine_client/api/attachments.hpp"
#include "redmine_client/api/custom_fields.hpp"
#include "redmine_client/api/date.hpp"
#include "redmine_client/api/enumerations.hpp"
#include "redmine_client/api/issue_categories_essentials.hpp"
#include "redmine_client/api/issue_essentials.hpp"
#include "redmine_client/api/issue_relations.hpp"
#include "redmine_client/api/issue_statuses.hpp"
#include "redmine_client/api/project_essentials.hpp"
#include "redmine_client/api/rfc3339.hpp"
#include "redmine_client/api/trackers.hpp"
#include "redmine_client/api/users.hpp"
#include "redmine_client/api/versions.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The records of issue answers: the issue, its journal entries and what they carry.
namespace redmine_client::api::issues {

// A repository changeset linked to an issue.
struct IssueChangeset {
  // Text, not a number: a Git revision, for example, is a hash.
  std::string revision;
  users::UserEssentials user;
  std::string comments;
  platform::time::DateTime committed_on;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record("IssueChangeset",
                        json::field("revision", &IssueChangeset::revision),
                        json::field("user", &IssueChangeset::user),
                        json::field("comments", &IssueChangeset::comments),
                        json::field("committed_on", &IssueChangeset::committed_on).with<Rfc3339>());
  }
};

// What a journal change concerns.
enum class ChangePropertyType : std::uint8_t { Attr, Cf, Relation, Attachment };

// The argument's value is unused; its type alone selects this overload. Staying in the enum's own
// namespace lets an unqualified call find it through argument-dependent lookup.
constexpr auto json_enum(ChangePropertyType) {
  namespace json = platform::json;
  using T = ChangePropertyType;
  return json::enumeration("ChangePropertyType",
                           json::variant(T::Attr, "Attr", "attr"),
                           json::variant(T::Cf, "Cf", "cf"),
                           json::variant(T::Relation, "Relation", "relation"),
                           json::variant(T::Attachment, "Attachment", "attachment"));
}

// One changed property of a journal entry.
struct JournalChange {
  // Read it together with `property`: for a custom field change (`cf`) Redmine puts the field's id
  // here as text, so "2" then means custom field 2 and not an attribute called 2.
  std::string name;
  // Both values are text whatever the type of the changed property, so a status change from 1 to 2
  // arrives as "1" and "2". An absent value stays distinct from an empty text.
  std::optional<std::string> old_value;
  std::optional<std::string> new_value;
  ChangePropertyType property = ChangePropertyType::Attr;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record("JournalChange",
                        json::field("name", &JournalChange::name),
                        json::optional("old_value", &JournalChange::old_value),
                        json::optional("new_value", &JournalChange::new_value),
                        json::field("property", &JournalChange::property));
  }
};

// A child issue with its own children.
struct ChildIssue {
  std::uint64_t id = 0;
  std::string subject;
  trackers::TrackerEssentials tracker;
  // Recursive: a child carries its own list, as deep as the answer goes. The vector makes this
  // possible, since it may be declared over a type that is still incomplete; an
  // `std::optional<ChildIssue>` in its place would not compile.
  std::optional<std::vector<ChildIssue>> children;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record("ChildIssue",
                        json::field("id", &ChildIssue::id),
                        json::field("subject", &ChildIssue::subject),
                        json::field("tracker", &ChildIssue::tracker),
                        json::optional("children", &ChildIssue::children));
  }
};

// One entry of an issue's history. `updated_on` and `updated_by` are optional: servers before
// Redmine 5.1 do not send them.
struct Journal {
  std::uint64_t id = 0;
  users::UserEssentials user;
  std::optional<std::string> notes;
  bool private_notes = false;
  platform::time::DateTime created_on;
  std::optional<platform::time::DateTime> updated_on;
  std::optional<users::UserEssentials> updated_by;
  // Not an optional: an entry that holds only notes has an empty list here, so loops need no
  // presence check.
  std::vector<JournalChange> details;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record("Journal",
                        json::field("id", &Journal::id),
                        json::field("user", &Journal::user),
                        json::optional("notes", &Journal::notes),
                        json::field("private_notes", &Journal::private_notes),
                        json::field("created_on", &Journal::created_on).with<Rfc3339>(),
                        json::optional("updated_on", &Journal::updated_on).with<Rfc3339>(),
                        json::optional("updated_by", &Journal::updated_by),
                        json::field("details", &Journal::details));
  }
};

// One issue as the Redmine API returns it.
struct Issue {
  std::uint64_t id = 0;
  // Only the parent's id is carried; its other data takes a separate `GetIssue`.
  std::optional<IssueEssentials> parent;
  projects::ProjectEssentials project;
  trackers::TrackerEssentials tracker;
  issue_statuses::IssueStatusEssentials status;
  enumerations::IssuePriorityEssentials priority;
  users::UserEssentials author;
  std::optional<AssigneeEssentials> assigned_to;
  std::optional<issue_categories::IssueCategoryEssentials> category;
  // The JSON key is "fixed_version". Look for that name, not the member's, in server answers and
  // in the request keys.
  std::optional<versions::VersionEssentials> version;
  std::optional<std::string> subject;
  std::optional<std::string> description;
  std::optional<bool> is_private;
  // Calendar days without a time of day, hence the `DateText` codec where the timestamps use
  // `Rfc3339`.
  std::optional<Date> start_date;
  std::optional<Date> due_date;
  std::optional<platform::time::DateTime> closed_on;
  // In percent, so 40 means 40 % done.
  std::uint64_t done_ratio = 0;
  std::optional<std::vector<custom_fields::CustomFieldEssentialsWithValue>> custom_fields;
  std::optional<double> estimated_hours;
  platform::time::DateTime created_on;
  platform::time::DateTime updated_on;
  // From here to `allowed_statuses`, each list corresponds to one `IssueInclude` value. No value
  // means the answer had no such key, for example because the request did not ask for it; an empty
  // vector means the list was sent and holds nothing. Code that reads these members must tell the
  // two apart.
  std::optional<std::vector<attachments::Attachment>> attachments;
  std::optional<std::vector<issue_relations::IssueRelation>> relations;
  std::optional<std::vector<IssueChangeset>> changesets;
  std::optional<std::vector<Journal>> journals;
  std::optional<std::vector<ChildIssue>> children;
  std::optional<std::vector<users::UserEssentials>> watchers;
  std::optional<std::vector<issue_statuses::IssueStatusEssentials>> allowed_statuses;
  // Hours are decimal fractions, so 1.5 is an hour and a half. The two totals also count the hours
  // of subtasks.
  std::optional<double> spent_hours;
  std::optional<double> total_spent_hours;
  std::optional<double> total_estimated_hours;

  static constexpr auto json_record() {
    namespace json = platform::json;
    using I = Issue;
    return json::record("Issue",
                        json::field("id", &I::id),
                        json::optional("parent", &I::parent),
                        json::field("project", &I::project),
                        json::field("tracker", &I::tracker),
                        json::field("status", &I::status),
                        json::field("priority", &I::priority),
                        json::field("author", &I::author),
                        json::optional("assigned_to", &I::assigned_to),
                        json::optional("category", &I::category),
                        json::optional("fixed_version", &I::version).named("version"),
                        json::optional("subject", &I::subject),
                        json::optional("description", &I::description),
                        json::optional("is_private", &I::is_private),
                        json::optional("start_date", &I::start_date).with<DateText>(),
                        json::optional("due_date", &I::due_date).with<DateText>(),
                        json::field("closed_on", &I::closed_on).with<Rfc3339>(),
                        json::field("done_ratio", &I::done_ratio),
                        json::optional("custom_fields", &I::custom_fields),
                        json::optional("estimated_hours", &I::estimated_hours),
                        json::field("created_on", &I::created_on).with<Rfc3339>(),
                        json::field("updated_on", &I::updated_on).with<Rfc3339>(),
                        json::optional("attachments", &I::attachments),
                        json::optional("relations", &I::relations),
                        json::optional("changesets", &I::changesets),
                        json::optional("journals", &I::journals),
                        json::optional("children", &I::children),
                        json::optional("watchers", &I::watchers),
                        json::optional("allowed_statuses", &I::allowed_statuses),
                        json::optional("spent_hours", &I::spent_hours),
                        json::optional("total_spent_hours", &I::total_spent_hours),
                        json::optional("total_estimated_hours", &I::total_estimated_hours));
  }
};

// The envelope {"issue": …} of answers and bodies that carry one issue.
template <class T> struct IssueWrapper {
  // Held by value. `T` needs a JSON description of its own once the table is used. The bodies of
  // `CreateIssue` and `UpdateIssue` do not go through this type; they write the envelope
  // themselves, so a change here does not reach them.
  T issue;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record("IssueWrapper", json::field("issue", &IssueWrapper::issue));
  }
};

} // namespace redmine_client::api::issues
