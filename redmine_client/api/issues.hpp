#pragma once

#include "redmine_client/api/custom_fields.hpp"
#include "redmine_client/api/date.hpp"
#include "redmine_client/api/filters.hpp"
#include "redmine_client/api/issue_records.hpp"
#include "redmine_client/api/projects.hpp"
#include "redmine_client/api/request.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The issue requests (read one, list, create, update), the issue-list filters and the request
// bodies.
namespace redmine_client::api::issues {

// What a single-issue request may bring along.
enum class IssueInclude {
  Children,
  Attachments,
  Relations,
  Changesets,
  Journals,
  Watchers,
  AllowedStatuses,
};
// "children", "attachments", "relations", "changesets", "journals", "watchers",
// "allowed_statuses".
std::string as_value(IssueInclude include);

// What an issue list may bring along.
enum class IssueListInclude { Relations, TimeEntries };
// "relations" or "time_entries".
std::string as_value(IssueListInclude include);

// A sort column: the name for ascending order, the name and ":desc" for descending.
struct SortByColumn {
  enum class Kind { Forward, Reverse };
  Kind kind = Kind::Forward;
  std::string column_name;

  std::string as_value() const;
};

// The filters over id lists share one shape: a variant and, where it has them, the ids. Ids
// are joined by "|", the separator of Redmine's filter values; the negated variants put one
// "!" before the list ("!3|4").
struct SubProjectFilter {
  enum class Kind { OnlyParentProject, TheseSubProjects, NotTheseSubProjects };
  Kind kind = Kind::OnlyParentProject;
  std::vector<std::uint64_t> ids;
  // "!*", the ids, or the negated ids.
  std::string as_value() const;
};

struct IssueStatusFilter {
  enum class Kind { Open, Closed, All, TheseStatuses, NotTheseStatuses };
  Kind kind = Kind::Open;
  std::vector<std::uint64_t> ids;
  // "open", "closed", "*", the ids, or the negated ids.
  std::string as_value() const;
};

struct UserFilter {
  enum class Kind { AnyUser, Me, NotMe, TheseUsers, NotTheseUsers };
  Kind kind = Kind::AnyUser;
  std::vector<std::uint64_t> ids;
  // "*", "me", "!me", the ids, or the negated ids.
  std::string as_value() const;
};

struct AssigneeFilter {
  enum class Kind { AnyAssignee, Me, NotMe, TheseAssignees, NotTheseAssignees, NoAssignee };
  Kind kind = Kind::AnyAssignee;
  std::vector<std::uint64_t> ids;
  // "*", "me", "!me", the ids, the negated ids, or "!*".
  std::string as_value() const;
};

struct RoleFilter {
  enum class Kind { AnyRole, TheseRoles, NotTheseRoles };
  Kind kind = Kind::AnyRole;
  std::vector<std::uint64_t> ids;
  // "*", the ids, or the negated ids.
  std::string as_value() const;
};

struct MemberOfGroupFilter {
  enum class Kind { AnyGroup, TheseGroups, NotTheseGroups };
  Kind kind = Kind::AnyGroup;
  std::vector<std::uint64_t> ids;
  // "*", the ids, or the negated ids.
  std::string as_value() const;
};

enum class FixedVersionStatusFilter { Open, Locked, Closed };
// "open", "locked" or "closed".
std::string as_value(FixedVersionStatusFilter filter);

FERRY_REDMINE_BUILDER_ERROR(GetIssueBuilderError);
FERRY_REDMINE_BUILDER_ERROR(ListIssuesBuilderError);
FERRY_REDMINE_BUILDER_ERROR(CreateIssueBuilderError);
FERRY_REDMINE_BUILDER_ERROR(UpdateIssueBuilderError);

// Each request is built from its aggregate of fields, named in designated initialisers
// (`GetIssue::build({.id = 42})`); `build` checks the required ones.

// GET "issues/{id}.json", with "include" when set.
class GetIssue final : public Endpoint {
public:
  using Response = IssueWrapper<Issue>;
  struct Fields {
    std::optional<std::uint64_t> id = {};
    std::optional<std::vector<IssueInclude>> include = {};
  };
  // Throws GetIssueBuilderError (UninitializedField "id").
  static GetIssue build(Fields fields);

  const Fields& fields() const { return m_fields; }
  Method method() const override { return Method::Get; }
  std::string endpoint() const override;
  QueryParams parameters() const override;

private:
  explicit GetIssue(Fields fields) : m_fields(std::move(fields)) {}
  Fields m_fields;
};

// GET "issues.json" through the issue filters, paged under "issues". Every filter is optional.
// Id lists are joined by "|" as filter values, except issue_id, project_id, parent_id and
// child_id, which Redmine reads as comma-separated lists.
class ListIssues final : public Endpoint, public Pageable {
public:
  using Item = Issue;
  using Ids = std::vector<std::uint64_t>;
  // In query order (watcher_id is sent last); each set field gives one pair.
  struct Fields {
    std::optional<std::vector<IssueListInclude>> include = {};
    std::optional<std::vector<SortByColumn>> sort = {};
    std::optional<Ids> issue_id = {};
    std::optional<Ids> project_id = {};
    std::optional<SubProjectFilter> subproject_id = {};
    std::optional<Ids> tracker_id = {};
    std::optional<Ids> priority_id = {};
    std::optional<Ids> parent_id = {};
    std::optional<Ids> category_id = {};
    std::optional<IssueStatusFilter> status_id = {};
    std::optional<StringFieldFilter> subject = {};
    std::optional<StringFieldFilter> description = {};
    std::optional<StringFieldFilter> notes = {};
    std::optional<Ids> watcher_id = {};
    std::optional<UserFilter> author = {};
    std::optional<UserFilter> updated_by = {};
    std::optional<UserFilter> last_updated_by = {};
    std::optional<bool> attachment = {};
    std::optional<StringFieldFilter> attachment_description = {};
    std::optional<projects::ProjectStatusFilter> project_status = {};
    std::optional<StringFieldFilter> any_searchable = {};
    std::optional<std::vector<CustomFieldFilter>> custom_field_filters = {};
    std::optional<AssigneeFilter> assignee = {};
    std::optional<std::uint64_t> query_id = {};
    std::optional<Ids> version_id = {};
    std::optional<DateTimeFilterPast> created_on = {};
    std::optional<DateTimeFilterPast> updated_on = {};
    std::optional<DateFilter> start_date = {};
    std::optional<DateFilter> due_date = {};
    std::optional<FloatFilter> spent_time = {};
    std::optional<DateTimeFilterPast> closed_on = {};
    std::optional<FloatFilter> estimated_hours = {};
    std::optional<IntegerFilter> done_ratio = {};
    std::optional<MemberOfGroupFilter> author_group = {};
    std::optional<RoleFilter> author_role = {};
    std::optional<MemberOfGroupFilter> member_of_group = {};
    std::optional<RoleFilter> assigned_to_role = {};
    std::optional<DateFilter> fixed_version_due_date = {};
    std::optional<FixedVersionStatusFilter> fixed_version_status = {};
    std::optional<Ids> child_id = {};
    std::optional<bool> is_private = {};
  };
  // Never fails.
  static ListIssues build(Fields fields) { return ListIssues(std::move(fields)); }

