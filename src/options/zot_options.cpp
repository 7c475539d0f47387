/*
 * Defines the command-line options for checking a repository in Zot and the conversions around the
 * severity scale. as_str() is the base of the other two: abbreviation() cuts its text and
 * severity_from_zot() compares against it, so a changed display text also changes which registry
 * text is recognised. The command-line spellings come from k_severities and do not depend on it.
 */
#include "src/options/zot_options.hpp"

namespace ferrycat::options {

using platform::cli::Arg;

std::string_view as_str(Severity severity) {
  switch (severity) {
  case Severity::Unknown:
    return "UNKNOWN";
  case Severity::Low:
    return "LOW";
  case Severity::Medium:
    return "MEDIUM";
  case Severity::High:
    return "HIGH";
  case Severity::Critical:
    return "CRITICAL";
  }
  // Reached just for a value outside the five enumerators, such as one made by a cast; with no
  // default label the compiler can point out an enumerator missing from the switch.
  return "UNKNOWN";
}

std::string_view abbreviation(Severity severity) {
  return as_str(severity).substr(0, 1);
}

Severity severity_from_zot(std::optional<std::string_view> severity) {
  if (!severity) {
    return Severity::Unknown;
  }
  std::string upper(*severity);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  // Unknown is not in the list because the return below gives it anyway. "High" becomes "HIGH" and
  // matches, while "HIGH " with a trailing blank ends as Unknown.
  for (const auto known : {Severity::Low, Severity::Medium, Severity::High, Severity::Critical}) {
    if (upper == as_str(known)) {
      return known;
    }
  }
  return Severity::Unknown;
}

platform::cli::Command ZotOptions::augment_args(platform::cli::Command command) {
  command.group({.id = "ZotOptions", .members = {"repository", "tag_regex", "min_severity"}});
  command
      .arg(Arg{.id = "repository",
               .long_name = "repository",
               .value_name = "REPOSITORY",
               .help = "the repository in Zot to check, e.g. qorp/debian (one ticket per "
                       "repository)",
               .required = true})
      .arg(Arg{.id = "tag_regex",
               .long_name = "tag-regex",
               .value_name = "TAG_REGEX",
               .help = "regular expression the tags to check have to match completely, without "
                       "it the image tagged `latest` (and its other tags) is checked"})
      .arg(Arg{.id = "min_severity",
               .long_name = "min-severity",
               .value_name = "MIN_SEVERITY",
               .help = "the minimum severity of the CVEs listed (and of those that cause a new "
                       "ticket to be created)",
               .default_value = std::string(k_severities[0].cli),
               .possible_values = possible_values<Severity>(k_severities)});
  command.about("Options for the zot subcommand");
  return command;
}

ZotOptions ZotOptions::from_arg_matches_mut(platform::cli::ArgMatches& matches) {
  ZotOptions options;
  options.repository = matches.remove_required<std::string>("repository");
  options.tag_regex = matches.remove_one<std::string>("tag_regex");
  // Can be read as required because the argument declares a default, the first k_severities entry
  // `unknown`; `tag_regex` has none and stays empty when absent.
  options.min_severity = matches.remove_required<Severity>("min_severity");
  return options;
}

void ZotOptions::write_debug(platform::debug::Writer& w) const {
  w.record("ZotOptions")
      .field("repository", repository)
      .field("tag_regex", tag_regex)
      .field("min_severity", min_severity)
      .finish();
}

} // namespace ferrycat::options
