/*
 * Turns issue requests into endpoint paths, query pairs and JSON bodies. A request starts in its
 * `build`, which checks required fields where there are some and moves the fields into the object;
 * `endpoint`, `parameters` and `body` then read that stored copy. List filters become text through
 * `as_value` and `ids_text`. Create streams its body through a writer in call order, while update
 * assembles a generic JSON object with sorted keys; both run inside `json_body`, which turns JSON
 * errors into the client's own error type.
 */
#include "redmine_client/api/issues.hpp"

#include "platform/json/value.hpp"
#include "platform/json/writer.hpp"
#include "redmine_client/lib/error.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace redmine_client::api::issues {
namespace {

namespace json = platform::json;

// Redmine splits filter values at "|" (it reads "1,2" as one value that matches nothing); a
// negated list carries the "!" operator once.
std::string ids_text(const std::vector<std::uint64_t>& ids, bool negated) {
  // The operator is added only when ids follow: {3, 4} negated gives "!3|4", while an empty list
  // gives an empty text, negated or not.
  std::string out = negated && !ids.empty() ? "!" : "";
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) {
      out.push_back('|');
    }
    out.append(std::to_string(ids[i]));
  }
  return out;
}

// An id-list field sent as a filter value; absent stays absent.
std::optional<std::string> filter_ids(const std::optional<std::vector<std::uint64_t>>& ids) {
  // Set but empty is not the same as absent: an empty list comes back as an empty text inside an
  // engaged optional.
  if (!ids) {
    return std::nullopt;
  }
  return ids_text(*ids, false);
}

// Has to name the same keys under which `UpdateIssue::body` sets these fields, since clearing
// works by key. Without a default case a compiler can warn about an unhandled new enumerator; the
// empty view at the end covers only values outside the enumeration.
std::string_view clear_key(ClearableIssueField field) {
  switch (field) {
  case ClearableIssueField::Category:
    return "category_id";
  case ClearableIssueField::Version:
    return "fixed_version_id";
  case ClearableIssueField::AssignedTo:
    return "assigned_to_id";
  case ClearableIssueField::ParentIssue:
    return "parent_issue_id";
  case ClearableIssueField::EstimatedHours:
    return "estimated_hours";
  case ClearableIssueField::StartDate:
    return "start_date";
  case ClearableIssueField::DueDate:
    return "due_date";
  }
  return {};
}

// Counterpart of `clear_key`: each case must test the member sent under that key, because
// `UpdateIssue::build` pairs the two to find conflicts. Presence is what counts, so
// `estimated_hours` of 0.0 yields true.
bool is_set(const IssueBodyFields& f, ClearableIssueField field) {
  switch (field) {
  case ClearableIssueField::Category:
    return f.category_id.has_value();
  case ClearableIssueField::Version:
    return f.fixed_version_id.has_value();
  case ClearableIssueField::AssignedTo:
    return f.assigned_to_id.has_value();
  case ClearableIssueField::ParentIssue:
    return f.parent_issue_id.has_value();
  case ClearableIssueField::EstimatedHours:
    return f.estimated_hours.has_value();
  case ClearableIssueField::StartDate:
    return f.start_date.has_value();
  case ClearableIssueField::DueDate:
    return f.due_date.has_value();
  }
  return false;
}

// Formatting can fail, so call this only from within `json_body`, where the thrown `json::Error`
// becomes the client's error.
std::string date_text(const Date& date) {
  auto text = date.format();
  if (!text) {
    throw json::Error(json::Error::Category::Write, "failed formatting `Date`");
  }
  return *text;
}

// Writes the set fields in declaration order; the create body.
class OrderedBody {
public:
  // Keeps a reference, so the writer must outlive this object, and a JSON object must already be
  // open in it when `opt` is called.
  explicit OrderedBody(json::Writer& w) : m_w(w) {}

  template <class T> void opt(std::string_view key, const std::optional<T>& value) {
    // Tests presence, not value: false, 0 and an empty list are written, while an absent optional
    // leaves out key and value together.
    if (value) {
      m_w.key(key);
      one(*value);
    }
  }

private:
  void one(std::uint64_t v) { m_w.number(v); }
  void one(bool v) { m_w.boolean(v); }
  void one(double v) { m_w.number(v); }
  void one(const std::string& v) { m_w.string(v); }
  void one(const Date& v) { m_w.string(date_text(v)); }
  // Records are written by their tables.
  template <json::IsRecord T> void one(const T& v) { json::write(m_w, v); }
  template <class T> void one(const std::vector<T>& list) {
    m_w.begin_array();
    for (const auto& item : list) {
      one(item);
    }
    m_w.end_array();
  }

