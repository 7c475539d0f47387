#pragma once

#include "zot_client/client.hpp"
#include "zot_client/error.hpp"
#include "zot_client/search/generated/cve_list_for_image.hpp"
#include "zot_client/search/generated/image_list.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The registry's GraphQL search extension: the request envelope, the reply envelope with its
// errors, the paging routine and the page functions of the two operations in use.
namespace zot_client::search {

// A JSON object that is only checked to be one and dropped: skipped as unknown keys are, so
// no depth of nesting fails it.
struct DroppedObject {
  void write_debug(platform::debug::Writer& w) const { w.record("DroppedObject").finish(); }
};

} // namespace zot_client::search

template <> struct platform::json::Codec<zot_client::search::DroppedObject> {
  template <class R> static zot_client::search::DroppedObject read(R& r) {
    if (r.peek() != Token::Object) {
      r.fail_invalid_type("a map");
    }
    r.skip_value();
    return {};
  }
  static void write(Writer& w, const zot_client::search::DroppedObject&) {
    w.begin_object();
    w.end_object();
  }
};

namespace zot_client::search {

// The reply envelope around an operation's data.
template <class Data> struct Envelope {
  std::optional<Data> data;
  std::optional<std::vector<error::GraphQlError>> errors;
  std::optional<DroppedObject> extensions;

  static constexpr auto json_record() {
    return platform::json::record("Response",
                                  platform::json::optional("data", &Envelope::data),
                                  platform::json::optional("errors", &Envelope::errors),
                                  platform::json::optional("extensions", &Envelope::extensions));
  }
};

// The compact request body: "variables" (already JSON), "query" (the whole document) and
// "operationName", in this order.
std::string request_body(std::string_view operation_name, std::string_view variables_json);

namespace detail {
// Sends one search body and returns the reply; transport and challenge errors pass unchanged.
platform::http::Response post_search(client::ZotClient& client, const std::string& body);
// The error for a reply body that did not parse: UnexpectedStatus outside 2xx, else Json.
[[noreturn]] void fail_unreadable(const platform::http::Response& response,
                                  platform::json::Error parse_error);
} // namespace detail

// Runs operation `Op` (`generated::ImageList`, `generated::CVEListForImage`) and returns its
// data; throws `error::Error` (Url, Json, GraphQl, GraphQlNoData, UnexpectedStatus, or what
// `execute` throws).
template <class Op>
typename Op::ResponseData search(client::ZotClient& client,
                                 const typename Op::Variables& variables) {
  std::string body;
  try {
    body = request_body(Op::k_operation_name, platform::json::write_text(variables));
  } catch (const platform::json::Error& e) {
    throw error::Error(e);
  }
  const platform::http::Response response = detail::post_search(client, body);
  Envelope<typename Op::ResponseData> envelope;
  try {
    envelope = platform::json::read_text<Envelope<typename Op::ResponseData>>(
        response.body, client::k_read_options);
  } catch (platform::json::Error& e) {
    detail::fail_unreadable(response, std::move(e));
  }
  if (envelope.errors && !envelope.errors->empty()) {
    throw error::Error(error::GraphQl{std::move(*envelope.errors)});
  }
  if (!envelope.data) {
    throw error::Error(error::GraphQlNoData{});
  }
  return std::move(*envelope.data);
}

// One page as a page function yields it.
template <class T> struct Page {
  std::vector<T> items;
  // The total the server reports, when it reports one.
  std::optional<std::int64_t> total;
  // Every element the page held, null elements included: what moves the next offset.
  std::int64_t received = 0;
};

// Pages of one list fetched at most before the run ends with TooManyPages: 100,000 entries of
// one list at the page size in use.
inline constexpr std::size_t k_max_pages = 1000;

namespace detail {
// The WARN line for a page that repeats the previous one short of the total announced.
void warn_repeated_page(std::string_view list, std::int64_t received, std::int64_t total);
} // namespace detail

// Calls `fetch(page_size, offset)` until the offset reaches the reported total (or, without
// one, a page holds fewer than `page_size` elements, or none). Returns every item in order;
// the first error of `fetch` ends it. A page with more elements than asked for (a registry that
// ignores the limit) is taken whole and ends it. A page that repeats the previous one element
// for element (a registry that ignores the offset) ends it too and is dropped, so nothing is
// listed twice, with a WARN line when the registry announced more than came; `max_pages` full
// pages without an end throw `TooManyPages` naming `list`.
template <class T, class Fetch>
std::vector<T> fetch_all_pages(std::string_view list, std::int64_t page_size, Fetch&& fetch,
                               std::size_t max_pages = k_max_pages) {
  std::vector<T> result;
  std::int64_t offset = 0;
  std::size_t previous_start = 0;
  std::optional<std::int64_t> previous_received;
  for (std::size_t page_number = 1;; ++page_number) {
    Page<T> page = fetch(page_size, offset);
    const std::int64_t count = page.received;
    const bool repeats = previous_received == count &&
                         page.items.size() == result.size() - previous_start &&
                         std::equal(page.items.begin(),
                                    page.items.end(),
                                    result.begin() + static_cast<std::ptrdiff_t>(previous_start));
    if (repeats) {
      if (page.total && *page.total > offset) {
        detail::warn_repeated_page(list, offset, *page.total);
      }
      return result;
    }
    previous_start = result.size();
    previous_received = count;
    for (auto& item : page.items) {
      result.push_back(std::move(item));
    }
    offset = count > std::numeric_limits<std::int64_t>::max() - offset
                 ? std::numeric_limits<std::int64_t>::max()
                 : offset + count;
    const bool done = page.total ? offset >= *page.total : count < page_size;
    if (count == 0 || done || count > page_size) {
      return result;
    }
    if (page_number == max_pages) {
      throw error::Error(error::TooManyPages{{std::string(list), max_pages}});
    }
  }
}

// One ImageList page of `repo`.
Page<generated::image_list::ImageSummaryFields> fetch_image_page(client::ZotClient& client,
                                                                 const std::string& repo,
                                                                 std::int64_t limit,
                                                                 std::int64_t offset);

// One CVEListForImage page of `image` ("repo:tag"); null entries give no item but count as
// received.
Page<generated::cve_list_for_image::CVEFields> fetch_cve_page(client::ZotClient& client,
                                                              const std::string& image,
                                                              std::int64_t limit,
                                                              std::int64_t offset);

} // namespace zot_client::search
