/*
 * Holds both halves of the query that lists a repository's images. `Variables` names the
 * repository and the page wanted; the reply is read into `ResponseData`, which leads through
 * `ImageListImageList` to one `ImageSummaryFields` per image. The smaller records before it
 * describe manifests, layers, history, signatures and referrers, and are declared first because
 * the larger ones hold them by value. Each `json_record` maps JSON keys to members, and
 * `ImageList` at the end binds the two halves to the operation name.
 */
#pragma once

#include "zot_client/search/generated/common.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The ImageList operation: every image of one repository, page by page.
namespace zot_client::search::generated::image_list {

using generated::PageInfoFields;
using generated::PageInput;
using generated::SortCriteria;
using generated::VulnerabilitySummaryFields;

// For repository "team/app" with limit 50 and offset 100, this is written as
// {"repo":"team/app","requestedPage":{"limit":50,"offset":100,"sortBy":null}}. Without a page,
// `requestedPage` itself is null, and the key is still there.
struct Variables {
  std::string repo;
  std::optional<PageInput> requested_page;

  static constexpr auto json_record() {
    return json::record("Variables",
                        json::field("repo", &Variables::repo),
                        json::optional("requestedPage", &Variables::requested_page)
                            .named("requested_page")
                            .written_when_absent());
  }
};

// Either half may be missing on its own, so a value of this type does not guarantee a complete
// operating system and architecture pair.
struct PlatformFields {
  std::optional<std::string> os;
  std::optional<std::string> arch;

  friend bool operator==(const PlatformFields&, const PlatformFields&) = default;

  static constexpr auto json_record() {
    return json::record("PlatformFields",
                        json::optional("Os", &PlatformFields::os).named("os"),
                        json::optional("Arch", &PlatformFields::arch).named("arch"));
  }
};

struct SignatureSummaryFields {
  std::optional<std::string> tool;
  // Has three states: absent, false and true. Testing the optional itself only tells whether the
  // registry sent a value; a present false also passes that test, so the contained value must be
  // read as well.
  std::optional<bool> is_trusted;
  std::optional<std::string> author;

  friend bool operator==(const SignatureSummaryFields&, const SignatureSummaryFields&) = default;

  static constexpr auto json_record() {
    using S = SignatureSummaryFields;
    return json::record("SignatureSummaryFields",
                        json::optional("Tool", &S::tool).named("tool"),
                        json::optional("IsTrusted", &S::is_trusted).named("is_trusted"),
                        json::optional("Author", &S::author).named("author"));
  }
};

// One key and value pair. Annotations arrive as a list of these and not as a JSON object, so
// repeated keys and the received order survive, and both count when two lists are compared.
struct ReferrerFieldsAnnotations {
  std::optional<std::string> key;
  std::optional<std::string> value;

  friend bool operator==(const ReferrerFieldsAnnotations&,
                         const ReferrerFieldsAnnotations&) = default;

  static constexpr auto json_record() {
    using A = ReferrerFieldsAnnotations;
    return json::record("ReferrerFieldsAnnotations",
                        json::optional("Key", &A::key).named("key"),
                        json::optional("Value", &A::value).named("value"));
  }
};

struct ReferrerFields {
  std::optional<std::string> media_type;
  std::optional<std::string> artifact_type;
  // A JSON integer here, whereas the sizes of layers, manifests and images are strings. The types
  // follow the wire and cannot be exchanged for one another.
  std::optional<std::int64_t> size;
  std::optional<std::string> digest;
  // The list itself is required, unlike the other lists below an image: a referrer with an empty
  // array reads, one without the key does not. Single entries may still be null.
  std::vector<std::optional<ReferrerFieldsAnnotations>> annotations;

  friend bool operator==(const ReferrerFields&, const ReferrerFields&) = default;

  static constexpr auto json_record() {
    using R = ReferrerFields;
    return json::record("ReferrerFields",
                        json::optional("MediaType", &R::media_type).named("media_type"),
                        json::optional("ArtifactType", &R::artifact_type).named("artifact_type"),
                        json::optional("Size", &R::size).named("size"),
                        json::optional("Digest", &R::digest).named("digest"),
                        json::field("Annotations", &R::annotations).named("annotations"));
  }
};

struct LayerSummaryFields {
  // Kept as text, so sizes must be converted before they are added up or ordered; as strings, "9"
  // sorts after "10".
  std::optional<std::string> size;
  std::optional<std::string> digest;

  friend bool operator==(const LayerSummaryFields&, const LayerSummaryFields&) = default;

  static constexpr auto json_record() {
    return json::record("LayerSummaryFields",
                        json::optional("Size", &LayerSummaryFields::size).named("size"),
                        json::optional("Digest", &LayerSummaryFields::digest).named("digest"));
  }
};

// Describes one history step. `created` is plain text and is not checked to be a date when it is
// read.
struct ManifestSummaryFieldsHistoryHistoryDescription {
  std::optional<std::string> created;
  std::optional<std::string> created_by;
  std::optional<std::string> author;
  std::optional<std::string> comment;
  // Absent is distinct from false, so a missing flag does not say that the step produced a layer.
  std::optional<bool> empty_layer;

