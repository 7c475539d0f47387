/*
 * Queries Icinga2 for hosts or services and turns the returned objects into potential Redmine
 * issues. For one object, the custom variables are read into a set of overrides, which may skip
 * the object or replace values that were already resolved for the whole run. Names in overrides
 * are resolved through Redmine, the project first because later look-ups are made within it. The
 * description and subject are then put together and the issue is appended to the caller's list. An
 * override that cannot be resolved stops the collection instead of falling back to the run's
 * value.
 */
#include "src/icinga2/branch.hpp"

#include "icinga2_client/api/blocking.hpp"
#include "icinga2_client/api/query.hpp"
#include "icinga2_client/config.hpp"
#include "platform/debug/debug.hpp"
#include "platform/env/variable.hpp"
#include "platform/http/error.hpp"
#include "platform/json/value.hpp"
#include "platform/log/log.hpp"
#include "src/icinga2/custom_vars.hpp"
#include "src/icinga2/markup.hpp"
#include "src/redmine/resolve.hpp"
#include "src/source/text_error.hpp"

#include <fmt/format.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace ferrycat::icinga2 {

namespace {

namespace api = redmine_client::api;
namespace client = icinga2_client;
using client::types::enums::IcingaAcknowledgementType;
using client::types::enums::IcingaServiceState;

constexpr std::string_view k_target = "ferrycat";

// The twelve custom variables, each only when its value has the expected JSON type.
struct Overrides {
  // Three states matter: absent and true both let the object through, and only an explicit false
  // skips it.
  std::optional<bool> create_issues;
  std::optional<std::string> instance;
  std::optional<std::string> project;
  std::optional<std::string> tracker;
  std::optional<std::string> priority;
  std::optional<std::string> category;
  // Maps custom field names to values. An empty object is kept, so that the log can tell it apart
  // from a missing variable.
  std::optional<nlohmann::json> custom_fields;
  std::optional<std::string> assignee;
  // An element that is not a string is kept as an absent element: it ends the run later.
  std::optional<std::vector<std::optional<std::string>>> watchers;
  std::optional<std::string> description_prefix;
  std::optional<std::string> description_suffix;
  std::optional<bool> private_issues;
};

// Null means that there are no variables or none of that name. Otherwise the pointer refers into
// vars and is valid only while that map keeps the entry. A variable set to JSON null is still
// found, and the callers' type checks turn it away.
const nlohmann::json* find(const CustomVars& vars, std::string_view name) {
  if (!vars) {
    return nullptr;
  }
  const auto found = vars->find(std::string(name));
  return found == vars->end() ? nullptr : &found->second;
}

// A value of another type counts as missing, without an error: a redmineProject of 42 instead of
// "42" leaves the run's project in place.
std::optional<std::string> text_var(const CustomVars& vars, std::string_view name) {
  const auto* value = find(vars, name);
  return value != nullptr && value->is_string() ? std::optional(value->get<std::string>())
                                                : std::nullopt;
}

std::optional<bool> flag_var(const CustomVars& vars, std::string_view name) {
  const auto* value = find(vars, name);
  return value != nullptr && value->is_boolean() ? std::optional(value->get<bool>()) : std::nullopt;
}

Overrides read_overrides(const CustomVars& vars) {
  Overrides o;
  o.create_issues = flag_var(vars, "createRedmineIssues");
  o.instance = text_var(vars, "redmineInstance");
  o.project = text_var(vars, "redmineProject");
  o.tracker = text_var(vars, "redmineTracker");
  o.priority = text_var(vars, "redmineIssuePriority");
  o.category = text_var(vars, "redmineIssueCategory");
  if (const auto* fields = find(vars, "redmineIssueCustomFields"); fields && fields->is_object()) {
    o.custom_fields = *fields;
  }
  o.assignee = text_var(vars, "redmineAssignee");
  if (const auto* watchers = find(vars, "redmineIssueWatchers"); watchers && watchers->is_array()) {
    // emplace creates the list even when the array is empty, so an empty array differs from a
    // missing variable: it gives the issue no watchers instead of the run's watchers.
    auto& list = o.watchers.emplace();
    for (const auto& element : *watchers) {
      list.push_back(element.is_string() ? std::optional(element.get<std::string>())
                                         : std::nullopt);
    }
  }
  o.description_prefix = text_var(vars, "redmineIssueDescriptionPrefix");
  o.description_suffix = text_var(vars, "redmineIssueDescriptionSuffix");
  o.private_issues = private_issue_custom_var(vars);
  return o;
}

// Called before the skip checks, so the overrides of a skipped object are logged too.
void log_overrides(std::string_view word, const std::string& name, const Overrides& o) {
  const auto line = [&](std::string_view label, const auto& value) {
    FERRY_LOG_DEBUG(
        k_target, "{} {} has {}: {}", word, name, label, platform::debug::to_string(value));
  };
  // The instance is a Redmine URL and may carry a password.
  line("redmine instance",
       o.instance ? std::optional(platform::http::mask_url_password(*o.instance)) : std::nullopt);
  line("redmine project", o.project);
  line("redmine tracker", o.tracker);
  line("redmine issue priority", o.priority);
  line("redmine issue category", o.category);
  line("redmine issue custom fields", o.custom_fields);
  line("redmine assignee", o.assignee);
  line("redmine watchers", o.watchers);
  line("redmine issue description prefix", o.description_prefix);
  line("redmine issue description suffix", o.description_suffix);
  line("create redmine issues", o.create_issues);
  line("create redmine issues as private issues", o.private_issues);
}

// Runs one look-up of an override; whatever it throws is replaced by the fixed text.
template <class F> auto or_text_error(F&& lookup, std::string text) {
  // Only platform::Error and types derived from it are replaced; other exceptions pass through.
  // The text is built by the caller before the look-up runs, so it can mention only what is known
  // by then.
  try {
    return lookup();
  } catch (const platform::Error&) {
    throw TextError(std::move(text));
  }
}

// Stored issue texts were written with every LF replaced, also one after a CR.
std::string with_crlf(std::string_view text) {
  // "a\nb" becomes "a\r\nb", and an existing "\r\n" becomes "\r\r\n". The reserved size is a lower
  // bound, as one character is added for each LF.
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '\n') {
      out.push_back('\r');
    }
    out.push_back(c);
  }
  return out;
}