  json::Writer& m_w;
};

// The generic-value form of the update body: keys sorted by the map.
nlohmann::json to_value(std::uint64_t v) {
  return v;
}
nlohmann::json to_value(bool v) {
  return v;
}
nlohmann::json to_value(double v) {
  return v;
}
nlohmann::json to_value(const std::string& v) {
  return v;
}
nlohmann::json to_value(const Date& v) {
  return date_text(v);
}
// A record as its table writes it.
template <json::IsRecord T> nlohmann::json to_value(const T& v) {
  // The detour through text loses the table's order: an upload that create writes as token,
  // filename, description, content_type comes out here as content_type, description, filename,
  // token.
  json::Writer w;
  json::write(w, v);
  return json::parse(w.take());
}
// Must stay below the overloads for single values: `std::uint64_t` has no associated namespace, so
// the call in the loop finds only what is declared before this template.
template <class T> nlohmann::json to_value(const std::vector<T>& list) {
  // An explicit array, so that an empty list is sent as [] and not as null.
  nlohmann::json out = nlohmann::json::array();
  for (const auto& item : list) {
    out.push_back(to_value(item));
  }
  return out;
}

template <class T>
void put(nlohmann::json& object, std::string_view key, const std::optional<T>& value) {
  // Without this test `operator[]` would insert a null for an absent value, and null is how this
  // body clears a field.
  if (value) {
    object[std::string(key)] = to_value(*value);
  }
}

// Calls `write` before returning, so the lambdas may capture `this`. Only `json::Error` is
// translated; other exceptions pass through unchanged.
template <class Write> platform::http::Body json_body(Write&& write) {
  try {
    return platform::http::Body{"application/json", write()};
  } catch (const json::Error& e) {
    throw Error::json(platform::share(e));
  }
}

} // namespace

std::string as_value(IssueInclude include) {
  switch (include) {
  case IssueInclude::Children:
    return "children";
  case IssueInclude::Attachments:
    return "attachments";
  case IssueInclude::Relations:
    return "relations";
  case IssueInclude::Changesets:
    return "changesets";
  case IssueInclude::Journals:
    return "journals";
  case IssueInclude::Watchers:
    return "watchers";
  case IssueInclude::AllowedStatuses:
    return "allowed_statuses";
  }
  return {};
}

std::string as_value(IssueListInclude include) {
  // Whatever is not Relations comes out as "time_entries", so a third enumerator needs its own
  // branch here.
  return include == IssueListInclude::Relations ? "relations" : "time_entries";
}

std::string SortByColumn::as_value() const {
  // The column name is used as it stands: "updated_on" reversed gives "updated_on:desc".
  return kind == Kind::Reverse ? column_name + ":desc" : column_name;
}

std::string SubProjectFilter::as_value() const {
  switch (kind) {
  case Kind::OnlyParentProject:
    return "!*";
  case Kind::TheseSubProjects:
    return ids_text(ids, false);
  case Kind::NotTheseSubProjects:
    return ids_text(ids, true);
  }
  return {};
}

std::string IssueStatusFilter::as_value() const {
  switch (kind) {
  case Kind::Open:
    return "open";
  case Kind::Closed:
    return "closed";
  case Kind::All:
    return "*";
  case Kind::TheseStatuses:
    return ids_text(ids, false);
  case Kind::NotTheseStatuses:
    return ids_text(ids, true);
  }
  return {};
}

std::string UserFilter::as_value() const {
  switch (kind) {
  case Kind::AnyUser:
    return "*";
  case Kind::Me:
    return "me";
  case Kind::NotMe:
    return "!me";
  case Kind::TheseUsers:
    return ids_text(ids, false);
  case Kind::NotTheseUsers:
    return ids_text(ids, true);
  }
  return {};
}

std::string AssigneeFilter::as_value() const {
  switch (kind) {
  case Kind::AnyAssignee:
    return "*";
  case Kind::Me:
    return "me";
  case Kind::NotMe:
    return "!me";
  case Kind::TheseAssignees:
    return ids_text(ids, false);
  case Kind::NotTheseAssignees:
    return ids_text(ids, true);
  // The opposite of AnyAssignee: "*" matches any value, "!*" matches none. `ids` is ignored for
  // both.
  case Kind::NoAssignee:
    return "!*";
  }
  return {};
}

