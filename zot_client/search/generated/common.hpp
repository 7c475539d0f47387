#pragma once

#include "platform/json/json.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

// Records that both search operations share: the page asked for, the page information and
// the vulnerability summary read back.
namespace zot_client::search::generated {

namespace json = platform::json;

// How the registry orders a page: one of the known texts, or any other text as it stands.
class SortCriteria {
public:
  // The empty text, for readers that fill a value in place.
  SortCriteria() = default;
  static SortCriteria relevance() { return SortCriteria("RELEVANCE"); }
  static SortCriteria update_time() { return SortCriteria("UPDATE_TIME"); }
  static SortCriteria alphabetic_asc() { return SortCriteria("ALPHABETIC_ASC"); }
  static SortCriteria alphabetic_dsc() { return SortCriteria("ALPHABETIC_DSC"); }
  static SortCriteria severity() { return SortCriteria("SEVERITY"); }
  static SortCriteria stars() { return SortCriteria("STARS"); }
  static SortCriteria downloads() { return SortCriteria("DOWNLOADS"); }
  // Any other value the registry may know.
  static SortCriteria other(std::string text) { return SortCriteria(std::move(text)); }

  const std::string& text() const { return m_text; }
  void write_debug(platform::debug::Writer& w) const { w.raw(m_text); }

private:
  explicit SortCriteria(std::string text) : m_text(std::move(text)) {}
  std::string m_text;
};

// The page asked for; absent values are written as null.
struct PageInput {
  std::optional<std::int64_t> limit;
  std::optional<std::int64_t> offset;
  std::optional<SortCriteria> sort_by;

  static constexpr auto json_record() {
    return json::record(
        "PageInput",
        json::optional("limit", &PageInput::limit).written_when_absent(),
        json::optional("offset", &PageInput::offset).written_when_absent(),
        json::optional("sortBy", &PageInput::sort_by).named("sort_by").written_when_absent());
  }
};

struct PageInfoFields {
  std::int64_t total_count = 0;
  std::int64_t item_count = 0;

  static constexpr auto json_record() {
    return json::record(
        "PageInfoFields",
        json::field("TotalCount", &PageInfoFields::total_count).named("total_count"),
        json::field("ItemCount", &PageInfoFields::item_count).named("item_count"));
  }
};

struct VulnerabilitySummaryFields {
  std::optional<std::string> max_severity;
  std::optional<std::int64_t> count;
  std::optional<std::int64_t> unknown_count;
  std::optional<std::int64_t> low_count;
  std::optional<std::int64_t> medium_count;
  std::optional<std::int64_t> high_count;
  std::optional<std::int64_t> critical_count;

  friend bool operator==(const VulnerabilitySummaryFields&,
                         const VulnerabilitySummaryFields&) = default;

  static constexpr auto json_record() {
    using V = VulnerabilitySummaryFields;
    return json::record(
        "VulnerabilitySummaryFields",
        json::optional("MaxSeverity", &V::max_severity).named("max_severity"),
        json::optional("Count", &V::count).named("count"),
        json::optional("UnknownCount", &V::unknown_count).named("unknown_count"),
        json::optional("LowCount", &V::low_count).named("low_count"),
        json::optional("MediumCount", &V::medium_count).named("medium_count"),
        json::optional("HighCount", &V::high_count).named("high_count"),
        json::optional("CriticalCount", &V::critical_count).named("critical_count"));
  }
};

} // namespace zot_client::search::generated

// Written as its text; read from any string.
template <> struct platform::json::Codec<zot_client::search::generated::SortCriteria> {
  template <class R> static zot_client::search::generated::SortCriteria read(R& r) {
    return zot_client::search::generated::SortCriteria::other(Codec<std::string>::read(r));
  }
  static void write(Writer& w, const zot_client::search::generated::SortCriteria& value) {
    w.string(value.text());
  }
};