api::custom_fields::CustomField custom_field_from_custom_variable(const api::Redmine& redmine,
                                                                  std::uint64_t project_id,
                                                                  const std::string& project_name,
                                                                  const std::string& name,
                                                                  const nlohmann::json& value) {
  // The name is resolved before the value is checked, so an unknown field is reported first even
  // when its value has the wrong type as well.
  const std::uint64_t id = or_text_error(
      [&] { return redmine::resolve_redmine_custom_field_id(redmine, project_id, name); },
      fmt::format("Could not resolve custom field id for name {} in project {} ({})",
                  name,
                  project_id,
                  project_name));
  // Numbers, booleans and null are not converted to text: a value of 5 raises the error, "5" is
  // accepted.
  if (!value.is_string()) {
    throw TextError(fmt::format("Value for custom field {} is not a string", name));
  }
  return {id, name, value.get<std::string>()};
}

std::uint64_t watcher_id_from_custom_variable(const api::Redmine& redmine, std::uint64_t project_id,
                                              const std::string& project_name,
                                              const std::optional<std::string>& watcher) {
  if (!watcher) {
    exit_with_error_line("Watcher from LDAP was not a string");
  }
  // Watchers go through the assignee look-up of the same project. Errors thrown by the look-up are
  // passed on unchanged, and only an empty result gets the message below.
  const auto id = redmine::resolve_redmine_assignee_id(redmine, project_id, *watcher);
  if (!id) {
    exit_with_error_line(fmt::format(
        "Could not find watcher {} in project {} ({})", *watcher, project_id, project_name));
  }
  // Dereferencing relies on exit_with_error_line not returning when id is empty.
  return *id;
}

// Tells whether a new issue may be opened for the object. A downtime, an acknowledgement or a
// missing check result rules it out whatever the state is: a critical object with a downtime depth
// of 1 gives false. Hosts and services are judged by the same state enum.
bool asks_for_action(const client::types::common::IcingaCheckable& checkable) {
  if (checkable.downtime_depth != 0 ||
      checkable.acknowledgement != IcingaAcknowledgementType::None ||
      !checkable.last_check_result) {
    return false;
  }
  const IcingaServiceState state = checkable.last_check_result->state;
  return state == IcingaServiceState::Warning || state == IcingaServiceState::Critical ||
         state == IcingaServiceState::Unreachable;
}

