/*
 * Gathers the CVEs of one Zot repository into a report. collect checks the settings first, pages
 * through the images, lets select_images pick tags and group them by digest, and then fetches the
 * CVEs once per group. cve_from_search tidies each entry, and build_image_report counts, filters
 * and sorts them. Nothing is kept between calls, and an error anywhere ends the run without a
 * partial report.
 */
#include "src/zot/collect.hpp"

#include "platform/log/log.hpp"
#include "src/source/text_error.hpp"
#include "zot_client/client.hpp"
#include "zot_client/search/search.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace ferrycat::zot {

namespace {

constexpr std::string_view k_target = "ferrycat::zot";
constexpr std::int64_t k_page_size = 100;

// Absent is smaller than any present value; present ones compare as texts.
bool later(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  // Text order matches time order only while the stamps share one format and zone. Equal values
  // give false, which sorting needs.
  return a.has_value() && (!b || *a > *b);
}

// Folds empty text into absent, so later code has a single case to test for.
std::optional<std::string> non_empty(std::optional<std::string> text) {
  if (text && text->empty()) {
    return std::nullopt;
  }
  return text;
}

} // namespace

bool ZotRepoReport::action_required() const {
  // The lists hold only CVEs at or above the minimum severity, so lower ones, though counted, do
  // not call for action.
  return std::any_of(
      images.begin(), images.end(), [](const ImageReport& image) { return !image.cves.empty(); });
}

std::unique_ptr<const re2::RE2> compile_tag_regex(std::string_view tag_regex) {
  re2::RE2::Options options;
  // The error goes into the exception below, so RE2 need not log it as well.
  options.set_log_errors(false);
  auto compiled = std::make_unique<const re2::RE2>(
      re2::StringPiece(tag_regex.data(), tag_regex.size()), options);
  // RE2 does not throw on a bad pattern; it has to be asked.
  if (!compiled->ok()) {
    throw TextError(fmt::format("Invalid tag regex {}: {}", tag_regex, compiled->error()));
  }
  return compiled;
}

std::vector<SelectedImage> select_images(const std::vector<ImageInfo>& images,
                                         const re2::RE2* tag_regex) {
  // These point into images, which therefore must not change while they are in use.
  std::vector<const ImageInfo*> chosen;
  if (tag_regex) {
    for (const auto& image : images) {
      // The pattern has to cover the whole tag: v1 does not match v1.2, but v1.* does.
      if (re2::RE2::FullMatch(re2::StringPiece(image.tag.data(), image.tag.size()), *tag_regex)) {
        chosen.push_back(&image);
      }
    }
  } else {
    const auto latest = std::find_if(
        images.begin(), images.end(), [](const ImageInfo& image) { return image.tag == "latest"; });
    if (latest == images.end()) {
      return {};
    }
    for (const auto& image : images) {
      // Two absent digests compare equal, so without the check on latest->digest every tag lacking
      // a digest would pass as an alias.
      if (image.tag == "latest" || (latest->digest && image.digest == latest->digest)) {
        chosen.push_back(&image);
      }
    }
  }

  std::map<std::string, SelectedImage> groups;
  for (const ImageInfo* image : chosen) {
    // A tag without a digest gets a key of its own, such as tag:1.0, so it is not merged with
    // other tags that lack one.
    const std::string key = image->digest ? *image->digest : "tag:" + image->tag;
    auto [entry, inserted] = groups.try_emplace(key);
    if (inserted) {
      entry->second.digest = image->digest;
      entry->second.last_updated = image->last_updated;
    }
    entry->second.tags.push_back(image->tag);
    // The group carries the newest time among its tags, and a present time replaces an absent one.
    if (later(image->last_updated, entry->second.last_updated)) {
      entry->second.last_updated = image->last_updated;
    }
  }
  std::vector<SelectedImage> result;
  result.reserve(groups.size());
  for (auto& [key, group] : groups) {
    // Sorted as text, so 1.10 comes before 1.9. collect uses the first tag to address the image,
    // and sorting makes that choice independent of the server's order.
    std::stable_sort(group.tags.begin(), group.tags.end());
    result.push_back(std::move(group));
  }
  std::stable_sort(
      result.begin(), result.end(), [](const SelectedImage& a, const SelectedImage& b) {
        // Groups without a time come last; equal times fall back to the tags, which keeps the
        // order stable between runs.
        if (a.last_updated != b.last_updated) {
          return later(a.last_updated, b.last_updated);
        }
        return a.tags < b.tags;
      });
  return result;
}

std::optional<Cve>
cve_from_search(zot_client::search::generated::cve_list_for_image::CVEFields cve) {
  // An entry without an id is dropped, as nothing could refer to it.
  if (!cve.id) {
    return std::nullopt;
  }
  Cve row;
  row.id = std::move(*cve.id);
  row.title = non_empty(std::move(cve.title));
  row.reference = non_empty(std::move(cve.reference));
  // A missing or unfamiliar severity becomes Unknown, so the CVE is kept and counted.
  row.severity = options::severity_from_zot(cve.severity);
  if (cve.package_list) {
    for (auto& package : *cve.package_list) {
      if (!package) {
        continue;
      }
      AffectedPackage affected;
      affected.name = package->name.value_or("");
      affected.installed_version = non_empty(std::move(package->installed_version));
      affected.fixed_version = non_empty(std::move(package->fixed_version));
      // This text stands for no fixed version and must not be shown as one. An absent version
      // compares unequal, so no separate check is needed.
      if (affected.fixed_version == "Not Specified") {
        affected.fixed_version.reset();
      }
      row.packages.push_back(std::move(affected));
    }
  }
  return row;
}