// A list kind with empty `ids` gives an empty text, not "*", so it is no substitute for AnyRole.
std::string RoleFilter::as_value() const {
  switch (kind) {
  case Kind::AnyRole:
    return "*";
  case Kind::TheseRoles:
    return ids_text(ids, false);
  case Kind::NotTheseRoles:
    return ids_text(ids, true);
  }
  return {};
}

std::string MemberOfGroupFilter::as_value() const {
  switch (kind) {
  case Kind::AnyGroup:
    return "*";
  case Kind::TheseGroups:
    return ids_text(ids, false);
  case Kind::NotTheseGroups:
    return ids_text(ids, true);
  }
  return {};
}

std::string as_value(FixedVersionStatusFilter filter) {
  switch (filter) {
  case FixedVersionStatusFilter::Open:
    return "open";
  case FixedVersionStatusFilter::Locked:
    return "locked";
  case FixedVersionStatusFilter::Closed:
    return "closed";
  }
  return {};
}

std::string GetIssue::endpoint() const {
  // The private constructor is reached only through `build`, which rejects a missing id, so the 0
  // never gets into the path; id 42 gives "issues/42.json".
  return fmt::format("issues/{}.json", m_fields.id.value_or(0));
}

QueryParams GetIssue::parameters() const {
  QueryParams params;
  params.push_opt("include", m_fields.include);
  return params;
}

GetIssue GetIssue::build(Fields fields) {
  if (!fields.id) {
    throw GetIssueBuilderError::uninitialized_field("id");
  }
  return GetIssue(std::move(fields));
}

// The chain fixes the order of the pairs. Query keys often differ from member names: `author` is
// sent as "author_id", `version_id` as "fixed_version_id". For a new id list, decide whether to
// pass it as it is or through `filter_ids`, as the separators differ.
QueryParams ListIssues::parameters() const {
  const Fields& f = m_fields;
  QueryParams p;
  p.push_opt("include", f.include)
      .push_opt("sort", f.sort)
      .push_opt("issue_id", f.issue_id)
      .push_opt("project_id", f.project_id)
      .push_opt("subproject_id", f.subproject_id)
      .push_opt("tracker_id", filter_ids(f.tracker_id))
      .push_opt("priority_id", filter_ids(f.priority_id))
      .push_opt("parent_id", f.parent_id)
      .push_opt("category_id", filter_ids(f.category_id))
      .push_opt("status_id", f.status_id)
      .push_opt("subject", f.subject)
      .push_opt("description", f.description)
      .push_opt("notes", f.notes)
      .push_opt("author_id", f.author)
      .push_opt("updated_by_id", f.updated_by)
      .push_opt("last_updated_by_id", f.last_updated_by)
      .push_opt("attachment", f.attachment)
      .push_opt("attachment_description", f.attachment_description)
      .push_opt("project_status", f.project_status)
      .push_opt("any_searchable", f.any_searchable);
  // Gives one pair per filter, under a key the filter itself supplies, so it cannot be a link of
  // the fixed chain. An empty list adds nothing.
  if (f.custom_field_filters) {
    for (const auto& filter : *f.custom_field_filters) {
      p.push(filter.query_name(), filter);
    }
  }
  p.push_opt("assigned_to_id", f.assignee)
      .push_opt("query_id", f.query_id)
      .push_opt("fixed_version_id", filter_ids(f.version_id))
      .push_opt("created_on", f.created_on)
      .push_opt("updated_on", f.updated_on)
      .push_opt("start_date", f.start_date)
      .push_opt("due_date", f.due_date)
      .push_opt("spent_time", f.spent_time)
      .push_opt("closed_on", f.closed_on)
      .push_opt("estimated_hours", f.estimated_hours)
      .push_opt("done_ratio", f.done_ratio)
      .push_opt("author.group", f.author_group)
      .push_opt("author.role", f.author_role)
      .push_opt("member_of_group", f.member_of_group)
      .push_opt("assigned_to_role", f.assigned_to_role)
      .push_opt("fixed_version.due_date", f.fixed_version_due_date)
      .push_opt("fixed_version.status", f.fixed_version_status)
      .push_opt("child_id", f.child_id)
      .push_opt("is_private", f.is_private)
      .push_opt("watcher_id", filter_ids(f.watcher_id));
  return p;
}