// The two overloads let the shared template build either subject. With the issue subject "Alert",
// host "web1" gives "Alert - web1", and its service "disk" gives "Alert - web1 - disk".
std::string subject_of(const SourceContext& source, const HostResult& host) {
  return fmt::format("{} - {}", source.redmine_options.issue_subject, host.attrs.display_name);
}

std::string subject_of(const SourceContext& source, const ServiceResult& service) {
  return fmt::format("{} - {} - {}",
                     source.redmine_options.issue_subject,
                     service.attrs.host_name.text,
                     service.attrs.display_name);
}

// Overloaded on the result type, like subject_of, so that potential_issue_of needs no branch for
// hosts and services.
void write_description(std::string& text, markup::MarkupFormat format,
                       std::string_view frontend_url, const HostResult& host) {
  write_icinga_host_as_markup(text, format, frontend_url, host);
}

void write_description(std::string& text, markup::MarkupFormat format,
                       std::string_view frontend_url, const ServiceResult& service) {
  write_icinga_service_as_markup(text, format, frontend_url, service);
}

// The potential issue of one object, or nothing when its custom variables skip it.
template <class Result>
std::optional<PotentialIssue> potential_issue_of(const SourceContext& source, std::string_view word,
                                                 std::string_view frontend_url,
                                                 const Result& object) {
  const auto& checkable = object.attrs.checkable;
  const CustomVars& vars = checkable.custom_var.vars;
  const std::string& name = object.name;
  const Overrides o = read_overrides(vars);
  log_overrides(word, name, o);

  // Comparing the optional itself matters: an empty optional is not equal to false, so an object
  // without the variable goes on. Writing !o.create_issues would instead test for absence.
  if (o.create_issues == false) {
    FERRY_LOG_INFO(
        k_target, "Skipping {} {} because it has custom var createRedmineIssues=false", word, name);
    return std::nullopt;
  }
  // REDMINE_URL is read only for an object that names an instance. The comparison is an exact
  // string match, so a trailing slash on one side alone is enough to skip the object.
  if (o.instance) {
    const std::string redmine_url =
        platform::env::require_utf8(source.run.environment, "REDMINE_URL");
    if (*o.instance != redmine_url) {
      FERRY_LOG_INFO(k_target,
                     "Skipping {} {} because the custom var redmineInstance={} does not match the "
                     "configured REDMINE_URL={} for this run",
                     word,
                     name,
                     platform::http::mask_url_password(*o.instance),
                     platform::http::mask_url_password(redmine_url));
      return std::nullopt;
    }
  }

  const ResolvedTarget& target = source.target;
  const options::RedmineOptions& cli = source.redmine_options;
  PotentialIssue issue;
  issue.user_id = target.user_id;

  // These start as the run's project and may be replaced just below. The look-ups for category,
  // custom fields, assignee and watchers use these variables, so the project has to be settled
  // before them.
  std::uint64_t project_id = target.project_id;
  std::string project_name = target.project_name;
  if (o.project) {
    FERRY_LOG_DEBUG(k_target,
                    "Using project from icinga custom variables ({}) instead of CLI parameter ({})",
                    *o.project,
                    cli.project_id_or_name);
    auto project = or_text_error(
        [&] { return redmine::resolve_redmine_project_id(source.redmine, *o.project); },
        fmt::format("Could not resolve the project id {}", *o.project));
    project_id = project.id;
    project_name = std::move(project.name);
  } else {
    FERRY_LOG_DEBUG(k_target,
                    "Using project from CLI parameter ({}) since there is no custom variable",
                    cli.project_id_or_name);
  }
  issue.project_id = project_id;

  if (o.tracker) {
    FERRY_LOG_DEBUG(k_target,
                    "Using tracker from icinga custom variables ({}) instead of CLI parameter ({})",
                    *o.tracker,
                    cli.tracker_name);
    issue.tracker_id = or_text_error(
        [&] { return redmine::resolve_redmine_tracker_id(source.redmine, *o.tracker); },
        fmt::format("Could not resolve the tracker id {}", *o.tracker));
    // The comparison is exact, so "inbox" does not count as the inbox tracker. The run's own flag
    // is not consulted here, because it describes the tracker that was replaced.
    issue.tracker_is_inbox = *o.tracker == "Inbox";
  } else {
    FERRY_LOG_DEBUG(k_target,
                    "Using tracker from CLI parameter ({}) since there is no custom variable",
                    cli.tracker_name);
    issue.tracker_id = target.tracker_id;
    issue.tracker_is_inbox = target.tracker_is_inbox;
  }

  if (o.priority) {
    FERRY_LOG_DEBUG(
        k_target,
        "Using issue priority from icinga custom variables ({}) instead of CLI parameter ({})",
        *o.priority,
        platform::debug::to_string(cli.priority));
    issue.priority_id = or_text_error(
        [&] { return redmine::resolve_redmine_priority_id(source.redmine, *o.priority); },
        fmt::format("Could not resolve issue priority id {}", *o.priority));
  } else {
    FERRY_LOG_DEBUG(
        k_target,
        "Using issue priority from CLI parameter ({}) since there is no custom variable",
        platform::debug::to_string(cli.priority));
    issue.priority_id = target.priority_id;
  }

  if (o.category) {
    FERRY_LOG_DEBUG(
        k_target,
        "Using issue category from icinga custom variables ({}) instead of CLI parameter ({})",
        *o.category,
        platform::debug::to_string(cli.category));
    issue.category_id = or_text_error(
        [&] {
          // Categories are looked up within a project, so this uses the overriding project when
          // there is one.
          return redmine::resolve_redmine_issue_category_id(
              source.redmine, project_id, *o.category);
        },
        fmt::format("Could not resolve issue category id for category name {} in project {} ({})",
                    *o.category,
                    project_id,
                    project_name));
  } else {
    FERRY_LOG_DEBUG(
        k_target,
        "Using issue category from CLI parameter ({}) since there is no custom variable",
        platform::debug::to_string(cli.category));
    issue.category_id = target.category_id;
  }

  // A non-empty object replaces the run's custom fields as a whole, with no merging. With run
  // fields A and B and a variable that holds only A, the issue gets only A. An empty object counts
  // as no override.
  if (o.custom_fields && !o.custom_fields->empty()) {
    // A JSON object iterates its names in ascending byte order.
    for (const auto& [field, value] : o.custom_fields->items()) {
      issue.custom_fields.push_back(custom_field_from_custom_variable(
          source.redmine, project_id, project_name, field, value));
    }
    FERRY_LOG_DEBUG(k_target,
                    "Using issue custom fields from custom variable ({}) instead of CLI parameter "
                    "({})",
                    platform::debug::to_string(issue.custom_fields),
                    platform::debug::to_string(target.custom_fields));
  } else {
    // Both branches lead to the same fields; only the logged reason differs.
    if (o.custom_fields) {
      FERRY_LOG_DEBUG(
          k_target,
          "Using issue custom fields from CLI parameter ({}) since custom variable is empty",
          platform::debug::to_string(target.custom_fields));
    } else {
      FERRY_LOG_DEBUG(
          k_target,
          "Using issue custom fields from CLI parameter ({}) since there is no custom variable",
          platform::debug::to_string(target.custom_fields));
    }
    issue.custom_fields = target.custom_fields;
  }

  if (o.assignee) {
    FERRY_LOG_DEBUG(k_target,
                    "Using assignee from icinga custom variables ({}) instead of CLI parameter",
                    *o.assignee);
    // No or_text_error here: an empty result means that no such assignee was found and is handled
    // below, while errors from the look-up propagate as they are.
    issue.assignee_id =
        redmine::resolve_redmine_assignee_id(source.redmine, project_id, *o.assignee);
    if (!issue.assignee_id) {
      exit_with_error_line(fmt::format(
          "Could not find assignee {} in project {} ({})", *o.assignee, project_id, project_name));
    }
  } else {
    FERRY_LOG_DEBUG(k_target,
                    "Using assignee from CLI parameter since there is no custom variable");
    issue.assignee_id = target.assignee_id;
  }

  // Unlike the custom fields, an empty list is a valid override and leaves watcher_ids empty. A
  // single watcher that cannot be resolved ends the run.
  if (o.watchers) {
    FERRY_LOG_DEBUG(k_target,
                    "Using watchers from icinga custom variables ({}) instead of CLI parameter",
                    platform::debug::to_string(*o.watchers));
    for (const auto& watcher : *o.watchers) {
      issue.watcher_ids.push_back(
          watcher_id_from_custom_variable(source.redmine, project_id, project_name, watcher));
    }
  } else {
    issue.watcher_ids = target.watcher_ids;
  }

  // The order is fixed: command-line prefix, prefix from the variable, object markup, suffix from
  // the variable, command-line suffix. The optional pieces bring their own line breaks, so leaving
  // one out adds no extra gap. Only the two texts from variables pass through with_crlf; those
  // from the options are appended as they are.
  std::string& text = issue.text;
  text.append(cli.prefix).append("\r\n\r\n\r\n");
  if (o.description_prefix) {
    text.append(with_crlf(*o.description_prefix)).append("\r\n\r\n\r\n");
  }
  write_description(text, cli.markup_format, frontend_url, object);
  if (o.description_suffix) {
    text.append("\r\n\r\n").append(with_crlf(*o.description_suffix)).append("\r\n");
  }
  text.append("\r\n\r\n").append(cli.suffix).append("\r\n");

  issue.subject = subject_of(source, object);
  // The decision is made from the variables and the command-line default together;
  // o.private_issues serves only for the log.
  issue.create_private_issue = create_private_issue(vars, cli.create_private_issue);
  // An object that asks for no action still yields an issue, with this flag false, so the caller
  // sees it too and can tell the two cases apart.
  issue.create_if_missing = asks_for_action(checkable);
  return issue;
}

