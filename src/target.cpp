/*
 * Replaces the names in the Redmine options by ids, one lookup after another, so that the rest of
 * the program can work with a ResolvedTarget. The project comes early because its id and name feed
 * the later lookups and error texts. Failures take two routes: or_text_error swaps an exception
 * for a fixed text, while an assignee or watcher without a match ends the run through
 * exit_with_error_line.
 */
#include "src/target.hpp"

#include "src/redmine/resolve.hpp"
#include "src/source/text_error.hpp"

#include <fmt/format.h>

#include <exception>
#include <string_view>

namespace ferrycat {

namespace {

namespace api = redmine_client::api;

// Runs one start-up lookup; whatever it throws is replaced by the fixed text.
template <class F> auto or_text_error(F&& lookup, std::string text) {
  // The cause's own message is dropped, so the text alone has to tell the user which lookup
  // failed.
  try {
    return lookup();
  } catch (const std::exception&) {
    throw TextError(std::move(text));
  }
}

} // namespace

std::vector<api::custom_fields::CustomField>
resolve_redmine_custom_fields(const api::Redmine& redmine,
                              const std::map<std::string, std::string>& custom_fields,
                              std::uint64_t project_id, const std::string& project_name) {
  std::vector<api::custom_fields::CustomField> resolved;
  // The map iterates in name order, and the first failure ends the loop, so later names are not
  // looked up.
  for (const auto& entry : custom_fields) {
    // A named reference, since structured bindings cannot be captured by every compiler.
    const std::string& name = entry.first;
    const std::string& value = entry.second;
    // The message is formatted before the lookup runs, on success too, because it is an ordinary
    // argument.
    const std::uint64_t id = or_text_error(
        [&] { return redmine::resolve_redmine_custom_field_id(redmine, project_id, name); },
        fmt::format("Could not resolve custom field id for name {} in project {} ({})",
                    name,
                    project_id,
                    project_name));
    resolved.push_back({id, name, value});
  }
  return resolved;
}

std::vector<std::uint64_t> resolve_redmine_watcher_ids(const api::Redmine& redmine,
                                                       const std::vector<std::string>& watchers,
                                                       std::uint64_t project_id,
                                                       const std::string& project_name) {
  std::vector<std::uint64_t> ids;
  for (const std::string& watcher : watchers) {
    // Watchers use the same lookup as the assignee. An empty result means no match; an exception
    // is a failed request and passes through unwrapped.
    const auto id = redmine::resolve_redmine_assignee_id(redmine, project_id, watcher);
    if (!id) {
      exit_with_error_line(fmt::format(
          "Could not find watcher {} in project {} ({})", watcher, project_id, project_name));
    }
    // Reading *id relies on exit_with_error_line not returning.
    ids.push_back(*id);
  }
  return ids;
}

ResolvedTarget resolve_target(const api::Redmine& redmine, const options::RedmineOptions& options) {
  ResolvedTarget target;
  target.user_id =
      or_text_error([&] { return redmine::whoami(redmine); }, "Could not load my account data");
  // Has to come before category, custom fields, assignee and watchers, which are looked up within
  // this project.
  auto project = or_text_error(
      [&] { return redmine::resolve_redmine_project_id(redmine, options.project_id_or_name); },
      "Could not resolve the project id");
  target.project_id = project.id;
  target.project_name = std::move(project.name);
  target.tracker_id = or_text_error(
      [&] { return redmine::resolve_redmine_tracker_id(redmine, options.tracker_name); },
      "Could not resolve the tracker id");
  // Compares the typed name exactly, so "inbox" gives false.
  target.tracker_is_inbox = options.tracker_name == "Inbox";
  // An option that was not given costs no request, and its field keeps the default from
  // ResolvedTarget.
  if (options.priority) {
    target.priority_id = or_text_error(
        [&] { return redmine::resolve_redmine_priority_id(redmine, *options.priority); },
        "Could not resolve issue priority id");
  }
  if (options.category) {
    // The lambda reads target.project_id, so the assignment above has to have happened already.
    target.category_id = or_text_error(
        [&] {
          return redmine::resolve_redmine_issue_category_id(
              redmine, target.project_id, *options.category);
        },
        fmt::format("Could not resolve issue category id for category name {} in project {} ({})",
                    *options.category,
                    target.project_id,
                    target.project_name));
  }
  if (options.custom_fields) {
    target.custom_fields = resolve_redmine_custom_fields(
        redmine, *options.custom_fields, target.project_id, target.project_name);
  }
  if (options.assignee_name) {
    target.assignee_id =
        redmine::resolve_redmine_assignee_id(redmine, target.project_id, *options.assignee_name);
    // Only an assignee that was asked for can end the run here; without the option the id simply
    // stays empty.
    if (!target.assignee_id) {
      exit_with_error_line(fmt::format("Could not find assignee {} in project {} ({})",
                                       *options.assignee_name,
                                       target.project_id,
                                       target.project_name));
    }
  }
  // No check is needed for an empty list: the loop does nothing and returns no ids.
  target.watcher_ids = resolve_redmine_watcher_ids(
      redmine, options.watchers, target.project_id, target.project_name);
  return target;
}

} // namespace ferrycat
