/*
 * Declares six required command-line arguments, reads their parsed values into a
 * ContentSelectOptions and writes that for debugging. augment_args and from_arg_matches_mut are
 * tied together by the id strings and the value types, so an argument that is renamed or given
 * another parser must change in both.
 */
#include "src/options/content_select_options.hpp"

#include "src/options/value_parsers.hpp"

namespace ferrycat::options {

using platform::cli::Arg;

// The command comes in by value, so the arguments are added to the function's own object and the
// caller has to use the returned one.
platform::cli::Command ContentSelectOptions::augment_args(platform::cli::Command command) {
  command
      .arg(Arg{.id = "mailing_type",
               .long_name = "mailing-type",
               .value_name = "MAILING_TYPE",
               .help = "the mailing type to check",
               .required = true,
               .possible_values = possible_values<MailingType>(k_mailing_types)})
      .arg(Arg{.id = "sent_status",
               .long_name = "sent-status",
               .value_name = "SENT_STATUS",
               .help = "the sent status to filter on, usually you want not sent for production "
                       "but sent can be useful for testing",
               .required = true,
               .possible_values = possible_values<SentStatus>(k_sent_states)})
      .arg(Arg{.id = "frontend_id",
               .long_name = "frontend-id",
               .value_name = "FRONTEND_ID",
               .help = "the frontend id to check",
               .required = true,
               .parser = parse_u64})
      .arg(Arg{.id = "limit",
               .long_name = "limit",
               .value_name = "LIMIT",
               .help = "the limit to use",
               .required = true,
               .parser = parse_u64})
      .arg(Arg{.id = "state_file",
               .long_name = "state-file",
               .value_name = "STATE_FILE",
               .help = "the state file that stores the previous result",
               .required = true,
               .parser = parse_non_empty_path,
               .raw_bytes = true})
      .arg(Arg{.id = "max_age",
               .long_name = "max-age",
               .value_name = "MAX_AGE",
               .help = "create a ticket if mailings exist that are older than this",
               .required = true,
               .parser = [](std::string_view text) {
                 // std::any keeps the exact type put into it, which must be the
                 // human_duration::Duration that from_arg_matches_mut asks for.
                 return std::any(human_duration::parse_human_duration(text));
               }});
  return command;
}

ContentSelectOptions
ContentSelectOptions::from_arg_matches_mut(platform::cli::ArgMatches& matches) {
  // No field has a fallback, because every argument is declared as required. The type in each call
  // has to fit the argument's declaration: frontend_id and limit go through parse_u64 and are read
  // as std::uint64_t, while mailing_type and sent_status use the enum given to possible_values.
  ContentSelectOptions options;
  options.mailing_type = matches.remove_required<MailingType>("mailing_type");
  options.sent_status = matches.remove_required<SentStatus>("sent_status");
  options.frontend_id = matches.remove_required<std::uint64_t>("frontend_id");
  options.limit = matches.remove_required<std::uint64_t>("limit");
  options.state_file = matches.remove_required<std::filesystem::path>("state_file");
  options.max_age = matches.remove_required<human_duration::Duration>("max_age");
  return options;
}

void ContentSelectOptions::write_debug(platform::debug::Writer& w) const {
  // The fields are written in the order in which the arguments are declared, and the path is
  // passed as a plain string.
  w.record("ContentSelectOptions")
      .field("mailing_type", mailing_type)
      .field("sent_status", sent_status)
      .field("frontend_id", frontend_id)
      .field("limit", limit)
      .field("state_file", state_file.string())
      .field("max_age", max_age)
      .finish();
}

} // namespace ferrycat::options
