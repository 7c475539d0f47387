/*
 * Answers Redmine's JSON routes from constant seed tables and from a list of issues held in
 * memory. The constructor registers the routes for the reference data and the issue collection,
 * while an issue, seeded or posted, gets its own GET and PUT route through route_issue. The
 * handlers are wrapped by guarded, which checks the key, and then turn table rows or issues into
 * JSON with the shared builders, so an issue has the same shape in lists, single loads and
 * creation answers. m_mutex covers the issue list, both id counters and the clock, and tick relies
 * on its caller holding it.
 */
#include "tests/support/fake_redmine/fake_redmine.hpp"

#include "tests/support/fake_redmine/query.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string_view>
#include <utility>

namespace ferry_test {
namespace {

using namespace redmine_query;

using Json = nlohmann::ordered_json;

struct Named {
  std::uint64_t id;
  const char* name;
};

// is_closed is sent out by /issue_statuses.json and also decides how the issue list filters on
// status_id.
struct Status {
  std::uint64_t id;
  const char* name;
  bool is_closed;
};

// has_fields switches the custom fields on for the project's issues and for its own
// issue_custom_fields list; without it both are empty arrays.
struct Project {
  std::uint64_t id;
  const char* name;
  const char* identifier;
  bool has_fields;
};

// multiple decides the JSON type of the value: an array when set, otherwise whatever single value
// was sent, or an empty string.
struct CustomFieldDef {
  std::uint64_t id;
  const char* name;
  bool multiple;
};

// The first id must stay equal to FakeRedmine::k_account_id, since journals written over PUT and
// new issues are credited to that account and look up their name here.
constexpr Named k_users[] = {{3, "Ferry Bot"}, {4, "Erika Mustermann"}, {5, "Max Muster"}};
constexpr Named k_trackers[] = {{1, "Bug"}, {2, "Feature"}, {9, "Inbox"}};
constexpr Status k_statuses[] = {{1, "Neu", false},
                                 {2, "Angebotsphase", false},
                                 {3, "Umsetzungsphase", false},
                                 {5, "Erledigt", true}};
constexpr Named k_priorities[] = {{1, "Niedrig"}, {2, "Normal"}, {4, "Hoch"}};
// The category and membership routes test for id 7 literally, so renumbering Web means changing
// them and the default project_id of FakeIssue as well.
constexpr Project k_projects[] = {{7, "Web", "web", true}, {8, "Intern", "intern", false}};
constexpr CustomFieldDef k_fields[] = {{3, "Kunde", false}, {5, "Umgebung", true}};
constexpr Named k_categories_of_web[] = {{11, "Wartung"}, {12, "Sicherheit"}};
constexpr const char* k_seeded_on = "2024-01-01T00:00:00Z";

// Returns a pointer into the table itself, or nullptr for an unknown id. The tables have static
// storage duration, so the pointer stays valid for the whole run.
template <class T, std::size_t N> const T* find_id(const T (&items)[N], std::uint64_t id) {
  for (const T& item : items) {
    if (item.id == id) {
      return &item;
    }
  }
  return nullptr;
}

Json named(std::uint64_t id, const char* name) {
  return Json{{"id", id}, {"name", name}};
}

// Accepts both spellings a client may use, so "web" and "7" find the same project. Text that is no
// number gives an empty optional, which compares unequal to every id, and the result is then
// nullptr.
const Project* project_by(std::string_view id_or_identifier) {
  for (const Project& project : k_projects) {
    if (project.identifier == id_or_identifier || number(id_or_identifier) == project.id) {
      return &project;
    }
  }
  return nullptr;
}

// Rebuilds the custom fields from the JSON kept in created_with, so a seeded issue without it
// shows each defined field with its empty value. The output follows the order of k_fields; sent
// fields with other ids are dropped, and a project without fields gives an empty array whatever
// was sent.
Json custom_fields_of(const FakeIssue& issue) {
  Json fields = Json::array();
  const Project* project = find_id(k_projects, issue.project_id);
  if (project == nullptr || !project->has_fields) {
    return fields;
  }
  Json sent = Json::array();
  if (!issue.created_with.empty()) {
    const auto created = Json::parse(issue.created_with);
    // The contains check has to come first, because operator[] on a const JSON object requires the
    // key to exist.
    if (created.contains("custom_fields") && created["custom_fields"].is_array()) {
      sent = created["custom_fields"];
    }
  }
  for (const CustomFieldDef& def : k_fields) {
    // The empty value depends on the definition: [] for Umgebung, "" for Kunde. It remains when
    // nothing matching was sent.
    Json value = def.multiple ? Json::array() : Json("");
    for (const auto& given : sent) {
      if (given.is_object() && given.value("id", std::uint64_t{0}) == def.id &&
          given.contains("value")) {
        // A lone value for a multiple field is wrapped, so {"id": 5, "value": "prod"} comes back
        // as ["prod"], while an array is taken as it is. When an id was sent twice, the later
        // entry wins because the loop does not stop.
        value = def.multiple && !given["value"].is_array() ? Json::array({given["value"]})
                                                           : given["value"];
      }
    }
    Json field = {{"id", def.id}, {"name", def.name}};
    if (def.multiple) {
      field["multiple"] = true;
    }
    field["value"] = value;
    fields.push_back(field);
  }
  return fields;
}

// An id missing from the table yields the fallback instead of an error, so a test may seed issues
// with ids outside the seed data.
template <std::size_t N>
const char* name_of(const Named (&items)[N], std::uint64_t id, const char* fallback = "?") {
  const Named* item = find_id(items, id);
  return item != nullptr ? item->name : fallback;
}

// Takes the time of the last journal in the list, not the largest time, so seeded journals should
// be given oldest first. An issue without journals reports its creation time.
std::string updated_on(const FakeIssue& issue) {
  return issue.journals.empty() ? issue.created_on : issue.journals.back().created_on;
}

// Builds the one representation of an issue used by the list, the single load and the creation
// answer. It reads nothing but its argument and the constant tables, so it needs no lock itself; a
// caller passing an element of m_issues must hold m_mutex. The keys appear in the order assigned
// here, because Json is the ordered variant.
Json issue_json(const FakeIssue& issue, bool with_journals) {
  const Project* project = find_id(k_projects, issue.project_id);
  const Status* status = find_id(k_statuses, issue.status_id);
  Json out;
  out["id"] = issue.id;
  out["project"] = named(issue.project_id, project != nullptr ? project->name : "?");
  out["tracker"] = named(issue.tracker_id, name_of(k_trackers, issue.tracker_id));
  out["status"] = named(issue.status_id, status != nullptr ? status->name : "?");
  out["priority"] = named(issue.priority_id, name_of(k_priorities, issue.priority_id));
  out["author"] = named(issue.author_id, name_of(k_users, issue.author_id));
  if (issue.assigned_to_id) {
    // The only assignable principal that is no user is the group Ops.
    out["assigned_to"] =
        named(*issue.assigned_to_id, name_of(k_users, *issue.assigned_to_id, "Ops"));
  }
  // An unset category leaves the key out altogether, as with assigned_to, whereas an unset
  // description is written as null.
  if (issue.category_id) {
    out["category"] = named(*issue.category_id, name_of(k_categories_of_web, *issue.category_id));
  }
  out["subject"] = issue.subject;
  out["description"] = issue.description ? Json(*issue.description) : Json(nullptr);
  // The first ten characters of the timestamp are its date: "2024-05-01T00:00:07Z" gives
  // "2024-05-01".
  out["start_date"] = issue.created_on.substr(0, 10);
  out["due_date"] = nullptr;
  out["done_ratio"] = 0;
  out["is_private"] = issue.is_private;
  out["estimated_hours"] = nullptr;
  out["total_estimated_hours"] = nullptr;
  out["custom_fields"] = custom_fields_of(issue);
  out["created_on"] = issue.created_on;
  out["updated_on"] = updated_on(issue);
  out["closed_on"] = nullptr;
  // Without the flag the key is left out entirely, so a client can tell journals it did not ask
  // for from an issue that has none.
  if (with_journals) {
    Json journals = Json::array();
    for (const FakeJournal& journal : issue.journals) {
      journals.push_back(Json{{"id", journal.id},
                              {"user", named(journal.user_id, name_of(k_users, journal.user_id))},
                              {"notes", journal.notes ? Json(*journal.notes) : Json(nullptr)},
                              {"created_on", journal.created_on},
                              {"private_notes", false},
                              {"details", Json::array()}});
    }
    out["journals"] = journals;
  }
  return out;
}

Reply json_reply(int status, const Json& body) {
  return Reply::json(status, body.dump());
}

// Json::array is spelled out so that a single message still forms a list, as in {"errors":
// ["Tracker ist nicht gültig"]}.
Reply unprocessable(std::string_view message) {
  return json_reply(422, Json{{"errors", Json::array({message})}});
}

// A page of `items` as Redmine pages a list: offset and limit (25 by default, at most 100).
Json page(std::string_view key, const std::vector<Json>& items,
          const std::map<std::string, std::string>& query) {
  // A missing parameter and one that number cannot read both end at the fallback, so a malformed
  // limit acts like none at all.
  const auto param = [&](const char* name, std::uint64_t fallback) {
    const auto it = query.find(name);
    return it == query.end() ? fallback : number(it->second).value_or(fallback);
  };
  const std::uint64_t offset = param("offset", 0);
  // Clamping turns limit=0 into 1 and limit=500 into 100; the clamped value is also the one
  // reported back.
  const std::uint64_t limit = std::clamp<std::uint64_t>(param("limit", 25), 1, 100);
  Json list = Json::array();
  // With 30 items, offset=25 and limit=25 this copies items 25 to 29. An offset at or past the end
  // copies nothing and still answers with an empty list.
  for (std::uint64_t i = offset; i < items.size() && i < offset + limit; ++i) {
    list.push_back(items[i]);
  }
  // total_count is the size before slicing, which lets a client work out whether another page
  // follows.
  return Json{{std::string(key), list},
              {"total_count", items.size()},
              {"offset", offset},
              {"limit", limit}};
}

Json project_json(const Project& project, bool with_fields) {
  Json out = {{"id", project.id},
              {"name", project.name},
              {"identifier", project.identifier},
              {"description", ""},
              {"homepage", ""},
              {"status", 1},
              {"is_public", false},
              {"inherit_members", false},
              {"created_on", k_seeded_on},
              {"updated_on", k_seeded_on}};
  // The key appears only on request. For a project without fields it is then present but empty.
  if (with_fields) {
    Json fields = Json::array();
    if (project.has_fields) {
      for (const CustomFieldDef& def : k_fields) {
        fields.push_back(named(def.id, def.name));
      }
    }
    out["issue_custom_fields"] = fields;
  }
  return out;
}

// Every Redmine route first checks the key, as Redmine answers 401 with an empty body.
template <class F> Handler guarded(F handler) {
  // The handler is captured by value, since the returned closure runs long after the registering
  // call has ended. The key is checked before the handler sees the request, so a wrong key gets
  // 401 even where the handler would answer 400 or 404.
  return [handler](const RecordedRequest& request) {
    if (request.header("x-redmine-api-key") != std::string(FakeRedmine::k_api_key)) {
      return Reply::empty(401);
    }
    return handler(request);
  };
}

} // namespace

// Only the fixed routes and the issue collection exist after construction. Several handlers
// capture this, so the object must stay at one address, which the deleted copy operations ensure.
FakeRedmine::FakeRedmine() {
  install_routes();
}

std::map<std::string, std::string> FakeRedmine::env() const {
  return {{"REDMINE_URL", base_url()}, {"REDMINE_API_KEY", k_api_key}};
}

std::string FakeRedmine::issue_url(std::uint64_t id) const {
  return fmt::format("{}issues/{}", base_url(), id);
}

// Reads and advances m_clock without locking, so the caller must hold m_mutex. Tick 3725 gives
// 2024-05-01T01:02:05Z. The date is fixed and the hours wrap at 24, so times increase strictly
// within the first 86400 ticks.
std::string FakeRedmine::tick() {
  const std::uint64_t at = m_clock++;
  return fmt::format("2024-05-01T{:02}:{:02}:{:02}Z", at / 3600 % 24, at / 60 % 60, at % 60);
}

// Holds the lock throughout, which tick needs and which keeps ids, times and list order in step.
// route_issue may be called under it because its own code takes m_mutex only inside the handlers,
// when a request arrives.
std::uint64_t FakeRedmine::add_issue(FakeIssue issue) {
  std::lock_guard lock(m_mutex);
  if (issue.id == 0) {
    issue.id = m_next_issue_id;
  }
  // Keeps the counter above every id seen: seeding id 42 makes the next free id 43, and seeding id
  // 5 afterwards leaves it at 43.
  m_next_issue_id = std::max(m_next_issue_id, issue.id + 1);
  // The issue takes its tick before its journals do, so generated journal times come after a
  // generated creation time.
  if (issue.created_on.empty()) {
    issue.created_on = tick();
  }
  for (FakeJournal& journal : issue.journals) {
    if (journal.id == 0) {
      journal.id = m_next_journal_id;
    }
    m_next_journal_id = std::max(m_next_journal_id, journal.id + 1);
    if (journal.created_on.empty()) {
      journal.created_on = tick();
    }
  }
  // The id is copied out first because the issue is moved from on the next line.
  const std::uint64_t id = issue.id;
  m_issues.push_back(std::move(issue));
  route_issue(id);
  return id;
}

// Returns a copy made under the lock, so a test can inspect it while further requests change the
// fake.
std::vector<FakeIssue> FakeRedmine::issues() const {
  std::lock_guard lock(m_mutex);
  return m_issues;
}

// Searches in creation order, so the first match is returned if an id was seeded twice. The result
// is a copy and does not follow later updates.
std::optional<FakeIssue> FakeRedmine::issue(std::uint64_t id) const {
  std::lock_guard lock(m_mutex);
  for (const FakeIssue& issue : m_issues) {
    if (issue.id == id) {
      return issue;
    }
  }
  return std::nullopt;
}

// Selects by exclusion: whatever is not GET, HEAD or OPTIONS counts as a write, whether or not a
// handler accepted it. It reads the server's record and no issue state, hence no m_mutex.
std::vector<RecordedRequest> FakeRedmine::writes() const {
  std::vector<RecordedRequest> out;
  for (auto& request : m_server.requests()) {
    if (request.method != "GET" && request.method != "HEAD" && request.method != "OPTIONS") {
      out.push_back(std::move(request));
    }
  }
  return out;
}

void FakeRedmine::install_routes() {
  // The inner lambda copies body, because the argument is gone by the time a request arrives.
  // These answers are therefore fixed at construction and cannot reflect later changes.
  const auto fixed = [&](const char* path, const Json& body) {
    m_server.route(
        "GET", path, guarded([body](const RecordedRequest&) { return json_reply(200, body); }));
  };

  fixed("/my/account.json",
        Json{{"user",
              {{"id", k_account_id},
               {"login", "ferrycat"},
               {"admin", false},
               {"firstname", "Ferry"},
               {"lastname", "Bot"},
               {"mail", "ferrycat@example.invalid"},
               {"created_on", k_seeded_on},
               {"updated_on", k_seeded_on},
               {"last_login_on", nullptr},
               {"passwd_changed_on", nullptr},
               {"twofa_scheme", nullptr},
               {"api_key", k_api_key},
               {"status", 1},
               {"custom_fields", Json::array()}}}});
  {
    // Every tracker carries the same default status, written out here by hand; it has to match the
    // first row of k_statuses.
    Json trackers = Json::array();
    for (const Named& tracker : k_trackers) {
      trackers.push_back(Json{{"id", tracker.id},
                              {"name", tracker.name},
                              {"default_status", named(1, "Neu")},
                              {"description", nullptr},
                              {"enabled_standard_fields",
                               Json::array({"assigned_to_id",
                                            "category_id",
                                            "fixed_version_id",
                                            "parent_issue_id",
                                            "start_date",
                                            "due_date",
                                            "estimated_hours",
                                            "done_ratio",
                                            "description"})}});
    }
    fixed("/trackers.json", Json{{"trackers", trackers}});
  }
  {
    Json statuses = Json::array();
    for (const Status& status : k_statuses) {
      statuses.push_back(
          Json{{"id", status.id}, {"name", status.name}, {"is_closed", status.is_closed}});
    }
    fixed("/issue_statuses.json", Json{{"issue_statuses", statuses}});
  }
  {
    Json priorities = Json::array();
    // Priority 2 is marked as the default here, and the same number is the fallback in POST
    // /issues.json and in FakeIssue. The three must change together.
    for (const Named& priority : k_priorities) {
      priorities.push_back(Json{{"id", priority.id},
                                {"name", priority.name},
                                {"is_default", priority.id == 2},
                                {"active", true}});
    }
    fixed("/enumerations/issue_priorities.json", Json{{"issue_priorities", priorities}});
  }

  // Projects by id and by identifier, and what hangs below them.
  for (const Project& project : k_projects) {
    // Registers each route twice, for example /projects/7.json and /projects/web.json. The
    // handlers keep a reference to the project, which outlives this loop because it refers to an
    // element of the static table; key is needed only to build the paths.
    for (const std::string& key : {std::to_string(project.id), std::string(project.identifier)}) {
      m_server.route(
          "GET", "/projects/" + key + ".json", guarded([&project](const RecordedRequest& request) {
            const auto query = query_of(request);
            const auto include = query.find("include");
            // include may be a comma-separated list, so a substring search is enough to find the
            // name among others.
            const bool with_fields =
                include != query.end() &&
                include->second.find("issue_custom_fields") != std::string::npos;
            return json_reply(200, Json{{"project", project_json(project, with_fields)}});
          }));
      m_server.route("GET",
                     "/projects/" + key + "/issue_categories.json",
                     guarded([&project](const RecordedRequest&) {
                       Json categories = Json::array();
                       // Only Web has categories; the other project answers 200 with an empty list
                       // and a total_count of 0.
                       if (project.id == 7) {
                         for (const Named& category : k_categories_of_web) {
                           categories.push_back(Json{{"id", category.id},
                                                     {"project", named(project.id, project.name)},
                                                     {"name", category.name}});
                         }
                       }
                       return json_reply(200,
                                         Json{{"issue_categories", categories},
                                              {"total_count", categories.size()}});
                     }));
      m_server.route("GET",
                     "/projects/" + key + "/memberships.json",
                     guarded([&project](const RecordedRequest& request) {
                       std::vector<Json> members;
                       if (project.id == 7) {
                         members.push_back(Json{{"id", 1},
                                                {"project", named(7, "Web")},
                                                {"user", named(4, "Erika Mustermann")},
                                                {"roles", Json::array({named(3, "Manager")})}});
                         // A group membership carries "group" in place of "user". Id 20 is not in
                         // k_users, which is why an issue assigned to it falls back to the name
                         // Ops in issue_json.
                         members.push_back(Json{{"id", 2},
                                                {"project", named(7, "Web")},
                                                {"group", named(20, "Ops")},
                                                {"roles", Json::array({named(4, "Entwickler")})}});
                       }
                       return json_reply(200, page("memberships", members, query_of(request)));
                     }));
    }
  }

  for (const Named& user : k_users) {
    m_server.route(
        "GET", fmt::format("/users/{}.json", user.id), guarded([&user](const RecordedRequest&) {
          const std::string full = user.name;
          // Splits at the first blank: "Erika Mustermann" becomes first name and login "Erika" and
          // last name "Mustermann". Names in k_users need a blank, since without one both halves
          // would be the full name.
          const auto blank = full.find(' ');
          return json_reply(200,
                            Json{{"user",
                                  {{"id", user.id},
                                   {"login", full.substr(0, blank)},
                                   {"admin", false},
                                   {"firstname", full.substr(0, blank)},
                                   {"lastname", full.substr(blank + 1)},
                                   {"created_on", k_seeded_on},
                                   {"updated_on", k_seeded_on},
                                   {"last_login_on", nullptr},
                                   {"passwd_changed_on", nullptr},
                                   {"twofa_scheme", nullptr}}}});
        }));
  }

  m_server.route("GET", "/issues.json", guarded([this](const RecordedRequest& request) {
                   const auto query = query_of(request);
                   const auto param = [&](const char* name) -> std::optional<std::string> {
                     const auto it = query.find(name);
                     return it == query.end() ? std::nullopt : std::optional(it->second);
                   };
                   // Filtering comes first and page slices the result, so total_count counts the
                   // matching issues and not all stored ones.
                   std::vector<Json> listed;
                   std::lock_guard lock(m_mutex);
                   // Redmine lists the newest id first.
                   for (std::size_t i = m_issues.size(); i-- > 0;) {
                     // Walks the list backwards by position without sorting by id, so newest id
                     // first holds as long as issues are seeded with ascending ids. The index is
                     // tested before it is decremented, so an empty list ends at once without
                     // wrapping below zero.
                     const FakeIssue& issue = m_issues[i];
                     if (const auto project = param("project_id")) {
                       const Project* wanted = project_by(*project);
                       if (wanted == nullptr) {
                         return Reply::empty(404);
                       }
                       if (wanted->id != issue.project_id) {
                         continue;
                       }
                     }
                     // An absent parameter filters nothing. The account id is handed to ids_match
                     // so that "me" can stand for the account of the key.
                     if (const auto tracker = param("tracker_id");
                         tracker && !ids_match(*tracker, issue.tracker_id, k_account_id)) {
                       continue;
                     }
                     if (const auto author = param("author_id");
                         author && !ids_match(*author, issue.author_id, k_account_id)) {
                       continue;
                     }
                     // A status id outside the table counts as open. Unlike the other filters,
                     // status_matches is called even when the parameter is absent, so it also
                     // decides what a request without status_id lists.
                     const Status* status = find_id(k_statuses, issue.status_id);
                     if (!status_matches(param("status_id"),
                                         issue.status_id,
                                         status != nullptr && status->is_closed)) {
                       continue;
                     }
                     if (const auto subject = param("subject");
                         subject && !subject_matches(*subject, issue.subject)) {
                       continue;
                     }
                     listed.push_back(issue_json(issue, false));
                   }
                   return json_reply(200, page("issues", listed, query));
                 }));

  m_server.route("POST", "/issues.json", guarded([this](const RecordedRequest& request) {
                   // The last argument turns parse exceptions off; broken JSON then gives a
                   // discarded value, which the check below answers with 400.
                   const Json body = Json::parse(request.body, nullptr, false);
                   if (body.is_discarded() || !body.is_object() || !body.contains("issue") ||
                       !body["issue"].is_object()) {
                     return Reply::empty(400);
                   }
                   const Json& fields = body["issue"];
                   // Accepts only non-negative JSON numbers. A value such as "4" in quotes counts
                   // as absent, so a quoted priority_id ends up as the default 2.
                   const auto id_field = [&](const char* name) -> std::optional<std::uint64_t> {
                     if (fields.contains(name) && fields[name].is_number_unsigned()) {
                       return fields[name].get<std::uint64_t>();
                     }
                     return std::nullopt;
                   };
                   // Author and status are not read from the request: the defaults of FakeIssue
                   // make the account the author and Neu the status.
                   FakeIssue issue;
                   // A string goes through project_by and may be an identifier or a number in
                   // text; a JSON number is looked up as an id. A missing or unknown project
                   // leaves nullptr.
                   const auto* project =
                       fields.contains("project_id") && fields["project_id"].is_string()
                           ? project_by(fields["project_id"].get<std::string>())
                           : (id_field("project_id") ? find_id(k_projects, *id_field("project_id"))
                                                     : nullptr);
                   // Project, tracker and subject are checked in this order and the first failure
                   // is the only message. All of it happens before an id or a tick is taken, so a
                   // rejected request leaves no trace in the issue state.
                   if (project == nullptr) {
                     return unprocessable("Projekt ist nicht gültig");
                   }
                   issue.project_id = project->id;
                   issue.tracker_id = id_field("tracker_id").value_or(1);
                   if (find_id(k_trackers, issue.tracker_id) == nullptr) {
                     return unprocessable("Tracker ist nicht gültig");
                   }
                   if (!fields.contains("subject") || !fields["subject"].is_string() ||
                       fields["subject"].get<std::string>().empty()) {
                     return unprocessable("Thema muss ausgefüllt werden");
                   }
                   issue.subject = fields["subject"].get<std::string>();
                   if (fields.contains("description") && fields["description"].is_string()) {
                     issue.description = fields["description"].get<std::string>();
                   }
                   // Priority, category and assignee are stored without a lookup; an unknown
                   // priority or category id later shows the name "?".
                   issue.priority_id = id_field("priority_id").value_or(2);
                   issue.category_id = id_field("category_id");
                   issue.assigned_to_id = id_field("assigned_to_id");
                   issue.is_private = fields.value("is_private", false);
                   // Kept for tests to inspect and also the source from which custom_fields_of
                   // rebuilds the fields, so leaving it out would lose the custom values that were
                   // sent.
                   issue.created_with = fields.dump();
                   std::uint64_t id = 0;
                   FakeIssue created;
                   {
                     // Taking the id, the time and the place in the list under one lock keeps all
                     // three in the same order when requests overlap. The copy in created lets the
                     // answer be built after the lock is released.
                     std::lock_guard lock(m_mutex);
                     id = m_next_issue_id++;
                     issue.id = id;
                     issue.created_on = tick();
                     m_issues.push_back(issue);
                     created = m_issues.back();
                   }
                   // The issue's own routes are registered before the 201 is returned, so a client
                   // can load or update the issue as soon as it has the answer.
                   route_issue(id);
                   return json_reply(201, Json{{"issue", issue_json(created, false)}})
                       .header("Location", issue_url(id));
                 }));
}

// One issue: GET with its journals when asked, PUT with notes adds a journal.
void FakeRedmine::route_issue(std::uint64_t id) {
  const std::string path = fmt::format("/issues/{}.json", id);
  // The handler captures the id and searches again on each request. A pointer or reference to the
  // issue would dangle once m_issues grows and moves its elements.
  m_server.route("GET", path, guarded([this, id](const RecordedRequest& request) {
                   const auto query = query_of(request);
                   const auto include = query.find("include");
                   const bool with_journals = include != query.end() &&
                                              include->second.find("journals") != std::string::npos;
                   // Held until the reply is built, since issue_json reads the stored issue
                   // directly.
                   std::lock_guard lock(m_mutex);
                   for (const FakeIssue& issue : m_issues) {
                     if (issue.id == id) {
                       return json_reply(200, Json{{"issue", issue_json(issue, with_journals)}});
                     }
                   }
                   return Reply::empty(404);
                 }));
  m_server.route(
      "PUT", path, guarded([this, id](const RecordedRequest& request) {
        const Json body = Json::parse(request.body, nullptr, false);
        if (body.is_discarded() || !body.is_object() || !body.contains("issue") ||
            !body["issue"].is_object()) {
          return Reply::empty(400);
        }
        // Of the fields sent, only status_id and notes have an effect; others are accepted and
        // ignored, still with 204.
        const Json& fields = body["issue"];
        std::lock_guard lock(m_mutex);
        for (FakeIssue& issue : m_issues) {
          if (issue.id != id) {
            continue;
          }
          // The new status is stored without checking k_statuses. It applies with or without
          // notes, and a change of status alone adds no journal, so updated_on stays as it was.
          if (fields.contains("status_id") && fields["status_id"].is_number_unsigned()) {
            issue.status_id = fields["status_id"].get<std::uint64_t>();
          }
          // Redmine keeps no journal for an update without notes.
          if (fields.contains("notes") && fields["notes"].is_string() &&
              !fields["notes"].get<std::string>().empty()) {
            // The journal is credited to the account of the key. Both the journal counter and tick
            // need the lock taken above, and appending at the end makes this journal the one
            // updated_on reads.
            issue.journals.push_back(FakeJournal{
                m_next_journal_id++, k_account_id, fields["notes"].get<std::string>(), tick()});
          }
          return Reply::empty(204);
        }
        return Reply::empty(404);
      }));
}

} // namespace ferry_test
