/*
 * Declares the Redmine arguments that the root command shares among all tools, reads them back
 * into a RedmineOptions record and prints that record for debugging. augment_args defines ids,
 * parsers and defaults, and from_arg_matches_mut asks for the same ids with the types those
 * parsers produce. Project, tracker and subject are required and the markup format has a default;
 * what happens to the other arguments when they are absent is decided in the read function.
 */
#include "src/options/redmine_options.hpp"

#include "src/options/markup_format_values.hpp"

#include <fmt/format.h>

namespace ferrycat::options {

namespace {

using platform::cli::Action;
using platform::cli::Arg;

// Computed once per process, the first time the group is built.
const std::string& default_markup_format() {
  // Takes the spelling from the markup table, so the default `textile` cannot drift from the
  // accepted values. The static keeps the returned reference valid until the program ends.
  static const std::string value(cli_value(markup::MarkupFormat::Textile));
  return value;
}

} // namespace

// Unlike parse_key_value of the icinga2 options, the value stays plain text: `size=1` gives the
// string "1", not a number.
std::pair<std::string, std::string> parse_key_val(std::string_view text) {
  const std::size_t eq = text.find('=');
  if (eq == std::string_view::npos) {
    throw platform::cli::InvalidValue(fmt::format("invalid KEY=value: no `=` found in `{}`", text));
  }
  // Only the first `=` separates, so `note=a=b` gives `note` and `a=b`. Both sides may be empty:
  // `note=` yields an empty value and `=x` an empty name.
  return {std::string(text.substr(0, eq)), std::string(text.substr(eq + 1))};
}

// Adds the arguments to the given command and returns it. The caller moves its root command in and
// assigns the result back, so the additions are lost if the return value is ignored.
platform::cli::Command RedmineOptions::augment_args(platform::cli::Command command) {
  // Lists the ids of the twelve arguments defined below. An argument that is added, removed or
  // renamed must be changed here, in its definition and in from_arg_matches_mut.
  command.group({.id = "RedmineOptions",
                 .members = {"project_id_or_name",
                             "tracker_name",
                             "priority",
                             "category",
                             "custom_fields",
                             "assignee_name",
                             "watchers",
                             "issue_subject",
                             "prefix",
                             "suffix",
                             "create_private_issue",
                             "markup_format"}});
  // The ids follow the record's fields and often differ from what the user types: `--project` has
  // the id `project_id_or_name` and `--watcher` the id `watchers`. Short names must be unique
  // within the root command; `p`, `t`, `a` and `s` are taken here.
  command
      .arg(Arg{.id = "project_id_or_name",
               .long_name = "project",
               .short_name = 'p',
               .value_name = "PROJECT_ID_OR_NAME",
               .help = "The redmine project in which the issue should be created",
               .required = true})
      .arg(Arg{.id = "tracker_name",
               .long_name = "tracker",
               .short_name = 't',
               .value_name = "TRACKER_NAME",
               .help = "The redmine tracker in which the issue should be created",
               .required = true})
      .arg(Arg{.id = "priority",
               .long_name = "priority",
               .value_name = "PRIORITY",
               .help = "The priority for the issue to be created"})
      .arg(Arg{.id = "category",
               .long_name = "category",
               .value_name = "CATEGORY_NAME",
               .help = "The issue category for the issue to be created"})
      .arg(Arg{.id = "custom_fields",
               .long_name = "custom-field",
               .value_name = "FIELD_NAME=FIELD_VALUE",
               .help = "Private fields to set on issues to be created",
               .parser = [](std::string_view text) { return std::any(parse_key_val(text)); }})
      .arg(Arg{.id = "assignee_name",
               .long_name = "assignee",
               .short_name = 'a',
               .value_name = "ASSIGNEE_NAME",
               .help = "The redmine user or group to which the issue should be assigned (only "
                       "used if a new issue is created), must be the name as shown in the "
                       "Redmine interface (display name, not login)"})
      .arg(Arg{.id = "watchers",
               .long_name = "watcher",
               .action = Action::Append,
               .value_name = "WATCHER_NAME",
               .help = "A redmine user or group that should be added as a watch to any newly "
                       "created issue, must be the name as shown in the Redmine interface "
                       "(display name, not login)"})
      .arg(Arg{.id = "issue_subject",
               .long_name = "subject",
               .short_name = 's',
               .value_name = "ISSUE_SUBJECT",
               .help = "The subject of the issue to be created or updated, for tools that can "
                       "create multiple issues (e.g. deptrack) this is the prefix for the subject",
               .required = true})
      .arg(Arg{.id = "prefix",
               .long_name = "prefix",
               .value_name = "PREFIX",
               .help = "The text to put in the issue description or comment before the tool "
                       "output"})
      .arg(Arg{.id = "suffix",
               .long_name = "suffix",
               .value_name = "SUFFIX",
               .help = "The text to put in the issue description or comment after the tool "
                       "output"})
      .arg(Arg{.id = "create_private_issue",
               .long_name = "create-private-issue",
               .action = Action::SetTrue,
               .help = "Create a private issue instead of a public one, does not affect "
                       "searching for existing issues"})
      .arg(Arg{.id = "markup_format",
               .long_name = "markup-format",
               .value_name = "MARKUP_FORMAT",
               .help = "The markup syntax to generate; must match the target Redmine server's "
                       "text formatting setting (textile or common_mark/markdown)",
               .default_value = default_markup_format(),
               .possible_values = possible_values<markup::MarkupFormat>(k_markup_formats)});
  return command;
}

// Takes the root matches, not those of a subcommand, and removes values from them as it reads.
RedmineOptions RedmineOptions::from_arg_matches_mut(platform::cli::ArgMatches& matches) {
  RedmineOptions options;
  options.project_id_or_name = matches.remove_required<std::string>("project_id_or_name");
  options.tracker_name = matches.remove_required<std::string>("tracker_name");
  // Priority, category and assignee keep the difference between not given and given, so later code
  // can tell an absent option from an empty text.
  options.priority = matches.remove_one<std::string>("priority");
  options.category = matches.remove_one<std::string>("category");
  // The pair type must be the one parse_key_val returns, because that is what the argument's
  // parser stores in std::any.
  if (auto field = matches.remove_one<std::pair<std::string, std::string>>("custom_fields")) {
    // The optional is empty at first, so the container has to be created before something can be
    // inserted. Without `--custom-field` it stays unset rather than becoming an empty container.
    options.custom_fields.emplace();
    options.custom_fields->insert(std::move(*field));
  }
  options.assignee_name = matches.remove_one<std::string>("assignee_name");
  // Holds one entry for each `--watcher` given.
  options.watchers = matches.remove_many<std::string>("watchers");
  options.issue_subject = matches.remove_required<std::string>("issue_subject");
  // For prefix and suffix an absent option and an empty text are the same: both end up as an empty
  // string.
  options.prefix = matches.remove_one<std::string>("prefix").value_or("");
  options.suffix = matches.remove_one<std::string>("suffix").value_or("");
  // A missing value counts as false, so issues are public unless the flag is given.
  options.create_private_issue = matches.remove_one<bool>("create_private_issue").value_or(false);
  // Arrives as the enumerator from the value table, so the text is not compared again here:
  // `markdown` is already MarkupFormat::Markdown.
  options.markup_format = matches.remove_required<markup::MarkupFormat>("markup_format");
  return options;
}

// A new field of the record appears in debug output only after it is added to this chain.
void RedmineOptions::write_debug(platform::debug::Writer& w) const {
  w.record("RedmineOptions")
      .field("project_id_or_name", project_id_or_name)
      .field("tracker_name", tracker_name)
      .field("priority", priority)
      .field("category", category)
      .field("custom_fields", custom_fields)
      .field("assignee_name", assignee_name)
      .field("watchers", watchers)
      .field("issue_subject", issue_subject)
      .field("prefix", prefix)
      .field("suffix", suffix)
      .field("create_private_issue", create_private_issue)
      .field("markup_format", markup_format)
      .finish();
}

} // namespace ferrycat::options