template <class Answer, class Builder>
void collect(const SourceContext& source, client::api::blocking::Icinga2& icinga2,
             std::string_view frontend_url, client::types::enums::IcingaObjectType object_type,
             const std::string& filter, const std::vector<options::FilterVar>& filter_vars,
             std::string_view kind, std::string_view word,
             std::vector<PotentialIssue>& potential_issues) {
  client::types::filter::IcingaFilter query_filter{object_type, filter, {}};
  // A repeated name: the later value wins.
  for (const auto& [name, value] : filter_vars) {
    // insert_or_assign is what makes the later value win: after x=1 and x=2 the filter holds x=2,
    // whereas insert would have kept 1.
    query_filter.filter_vars.insert_or_assign(name, value);
  }
  Builder builder;
  builder.filter(std::move(query_filter));
  const auto answer = icinga2.template rest<Answer>(builder.build());
  FERRY_LOG_DEBUG(k_target, "Got icinga2 {}:\n{}", kind, platform::debug::to_pretty_string(answer));
  // Issues keep the order of the answer, and skipped objects leave no gap. If an object throws,
  // the issues appended before it remain in the caller's vector.
  for (const auto& object : answer.results) {
    if (auto issue = potential_issue_of(source, word, frontend_url, object)) {
      potential_issues.push_back(std::move(*issue));
    }
  }
}

} // namespace