  friend bool operator==(const ManifestSummaryFieldsHistoryHistoryDescription&,
                         const ManifestSummaryFieldsHistoryHistoryDescription&) = default;

  static constexpr auto json_record() {
    using H = ManifestSummaryFieldsHistoryHistoryDescription;
    return json::record("ManifestSummaryFieldsHistoryHistoryDescription",
                        json::optional("Created", &H::created).named("created"),
                        json::optional("CreatedBy", &H::created_by).named("created_by"),
                        json::optional("Author", &H::author).named("author"),
                        json::optional("Comment", &H::comment).named("comment"),
                        json::optional("EmptyLayer", &H::empty_layer).named("empty_layer"));
  }
};

// Joins a layer with the description of its step. The two are independent optionals, so each needs
// its own check before use.
struct ManifestSummaryFieldsHistory {
  std::optional<LayerSummaryFields> layer;
  std::optional<ManifestSummaryFieldsHistoryHistoryDescription> history_description;

  friend bool operator==(const ManifestSummaryFieldsHistory&,
                         const ManifestSummaryFieldsHistory&) = default;

  static constexpr auto json_record() {
    using H = ManifestSummaryFieldsHistory;
    return json::record(
        "ManifestSummaryFieldsHistory",
        json::optional("Layer", &H::layer).named("layer"),
        json::optional("HistoryDescription", &H::history_description).named("history_description"));
  }
};

// Gathers the records above for one manifest. An image can hold several of these, each with its
// own digest, platform, layers and vulnerability summary.
struct ManifestSummaryFields {
  std::optional<std::string> digest;
  std::optional<std::string> config_digest;
  std::optional<std::string> last_updated;
  std::optional<std::string> size;
  std::optional<bool> is_signed;
  // As with the other lists of this record, no value means that the list was not sent, while an
  // empty vector means that it was sent with no entries.
  std::optional<std::vector<std::optional<SignatureSummaryFields>>> signature_info;
  std::optional<PlatformFields> platform;
  std::optional<std::int64_t> download_count;
  std::optional<std::vector<std::optional<LayerSummaryFields>>> layers;
  std::optional<std::vector<std::optional<ManifestSummaryFieldsHistory>>> history;
  std::optional<VulnerabilitySummaryFields> vulnerabilities;
  std::optional<std::vector<std::optional<ReferrerFields>>> referrers;
  std::optional<std::string> artifact_type;

  // Compares member by member in declaration order and stops at the first difference, so differing
  // digests settle it before the lists are walked. Lists match only with equal entries in the same
  // order.
  friend bool operator==(const ManifestSummaryFields&, const ManifestSummaryFields&) = default;

  // A new member joins the defaulted equality by itself but not this table. If its entry is
  // forgotten, the code still compiles and the member simply stays absent after reading.
  static constexpr auto json_record() {
    using M = ManifestSummaryFields;
    return json::record(
        "ManifestSummaryFields",
        json::optional("Digest", &M::digest).named("digest"),
        json::optional("ConfigDigest", &M::config_digest).named("config_digest"),
        json::optional("LastUpdated", &M::last_updated).named("last_updated"),
        json::optional("Size", &M::size).named("size"),
        json::optional("IsSigned", &M::is_signed).named("is_signed"),
        json::optional("SignatureInfo", &M::signature_info).named("signature_info"),
        json::optional("Platform", &M::platform).named("platform"),
        json::optional("DownloadCount", &M::download_count).named("download_count"),
        json::optional("Layers", &M::layers).named("layers"),
        json::optional("History", &M::history).named("history"),
        json::optional("Vulnerabilities", &M::vulnerabilities).named("vulnerabilities"),
        json::optional("Referrers", &M::referrers).named("referrers"),
        json::optional("ArtifactType", &M::artifact_type).named("artifact_type"));
  }
};

// One image. Only `repo_name`, `tag`, `digest` and `last_updated` are asked for and used; the
// rest stays absent unless a registry sends it anyway, and is then read (it must have its type)
// and dropped.
struct ImageSummaryFields {
  // Optional although it is one of the members in use, so code that takes an image from the reply
  // must handle a missing name, tag or digest.
  std::optional<std::string> repo_name;
  std::optional<std::string> tag;
  std::optional<std::string> digest;
  std::optional<std::string> media_type;
  // Nests the full manifest record. If a registry sends it, the required parts deep inside apply
  // too, such as the annotations of each referrer.
  std::optional<std::vector<std::optional<ManifestSummaryFields>>> manifests;
  std::optional<std::string> size;
  std::optional<std::int64_t> download_count;
  // This and the other timestamps are strings, so equality compares spelling: one instant written
  // with two different offsets counts as two values.
  std::optional<std::string> last_pull_timestamp;
  std::optional<std::string> push_timestamp;
  std::optional<std::string> pushed_by;
  std::optional<std::string> tagged_timestamp;
  // Kept exactly as received; never parsed.
  std::optional<std::string> last_updated;
  std::optional<std::string> description;
  // Stands for the image as a whole; each manifest carries a flag and signature list of its own,
  // and nothing here keeps the two levels in agreement.
  std::optional<bool> is_signed;
  std::optional<std::vector<std::optional<SignatureSummaryFields>>> signature_info;
  std::optional<std::string> licenses;
  std::optional<std::string> labels;
  std::optional<std::string> title;
  std::optional<std::string> source;
  std::optional<std::string> documentation;
  std::optional<std::string> vendor;
  std::optional<std::string> authors;
  // Uses the same summary type as the manifests, with every count optional. An absent count means
  // unknown and should not be read as zero.
  std::optional<VulnerabilitySummaryFields> vulnerabilities;
  std::optional<std::vector<std::optional<ReferrerFields>>> referrers;
  std::optional<bool> is_deletable;
  std::optional<std::string> artifact_type;

