/*
 * Holds both halves of the query that lists an image's CVEs: `Variables` is what goes out, and
 * `ResponseData` is the root of what comes back, nesting down through one page of CVEs to the
 * affected packages. Each record pairs its JSON keys with its members in `json_record`, so that
 * table decides what is read and written. `CVEListForImage` at the end ties both halves to the
 * operation name, so that one type identifies the whole exchange.
 */
#pragma once

#include "zot_client/search/generated/common.hpp"

#include <optional>
#include <string>
#include <vector>

// The CVEListForImage operation: the CVEs of one image, page by page.
namespace zot_client::search::generated::cve_list_for_image {

using generated::PageInfoFields;
using generated::PageInput;
using generated::SortCriteria;
using generated::VulnerabilitySummaryFields;

// Only `image` is mandatory. The other members are marked `written_when_absent`, so an unset one
// is sent as null: with just the image set, the object is
// {"image":"team/app:1.2","requestedPage":null,"searchedCVE":null,"excludedCVE":null,"severity":null}.
struct Variables {
  // Repository and tag joined by ":".
  std::string image;
  std::optional<PageInput> requested_page;
  std::optional<std::string> searched_cve;
  std::optional<std::string> excluded_cve;
  std::optional<std::string> severity;

  // GraphQL binds variables by name, so these keys must keep the spelling the query text declares.
  static constexpr auto json_record() {
    return json::record("Variables",
                        json::field("image", &Variables::image),
                        json::optional("requestedPage", &Variables::requested_page)
                            .named("requested_page")
                            .written_when_absent(),
                        json::optional("searchedCVE", &Variables::searched_cve)
                            .named("searched_cve")
                            .written_when_absent(),
                        json::optional("excludedCVE", &Variables::excluded_cve)
                            .named("excluded_cve")
                            .written_when_absent(),
                        json::optional("severity", &Variables::severity).written_when_absent());
  }
};

// An absent member differs from an empty string, also under the defaulted equality.
struct CveFieldsPackageList {
  std::optional<std::string> name;
  std::optional<std::string> package_path;
  std::optional<std::string> installed_version;
  std::optional<std::string> fixed_version;

  friend bool operator==(const CveFieldsPackageList&, const CveFieldsPackageList&) = default;

  static constexpr auto json_record() {
    using P = CveFieldsPackageList;
    return json::record(
        "CveFieldsPackageList",
        json::optional("Name", &P::name).named("name"),
        json::optional("PackagePath", &P::package_path).named("package_path"),
        json::optional("InstalledVersion", &P::installed_version).named("installed_version"),
        json::optional("FixedVersion", &P::fixed_version).named("fixed_version"));
  }
};

struct CVEFields {
  std::optional<std::string> id;
  std::optional<std::string> title;
  std::optional<std::string> description;
  std::optional<std::string> reference;
  std::optional<std::string> severity;
  // The outer optional covers a missing list, the inner one a null entry: [null, {...}] yields two
  // elements, the first without a value. Check both levels before dereferencing.
  std::optional<std::vector<std::optional<CveFieldsPackageList>>> package_list;

  friend bool operator==(const CVEFields&, const CVEFields&) = default;

  static constexpr auto json_record() {
    return json::record(
        "CVEFields",
        json::optional("Id", &CVEFields::id).named("id"),
        json::optional("Title", &CVEFields::title).named("title"),
        json::optional("Description", &CVEFields::description).named("description"),
        json::optional("Reference", &CVEFields::reference).named("reference"),
        json::optional("Severity", &CVEFields::severity).named("severity"),
        json::optional("PackageList", &CVEFields::package_list).named("package_list"));
  }
};

// Has no equality operator, unlike the records nested in `cve_list`: `PageInfoFields` defines
// none, so a defaulted comparison here could not be used.
struct CveListForImageCveListForImage {
  std::optional<std::string> tag;
  std::optional<std::vector<std::optional<CVEFields>>> cve_list;
  std::optional<VulnerabilitySummaryFields> summary;
  // The page may be missing, but once present it must carry both of its counts.
  std::optional<PageInfoFields> page;

  static constexpr auto json_record() {
    using C = CveListForImageCveListForImage;
    return json::record("CveListForImageCveListForImage",
                        json::optional("Tag", &C::tag).named("tag"),
                        json::optional("CVEList", &C::cve_list).named("cve_list"),
                        json::optional("Summary", &C::summary).named("summary"),
                        json::optional("Page", &C::page).named("page"));
  }
};

struct ResponseData {
  // A plain member read through `json::field`, so the reply data must contain this key, even
  // though everything inside the object is optional.
  CveListForImageCveListForImage cve_list_for_image;

  static constexpr auto json_record() {
    return json::record("ResponseData",
                        json::field("CVEListForImage", &ResponseData::cve_list_for_image)
                            .named("cve_list_for_image"));
  }
};

} // namespace zot_client::search::generated::cve_list_for_image

namespace zot_client::search::generated {

// The CVEListForImage operation: its name, variables and reply record.
struct CVEListForImage {
  static constexpr std::string_view k_operation_name = "CVEListForImage";
  using Variables = cve_list_for_image::Variables;
  using ResponseData = cve_list_for_image::ResponseData;
};

} // namespace zot_client::search::generated