// Sets up the client and reads the frontend URL before the object query is sent. The host and
// service branches differ only in the answer and builder types, the filter source and the words
// used in the log.
void collect_icinga2_issues(const SourceContext& source, const options::Icinga2Options& icinga2,
                            std::vector<PotentialIssue>& potential_issues) {
  FERRY_LOG_INFO(k_target, "Querying Icinga2 API");
  const auto settings = client::config::Icinga2Instance::from_env(source.run.environment);
  auto icinga2_client = client::api::blocking::Icinga2::from_instance_config(settings);
  const std::string frontend_url =
      platform::env::require_utf8(source.run.environment, "ICINGA2_FRONTEND_URL");
  using client::types::enums::IcingaObjectType;
  if (const auto* host = std::get_if<options::Icinga2HostOptions>(&icinga2)) {
    collect<client::types::query::HostsAnswer,
            client::api::query::monitoring_objects::host::ListHostsBuilder>(source,
                                                                            icinga2_client,
                                                                            frontend_url,
                                                                            IcingaObjectType::Host,
                                                                            host->filter,
                                                                            host->filter_vars,
                                                                            "hosts",
                                                                            "Icinga2 host",
                                                                            potential_issues);
  } else {
    // std::get throws if the variant holds neither hosts nor services, so a further alternative
    // would need its own branch above.
    const auto& service = std::get<options::Icinga2ServiceOptions>(icinga2);
    collect<client::types::query::ServicesAnswer,
            client::api::query::monitoring_objects::service::ListServicesBuilder>(
        source,
        icinga2_client,
        frontend_url,
        IcingaObjectType::Service,
        service.filter,
        service.filter_vars,
        "services",
        "Icinga2 service",
        potential_issues);
  }
}

} // namespace ferrycat::icinga2
