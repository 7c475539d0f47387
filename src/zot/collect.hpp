#pragma once

#include "src/options/zot_options.hpp"
#include "src/zot/config.hpp"
#include "zot_client/search/generated/cve_list_for_image.hpp"

#include <re2/re2.h>

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

// The zot source: the CVEs of the chosen images of one repository, as one report. Texts are
// compared by their bytes throughout; time stamps are texts, never parsed.
namespace ferrycat::zot {

using options::Severity;

// One tagged image as the registry lists it.
struct ImageInfo {
  std::string tag;
  std::optional<std::string> digest;
  std::optional<std::string> last_updated;
};

// The chosen images of one digest (or of one tag, for images without digest).
struct SelectedImage {
  // Sorted ascending; never empty.
  std::vector<std::string> tags;
  std::optional<std::string> digest;
  // The greatest of the group's values.
  std::optional<std::string> last_updated;

  friend bool operator==(const SelectedImage&, const SelectedImage&) = default;
};

// One package hit by a CVE. Ordered by name, then installed, then fixed version (absent first).
struct AffectedPackage {
  std::string name;
  std::optional<std::string> installed_version;
  std::optional<std::string> fixed_version;

  friend bool operator==(const AffectedPackage&, const AffectedPackage&) = default;
  friend bool operator<(const AffectedPackage& a, const AffectedPackage& b) {
    return std::tie(a.name, a.installed_version, a.fixed_version) <
           std::tie(b.name, b.installed_version, b.fixed_version);
  }
};

// One vulnerability of an image.
struct Cve {
  std::string id;
  // Never empty when present.
  std::optional<std::string> title;
  std::optional<std::string> reference;
  Severity severity = Severity::Unknown;
  std::vector<AffectedPackage> packages;

  friend bool operator==(const Cve&, const Cve&) = default;
};

// The result for one selected image.
struct ImageReport {
  std::vector<std::string> tags;
  std::optional<std::string> digest;
  std::optional<std::string> last_updated;
  // Every CVE of the image per severity, before the minimum-severity filter.
  std::map<Severity, std::size_t> counts;
  // The CVEs at or above the minimum: severity descending, then id ascending.
  std::vector<Cve> cves;
};

// The result of `collect`, owned by the caller.
struct ZotRepoReport {
  std::string repository;
  Severity min_severity = Severity::Unknown;
  // Without trailing "/".
  std::optional<std::string> frontend_url;
  // Newest first.
  std::vector<ImageReport> images;

  // True when at least one image lists a CVE at or above the minimum.
  bool action_required() const;
};

// Compiles `--tag-regex` on its own (linear time, whole-tag matching is `RE2::FullMatch`);
// throws `TextError` naming the pattern and the engine's reason when it does not compile.
std::unique_ptr<const re2::RE2> compile_tag_regex(std::string_view tag_regex);

// The images to check, grouped by digest: with an expression every tag it matches as a whole,
// without one the tag "latest" and every other tag of its digest. Newest group first.
std::vector<SelectedImage> select_images(const std::vector<ImageInfo>& images,
                                         const re2::RE2* tag_regex);

// The row of one CVE entry; nothing for an entry without "Id".
std::optional<Cve>
cve_from_search(zot_client::search::generated::cve_list_for_image::CVEFields cve);

// Counts every CVE, keeps those at or above `min_severity` with sorted, distinct packages,
// most severe first.
ImageReport build_image_report(SelectedImage image, std::vector<Cve> all_cves,
                               Severity min_severity);

// Asks the registry for the repository's images and the CVEs of the chosen ones. Throws
// `TextError` for the source's own failures and `zot_client::error::Error` unchanged; nothing is
// sent before the expression, the credentials and the repository name are found valid.
ZotRepoReport collect(const options::ZotOptions& options, const ZotConfig& config);

} // namespace ferrycat::zot
