#pragma once

#include "deptrack_report/error.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace deptrack_report {

// Items asked for per page.
inline constexpr std::size_t k_page_size = 100;
// Pages of one list fetched at most before the run ends with TooManyPages.
inline constexpr std::size_t k_max_pages = 10000;

// Fetches pages 1, 2, … of `page_size` items with `fetch_page(page_number, page_size)` (both
// decimal texts) one after another and returns all items in order. Stops after a page with
// fewer than `page_size` items, after one with more (a server that ignores paging sends its
// whole list each time: taken whole, once), and at a page that repeats the previous one item
// for item by `uuid` (dropped, so nothing is listed twice). Throws what `fetch_page` throws,
// and `Error(TooManyPages)` naming `list` when page `max_pages` is still full.
template <class T, class FetchPage>
std::vector<T> fetch_all_pages(std::string_view list, FetchPage fetch_page,
                               std::size_t max_pages = k_max_pages) {
  const std::string page_size = std::to_string(k_page_size);
  std::vector<T> items;
  std::size_t previous_start = 0;
  std::size_t previous_size = 0;
  for (std::size_t page_number = 1;; ++page_number) {
    std::vector<T> page = fetch_page(std::to_string(page_number), page_size);
    const std::size_t n = page.size();
    const bool repeats = page_number > 1 && n == previous_size &&
                         std::equal(page.begin(),
                                    page.end(),
                                    items.begin() + static_cast<std::ptrdiff_t>(previous_start),
                                    [](const T& a, const T& b) { return a.uuid == b.uuid; });
    if (repeats) {
      return items;
    }
    previous_start = items.size();
    previous_size = n;
    items.insert(
        items.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
    if (n != k_page_size) {
      return items;
    }
    if (page_number == max_pages) {
      throw Error(TooManyPages{std::string(list), max_pages});
    }
  }
}

} // namespace deptrack_report