  // Relies on each nested record having its own equality. A member whose type lacks one, such as
  // `PageInfoFields`, would make this comparison unusable.
  friend bool operator==(const ImageSummaryFields&, const ImageSummaryFields&) = default;

  // The first string of each entry is the JSON key and must match the registry's spelling and
  // case; `named` carries the member's own name. Unlike the request records, no entry asks to be
  // written when absent.
  static constexpr auto json_record() {
    using I = ImageSummaryFields;
    return json::record(
        "ImageSummaryFields",
        json::optional("RepoName", &I::repo_name).named("repo_name"),
        json::optional("Tag", &I::tag).named("tag"),
        json::optional("Digest", &I::digest).named("digest"),
        json::optional("MediaType", &I::media_type).named("media_type"),
        json::optional("Manifests", &I::manifests).named("manifests"),
        json::optional("Size", &I::size).named("size"),
        json::optional("DownloadCount", &I::download_count).named("download_count"),
        json::optional("LastPullTimestamp", &I::last_pull_timestamp).named("last_pull_timestamp"),
        json::optional("PushTimestamp", &I::push_timestamp).named("push_timestamp"),
        json::optional("PushedBy", &I::pushed_by).named("pushed_by"),
        json::optional("TaggedTimestamp", &I::tagged_timestamp).named("tagged_timestamp"),
        json::optional("LastUpdated", &I::last_updated).named("last_updated"),
        json::optional("Description", &I::description).named("description"),
        json::optional("IsSigned", &I::is_signed).named("is_signed"),
        json::optional("SignatureInfo", &I::signature_info).named("signature_info"),
        json::optional("Licenses", &I::licenses).named("licenses"),
        json::optional("Labels", &I::labels).named("labels"),
        json::optional("Title", &I::title).named("title"),
        json::optional("Source", &I::source).named("source"),
        json::optional("Documentation", &I::documentation).named("documentation"),
        json::optional("Vendor", &I::vendor).named("vendor"),
        json::optional("Authors", &I::authors).named("authors"),
        json::optional("Vulnerabilities", &I::vulnerabilities).named("vulnerabilities"),
        json::optional("Referrers", &I::referrers).named("referrers"),
        json::optional("IsDeletable", &I::is_deletable).named("is_deletable"),
        json::optional("ArtifactType", &I::artifact_type).named("artifact_type"));
  }
};

// One page of the listing. The images are counted by `results` itself, so its size can be used
// even when `page` is missing.
struct ImageListImageList {
  std::optional<PageInfoFields> page;
  // Required and without optional entries: an empty array is a valid empty page, but a missing key
  // or a null image does not fit. This is stricter than the lists inside an image, which accept
  // null entries.
  std::vector<ImageSummaryFields> results;

  static constexpr auto json_record() {
    return json::record("ImageListImageList",
                        json::optional("Page", &ImageListImageList::page).named("page"),
                        json::field("Results", &ImageListImageList::results).named("results"));
  }
};

// The root of the reply's data, with one required key named after the query field. The page of
// images is held by value, so it lives as long as this object.
struct ResponseData {
  ImageListImageList image_list;

  static constexpr auto json_record() {
    return json::record("ResponseData",
                        json::field("ImageList", &ResponseData::image_list).named("image_list"));
  }
};

} // namespace zot_client::search::generated::image_list

namespace zot_client::search::generated {

// The ImageList operation: its name, variables and reply record.
struct ImageList {
  // Constant and static, so code templated on the operation can read it from the type alone, next
  // to the two aliases below.
  static constexpr std::string_view k_operation_name = "ImageList";
  using Variables = image_list::Variables;
  using ResponseData = image_list::ResponseData;
};

} // namespace zot_client::search::generated