  const Fields& fields() const { return m_fields; }
  Method method() const override { return Method::Get; }
  std::string endpoint() const override { return "issues.json"; }
  QueryParams parameters() const override;
  std::string_view response_wrapper_key() const override { return "issues"; }

private:
  explicit ListIssues(Fields fields) : m_fields(std::move(fields)) {}
  Fields m_fields;
};

// A file uploaded earlier and attached to the issue. Written as {"token", "filename",
// "description" (left out when absent), "content_type"} in this order.
struct UploadedAttachment {
  std::string token;
  std::string filename;
  std::optional<std::string> description;
  std::string content_type;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record("UploadedAttachment",
                        json::field("token", &UploadedAttachment::token),
                        json::field("filename", &UploadedAttachment::filename),
                        json::optional("description", &UploadedAttachment::description),
                        json::field("content_type", &UploadedAttachment::content_type));
  }
};

// The fields an update can empty, with the key each clears.
enum class ClearableIssueField {
  Category,       // "category_id"
  Version,        // "fixed_version_id"
  AssignedTo,     // "assigned_to_id" (cleared with an empty string)
  ParentIssue,    // "parent_issue_id"
  EstimatedHours, // "estimated_hours"
  StartDate,      // "start_date"
  DueDate,        // "due_date"
};

// The fields shared by the create and the update body, in the create body's key order.
struct IssueBodyFields {
  std::optional<std::uint64_t> project_id = {};
  std::optional<std::uint64_t> tracker_id = {};
  std::optional<std::uint64_t> status_id = {};
  std::optional<std::uint64_t> priority_id = {};
  std::optional<std::string> subject = {};
  std::optional<std::string> description = {};
  std::optional<std::uint64_t> category_id = {};
  std::optional<std::uint64_t> fixed_version_id = {};
  std::optional<std::uint64_t> assigned_to_id = {};
  std::optional<std::uint64_t> parent_issue_id = {};
  std::optional<std::vector<custom_fields::CustomField>> custom_fields = {};
  std::optional<std::vector<std::uint64_t>> watcher_user_ids = {};
  std::optional<bool> is_private = {};
  std::optional<double> estimated_hours = {};
  std::optional<Date> start_date = {};
  std::optional<Date> due_date = {};
  std::optional<std::uint64_t> done_ratio = {};
  std::optional<std::vector<UploadedAttachment>> uploads = {};
};

// POST "issues.json" with {"issue": {...}}: "project_id" first, then each set field in the
// order of `IssueBodyFields`. The answer is the created issue.
class CreateIssue final : public Endpoint {
public:
  using Response = IssueWrapper<Issue>;
  using Fields = IssueBodyFields;
  // Throws CreateIssueBuilderError (UninitializedField "project_id").
  static CreateIssue build(Fields fields);

  const Fields& fields() const { return m_fields; }
  Method method() const override { return Method::Post; }
  std::string endpoint() const override { return "issues.json"; }
  // Throws redmine_client::Error (JsonError) when a text is not UTF-8 or a date is invalid.
  std::optional<platform::http::Body> body() const override;

private:
  explicit CreateIssue(Fields fields) : m_fields(std::move(fields)) {}
  Fields m_fields;
};

// PUT "issues/{id}.json" with {"issue": {...}}: the fields of `set`, the notes, and `clear`
// (null for its keys, "" for "assigned_to_id"), the keys in ascending byte order. The answer
// is not read.
class UpdateIssue final : public Endpoint {
public:
  struct Fields {
    std::optional<std::uint64_t> id = {};
    IssueBodyFields set = {};
    std::optional<std::string> notes = {};
    std::optional<bool> private_notes = {};
    std::optional<std::vector<ClearableIssueField>> clear = {};
  };
  // Throws UpdateIssueBuilderError: ValidationError "{key} can not be both set and cleared"
  // for the first cleared field that is also set, then UninitializedField "id".
  static UpdateIssue build(Fields fields);

  const Fields& fields() const { return m_fields; }
  Method method() const override { return Method::Put; }
  std::string endpoint() const override;
  std::optional<platform::http::Body> body() const override;

private:
  explicit UpdateIssue(Fields fields) : m_fields(std::move(fields)) {}
  Fields m_fields;
};

} // namespace redmine_client::api::issues
