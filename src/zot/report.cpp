/*
 * Turns a finished `ZotRepoReport` into German Markdown by appending to a string of the caller.
 * `write_zot_repo_as_markup` goes through the report once, in its given order, and leaves sorting
 * and filtering to whoever built it. Small functions supply the parts: package groups, shortened
 * titles and digests, encoded paths and CVE links. Lengths are counted in characters, by a pair of
 * UTF-8 helpers that step from lead byte to lead byte, so a cut does not split a character of
 * valid text.
 */
#include "src/zot/report.hpp"

#include "platform/utf8/utf8.hpp"
#include "src/source/text_error.hpp"

#include <fmt/format.h>

namespace ferrycat::zot {

using platform::utf8::whitespace_at;

namespace {

// The byte length of the UTF-8 sequence that begins with `lead`.
std::size_t sequence_length(unsigned char lead) {
  // Tested from the greatest lead byte down, since each range is bounded only from below. "ä"
  // begins with 0xC3 and gives 2; ASCII gives 1.
  if (lead >= 0xF0) {
    return 4;
  }
  if (lead >= 0xE0) {
    return 3;
  }
  if (lead >= 0xC0) {
    return 2;
  }
  return 1;
}

// The first `count` characters (code points) of a UTF-8 text.
std::string_view first_chars(std::string_view text, std::size_t count) {
  // The result is a view into `text` and lives no longer than it. If the last sequence is cut
  // short, `pos` runs past the end and the whole text is returned.
  std::size_t pos = 0;
  for (std::size_t n = 0; n < count && pos < text.size(); ++n) {
    pos += sequence_length(static_cast<unsigned char>(text[pos]));
  }
  return text.substr(0, std::min(pos, text.size()));
}

// Steps by the same rule as `first_chars`, so a text found too long here is cut by the same
// measure there.
std::size_t char_count(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < text.size();
       pos += sequence_length(static_cast<unsigned char>(text[pos]))) {
    ++n;
  }
  return n;
}

std::string code_span(std::string_view text) {
  return fmt::format("`{}`", text);
}

// Expects bare line feeds; a text that already has CR LF would get a second CR.
void append_crlf_lines(std::string& out, std::string_view text) {
  for (const char c : text) {
    if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
}

// Each group is escaped as a whole, while the "<br>" between groups is added outside so that it
// still works as a line break. Absent versions show as "?" and "–", for example "e ? → 3".
std::string package_cell(markup::MarkupFormat format,
                         const std::vector<AffectedPackage>& packages) {
  std::string cell;
  for (const auto& group : group_packages(packages)) {
    if (!cell.empty()) {
      cell += "<br>";
    }
    std::string names;
    for (const auto name : group.names) {
      if (!names.empty()) {
        names += ", ";
      }
      names += name;
    }
    cell += markup::escape_cell(format,
                                fmt::format("{} {} → {}",
                                            names,
                                            group.installed_version.value_or("?"),
                                            group.fixed_version.value_or("–")));
  }
  return cell;
}

} // namespace

void check_markup_format(markup::MarkupFormat format) {
  if (format != markup::MarkupFormat::Markdown) {
    throw TextError("The zot tool only supports Markdown, use --markup-format markdown");
  }
}

void write_zot_repo_as_markup(std::string& out, markup::MarkupFormat format,
                              const ZotRepoReport& report) {
  // Comes before the first append, so `out` is unchanged when the format is refused.
  check_markup_format(format);
  // The repository has to fit into one path segment of the links: "team/app" becomes "team%2Fapp".
  // The visible name keeps its slash.
  const std::string encoded = encode_repository(report.repository);
  // Presence decides, not content: an empty frontend address still gives links, which then begin
  // with "/repo/".
  const std::string repository =
      report.frontend_url ? markup::link(format,
                                         report.repository,
                                         fmt::format("{}/repo/{}", *report.frontend_url, encoded))
                          : code_span(report.repository);
  out += "**Zot-Repository:** " + repository;
  // Unknown as minimum filters nothing, so it is not mentioned.
  if (report.min_severity > Severity::Unknown) {
    out += fmt::format(" · Mindestschwere: {}", options::as_str(report.min_severity));
  }
  out += "\r\n";

  for (const auto& image : report.images) {
    out += "\r\n";
    std::string tags;
    for (const auto& tag : image.tags) {
      if (!tags.empty()) {
        tags += ", ";
      }
      tags +=
          report.frontend_url
              ? markup::link(format,
                             code_span(tag),
                             fmt::format("{}/image/{}/tag/{}", *report.frontend_url, encoded, tag))
              : code_span(tag);
    }
    out += "### " + tags;
    if (image.digest) {
      out += " · " + code_span(short_digest(*image.digest));
    }
    if (image.last_updated) {
      // The date part of a time stamp: "2024-05-01T10:00:00Z" gives "2024-05-01". A shorter text
      // is written whole.
      out += fmt::format(" · {}", first_chars(*image.last_updated, 10));
    }
    out += "\r\n\r\n";

    // Shows all five severities in fixed order, with 0 for those missing from the map. The numbers
    // were taken before the filter, so "L: 3" can stand above a table without any LOW row.
    std::string counts;
    for (const auto severity :
         {Severity::Critical, Severity::High, Severity::Medium, Severity::Low, Severity::Unknown}) {
      if (!counts.empty()) {
        counts += " · ";
      }
      const auto found = image.counts.find(severity);
      counts += fmt::format("{}: {}",
                            options::abbreviation(severity),
                            found == image.counts.end() ? 0 : found->second);
    }
    out += counts + "\r\n";

    if (image.cves.empty()) {
      out += "\r\n";
      out += report.min_severity > Severity::Unknown
                 ? fmt::format("Keine Schwachstellen ab Schwere {}.\r\n",
                               options::as_str(report.min_severity))
                 : std::string("Keine Schwachstellen.\r\n");
      continue;
    }
    // The header text comes without a line break at its end, so the one after the call starts the
    // first row.
    append_crlf_lines(
        out,
        markup::table_header(format, {"CVE", "Schwere", "Paket: installiert → behoben", "Titel"}));
    out += "\r\n";
    for (const auto& cve : image.cves) {
      // Escaped before it becomes the link text, so a "|" in an id does not end the table cell.
      std::string id = markup::escape_cell(format, cve.id);
      if (const auto url = cve_url(cve)) {
        id = markup::link(format, id, *url);
      }
      out += fmt::format("|{}|{}|{}|{}|\r\n",
                         id,
                         options::as_str(cve.severity),
                         package_cell(format, cve.packages),
                         cve.title ? markup::escape_cell(format, short_title(*cve.title)) : "");
    }
  }
}

std::vector<PackageGroup> group_packages(const std::vector<AffectedPackage>& packages) {
  std::vector<PackageGroup> groups;
  for (const auto& package : packages) {
    // These views point into `packages`, which must therefore outlive the returned groups.
    const std::optional<std::string_view> installed =
        package.installed_version ? std::optional<std::string_view>(*package.installed_version)
                                  : std::nullopt;
    const std::optional<std::string_view> fixed =
        package.fixed_version ? std::optional<std::string_view>(*package.fixed_version)
                              : std::nullopt;
    // Two absent versions are equal, but an absent one differs from an empty text. The search goes
    // through all groups, so equal versions meet even when they are not neighbours.
    auto group = std::find_if(groups.begin(), groups.end(), [&](const PackageGroup& g) {
      return g.installed_version == installed && g.fixed_version == fixed;
    });
    if (group == groups.end()) {
      groups.push_back(PackageGroup{{}, installed, fixed});
      // `push_back` may move the elements, so the iterator has to be taken anew.
      group = std::prev(groups.end());
    }
    group->names.emplace_back(package.name);
  }
  return groups;
}

std::string short_title(std::string_view title) {
  std::string joined;
  std::size_t pos = 0;
  bool pending_blank = false;
  while (pos < title.size()) {
    if (const auto n = whitespace_at(title, pos); n > 0) {
      pos += n;
      // A blank is only noted here and written before the next character. Leading whitespace is
      // dropped because `joined` is still empty, trailing whitespace because nothing follows it.
      pending_blank = !joined.empty();
      continue;
    }
    if (pending_blank) {
      joined += ' ';
      pending_blank = false;
    }
    joined += title[pos];
    ++pos;
  }
  // 80 characters pass unchanged; from 81 on, 79 are kept and the "…" makes it 80 again.
  if (char_count(joined) > 80) {
    return std::string(first_chars(joined, 79)) + "…";
  }
  return joined;
}

std::string short_digest(std::string_view digest) {
  const auto colon = digest.find(':');
  if (colon == std::string_view::npos) {
    // 19 is the length of "sha256:" plus 12 digits, so both forms are equally long.
    return std::string(first_chars(digest, 19));
  }
  return fmt::format("{}:{}", digest.substr(0, colon), first_chars(digest.substr(colon + 1), 12));
}

std::string encode_repository(std::string_view repository) {
  std::string out;
  for (const char c : repository) {
    if (c == '/') {
      out += "%2F";
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> cve_url(const Cve& cve) {
  if (cve.reference &&
      (cve.reference->starts_with("http://") || cve.reference->starts_with("https://"))) {
    return *cve.reference;
  }
  if (cve.id.starts_with("CVE-")) {
    return fmt::format("https://{}/vuln/detail/{}", k_nvd_host, cve.id);
  }
  return std::nullopt;
}

} // namespace ferrycat::zot