ImageReport build_image_report(SelectedImage image, std::vector<Cve> all_cves,
                               Severity min_severity) {
  ImageReport report;
  report.tags = std::move(image.tags);
  report.digest = std::move(image.digest);
  report.last_updated = std::move(image.last_updated);
  for (auto& cve : all_cves) {
    // Counted before the filter: with a minimum of High, one Low and two High CVEs give counts of
    // 1 and 2 but only two rows.
    ++report.counts[cve.severity];
    if (cve.severity < min_severity) {
      continue;
    }
    // std::unique removes only neighbouring duplicates, so the packages have to be sorted first.
    std::sort(cve.packages.begin(), cve.packages.end());
    cve.packages.erase(std::unique(cve.packages.begin(), cve.packages.end()), cve.packages.end());
    report.cves.push_back(std::move(cve));
  }
  // Most severe first, then by id as text.
  std::stable_sort(report.cves.begin(), report.cves.end(), [](const Cve& a, const Cve& b) {
    if (a.severity != b.severity) {
      return a.severity > b.severity;
    }
    return a.id < b.id;
  });
  return report;
}

ZotRepoReport collect(const options::ZotOptions& options, const ZotConfig& config) {
  std::unique_ptr<const re2::RE2> tag_regex;
  // Compiled before anything is fetched, so a bad pattern fails early. Without the option the
  // pointer stays null, which select_images reads as "latest".
  if (options.tag_regex) {
    tag_regex = compile_tag_regex(*options.tag_regex);
  }

  zot_client::client::Auth auth = zot_client::client::Anonymous{};
  // True when exactly one of the two is set; this check is what makes reading *config.password
  // below valid.
  if (config.username.has_value() != config.password.has_value()) {
    throw TextError("ZOT_USERNAME and ZOT_PASSWORD have to be set together");
  }
  if (config.username) {
    auth = zot_client::client::Basic{*config.username, *config.password};
  }

  zot_client::client::ZotClient client(config.api_url, std::move(auth));
  // The endpoint paths are appended to the base's text, so a query or fragment would end up
  // in front of them; the value is not repeated, it may hold a password.
  if (client.base_url().query() || client.base_url().fragment()) {
    throw TextError("ZOT_API_URL must not hold a query or a fragment");
  }
  const std::string& repository = options.repository;
  zot_client::client::validate_repository_name(repository);

  FERRY_LOG_INFO(k_target, "Fetching images of Zot repository {}", repository);
  auto summaries = zot_client::search::fetch_all_pages<
      zot_client::search::generated::image_list::ImageSummaryFields>(
      "images", k_page_size, [&](std::int64_t limit, std::int64_t offset) {
        return zot_client::search::fetch_image_page(client, repository, limit, offset);
      });

  std::vector<ImageInfo> images;
  for (auto& summary : summaries) {
    // Keeps exact matches of the repository name only. An entry without a tag could not be
    // addressed as repository:tag later.
    if (summary.repo_name != repository || !summary.tag) {
      continue;
    }
    images.push_back(ImageInfo{
        std::move(*summary.tag), std::move(summary.digest), std::move(summary.last_updated)});
  }
  // Also reached when the server sent entries but the loop above dropped them all.
  if (images.empty()) {
    throw TextError(fmt::format(
        "No images found in Zot repository {} (does it exist and is it readable?)", repository));
  }

  auto selected = select_images(images, tag_regex.get());
  if (selected.empty()) {
    if (options.tag_regex) {
      throw TextError(fmt::format(
          "No tag in Zot repository {} matches the tag regex {}", repository, *options.tag_regex));
    }
    throw TextError(fmt::format("Zot repository {} has no tag {}", repository, "latest"));
  }

  std::vector<ImageReport> image_reports;
  for (auto& selected_image : selected) {
    // One tag is enough for the group because its tags share a digest. A group is created together
    // with its first tag, so front() exists.
    const std::string image = fmt::format("{}:{}", repository, selected_image.tags.front());
    FERRY_LOG_INFO(k_target, "Fetching CVEs for {}", image);
    auto entries = zot_client::search::fetch_all_pages<
        zot_client::search::generated::cve_list_for_image::CVEFields>(
        "CVEs of " + image, k_page_size, [&](std::int64_t limit, std::int64_t offset) {
          return zot_client::search::fetch_cve_page(client, image, limit, offset);
        });
    std::vector<Cve> cves;
    for (auto& entry : entries) {
      if (auto cve = cve_from_search(std::move(entry))) {
        cves.push_back(std::move(*cve));
      }
    }
    image_reports.push_back(
        build_image_report(std::move(selected_image), std::move(cves), options.min_severity));
  }

  ZotRepoReport report;
  report.repository = repository;
  report.min_severity = options.min_severity;
  if (config.frontend_url) {
    std::string frontend = *config.frontend_url;
    // Removes every trailing slash, so a path can be appended with exactly one. A value of slashes
    // alone ends up empty but still set.
    while (!frontend.empty() && frontend.back() == '/') {
      frontend.pop_back();
    }
    report.frontend_url = std::move(frontend);
  }
  report.images = std::move(image_reports);
  return report;
}

} // namespace ferrycat::zot