std::optional<platform::http::Body> CreateIssue::body() const {
  return json_body([this] {
    const Fields& f = m_fields;
    json::Writer w;
    w.begin_object();
    w.key("issue");
    w.begin_object();
    // Written directly and not through `opt`, since `build` has made sure it is present; the 0 is
    // never sent. Project 1 with subject "Crash" gives {"issue": {"project_id": 1, "subject":
    // "Crash"}}.
    w.key("project_id");
    w.number(f.project_id.value_or(0));
    OrderedBody body(w);
    body.opt("tracker_id", f.tracker_id);
    body.opt("status_id", f.status_id);
    body.opt("priority_id", f.priority_id);
    body.opt("subject", f.subject);
    body.opt("description", f.description);
    body.opt("category_id", f.category_id);
    body.opt("fixed_version_id", f.fixed_version_id);
    body.opt("assigned_to_id", f.assigned_to_id);
    body.opt("parent_issue_id", f.parent_issue_id);
    body.opt("custom_fields", f.custom_fields);
    body.opt("watcher_user_ids", f.watcher_user_ids);
    body.opt("is_private", f.is_private);
    body.opt("estimated_hours", f.estimated_hours);
    body.opt("start_date", f.start_date);
    body.opt("due_date", f.due_date);
    body.opt("done_ratio", f.done_ratio);
    body.opt("uploads", f.uploads);
    w.end_object();
    w.end_object();
    return w.take();
  });
}

CreateIssue CreateIssue::build(Fields fields) {
  // The only check made here: a missing subject, for instance, is simply left out of the body.
  if (!fields.project_id) {
    throw CreateIssueBuilderError::uninitialized_field("project_id");
  }
  return CreateIssue(std::move(fields));
}

std::string UpdateIssue::endpoint() const {
  return fmt::format("issues/{}.json", m_fields.id.value_or(0));
}

std::optional<platform::http::Body> UpdateIssue::body() const {
  return json_body([this] {
    const IssueBodyFields& f = m_fields.set;
    // Starting as an object matters when nothing is set: the body is then {"issue": {}} and not
    // {"issue": null}. The order of the calls below does not affect the output, as the map sorts
    // the keys: a subject, notes and a cleared due date come out as due_date, notes, subject.
    nlohmann::json issue = nlohmann::json::object();
    put(issue, "project_id", f.project_id);
    put(issue, "tracker_id", f.tracker_id);
    put(issue, "status_id", f.status_id);
    put(issue, "priority_id", f.priority_id);
    put(issue, "subject", f.subject);
    put(issue, "description", f.description);
    put(issue, "category_id", f.category_id);
    put(issue, "fixed_version_id", f.fixed_version_id);
    put(issue, "assigned_to_id", f.assigned_to_id);
    put(issue, "parent_issue_id", f.parent_issue_id);
    put(issue, "custom_fields", f.custom_fields);
    put(issue, "watcher_user_ids", f.watcher_user_ids);
    put(issue, "is_private", f.is_private);
    put(issue, "estimated_hours", f.estimated_hours);
    put(issue, "start_date", f.start_date);
    put(issue, "due_date", f.due_date);
    put(issue, "done_ratio", f.done_ratio);
    put(issue, "notes", m_fields.notes);
    put(issue, "private_notes", m_fields.private_notes);
    put(issue, "uploads", f.uploads);
    // Runs after the set fields and would overwrite a value under the same key; `build` has
    // already ruled that out. A field listed twice just gets the same value again.
    if (m_fields.clear) {
      for (ClearableIssueField field : *m_fields.clear) {
        issue[std::string(clear_key(field))] =
            field == ClearableIssueField::AssignedTo ? nlohmann::json("") : nlohmann::json(nullptr);
      }
    }
    nlohmann::json wrapper = nlohmann::json::object();
    wrapper["issue"] = std::move(issue);
    return json::to_text(wrapper);
  });
}

UpdateIssue UpdateIssue::build(Fields fields) {
  // With `due_date` set and DueDate in `clear`, this throws "due_date can not be both set and
  // cleared". Without the check, `body` would drop the set value silently.
  if (fields.clear) {
    for (ClearableIssueField field : *fields.clear) {
      if (is_set(fields.set, field)) {
        throw UpdateIssueBuilderError::validation_error(
            fmt::format("{} can not be both set and cleared", clear_key(field)));
      }
    }
  }
  if (!fields.id) {
    throw UpdateIssueBuilderError::uninitialized_field("id");
  }
  return UpdateIssue(std::move(fields));
}

} // namespace redmine_client::api::issues
