/*
 * Runs npm twice and turns its output into a typed report. The version text from the first run is
 * trimmed and compared with 7.0.0 to choose the report format, and the second run's output is then
 * read in that format. An unsuccessful audit run is treated as an answer, not as an error: it sets
 * the indication, and the report is read all the same.
 */
#include "npm_reports/audit.hpp"

#include "npm_reports/error.hpp"
#include "npm_reports/run.hpp"
#include "platform/log/log.hpp"
#include "platform/version/version.hpp"

#include <array>

namespace npm_reports::audit {

namespace {

constexpr std::string_view k_target = "npm_reports::audit";

// The length of the Unicode white space character at the start of `text`, or 0.
std::size_t leading_space(std::string_view text) {
  if (text.empty()) {
    return 0;
  }
  const auto c = static_cast<unsigned char>(text[0]);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) {
    return 1;
  }
  // The first two take two bytes in UTF-8 and the others three, which is where the limit of 3 in
  // trailing_space comes from.
  static constexpr std::array<std::string_view, 19> k_wide = {"\u0085",
                                                              "\u00A0",
                                                              "\u1680",
                                                              "\u2000",
                                                              "\u2001",
                                                              "\u2002",
                                                              "\u2003",
                                                              "\u2004",
                                                              "\u2005",
                                                              "\u2006",
                                                              "\u2007",
                                                              "\u2008",
                                                              "\u2009",
                                                              "\u200A",
                                                              "\u2028",
                                                              "\u2029",
                                                              "\u202F",
                                                              "\u205F",
                                                              "\u3000"};
  for (std::string_view space : k_wide) {
    if (text.starts_with(space)) {
      return space.size();
    }
  }
  return 0;
}

std::size_t trailing_space(std::string_view text) {
  // Every white space character is one, two or three bytes long.
  for (std::size_t n = 1; n <= 3 && n <= text.size(); ++n) {
    std::string_view tail = text.substr(text.size() - n);
    // The whole tail must be one white space character. For a text ending in " x", the tail of
    // length 2 starts with a space, but the result 1 differs from 2, so nothing is cut.
    if (leading_space(tail) == n) {
      return n;
    }
  }
  return 0;
}

// Returns a view into `text`, so the caller must keep the underlying bytes alive. Each round
// removes at least one byte and an empty text yields 0, so both loops end. "10.2.3\n" becomes
// "10.2.3".
std::string_view trim(std::string_view text) {
  while (std::size_t n = leading_space(text)) {
    text.remove_prefix(n);
  }
  while (std::size_t n = trailing_space(text)) {
    text.remove_suffix(n);
  }
  return text;
}

} // namespace

void NpmAuditData::write_debug(platform::debug::Writer& w) const {
  if (const auto* v1 = std::get_if<NpmAuditDataV1>(this)) {
    w.tuple("Version1").field(*v1).finish();
  } else {
    w.tuple("Version2").field(std::get<NpmAuditDataV2>(*this)).finish();
  }
}

int report_format_for(std::string_view version_text) {
  namespace version = platform::version;
  const auto npm_version = version::parse_semver(version_text);
  // A text that does not parse is no error here; it falls back to the newer format.
  if (!npm_version) {
    FERRY_LOG_DEBUG(k_target, "Could not parse npm version, defaulting to report format 2");
    return 2;
  }
  FERRY_LOG_DEBUG(k_target, "Got version {} from npm --version", version::display(*npm_version));
  // Parsed once, on the first call. The literal is a valid version, so the result can be
  // dereferenced unchecked.
  static const version::Version k_first_v2 = *version::parse_semver("7.0.0");
  // The comparison is strict: 6.14.18 gives format 1, while 7.0.0 itself gives format 2.
  if (std::is_lt(version::compare(*npm_version, k_first_v2))) {
    FERRY_LOG_DEBUG(k_target,
                    "Dealing with npm before version {}, using report format 1",
                    version::display(k_first_v2));
    return 1;
  }
  FERRY_LOG_DEBUG(k_target,
                  "Dealing with npm version {} or above, using report format 2",
                  version::display(k_first_v2));
  return 2;
}

// Any `format` other than 1 is read as format 2. Both formats share the same read options.
NpmAuditData read_report(int format, std::string_view text) {
  const auto options = detail::report_read_options();
  try {
    if (format == 1) {
      return platform::json::read_text<NpmAuditDataV1>(text, options);
    }
    return platform::json::read_text<NpmAuditDataV2>(text, options);
  } catch (const platform::json::Error& error) {
    // Wraps the JSON error in this library's own type, so callers of audit need not catch the JSON
    // layer's errors.
    throw Error::json_path(error);
  }
}

std::pair<IndicatedUpdateRequirement, NpmAuditData>
audit(const platform::process::Options& process) {
  auto probe = detail::run_npm({"--version"}, process);
  std::string_view version_text = trim(detail::strict_utf8(probe.out));
  FERRY_LOG_DEBUG(k_target, "Got version string {} from npm --version", version_text);
  int format = report_format_for(version_text);
  FERRY_LOG_DEBUG(k_target, "Using report format {}", format);

  auto output = detail::run_npm({"audit", "--json"}, process);
  auto indication = IndicatedUpdateRequirement::UpToDate;
  // npm's unsuccessful end is logged and recorded, but does not stop the function, since the
  // report on standard output is still wanted.
  if (!output.status.success()) {
    detail::log_unsuccessful_run(k_target, "npm audit", output);
    indication = IndicatedUpdateRequirement::UpdateRequired;
  }
  // Reading can still throw after the indication is set. An unsuccessful run whose output is not a
  // readable report therefore ends in an error, not in `UpdateRequired`.
  return {indication, read_report(format, detail::strict_utf8(output.out))};
}

} // namespace npm_reports::audit
