#include "deptrack_report/paging.hpp"
#include "tests/support/expect_error/expect_error.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace deptrack_report {
namespace {

struct Item {
  int uuid = 0;
};

// A server script: page number -> page, and the page numbers asked for.
struct Script {
  std::function<std::vector<Item>(std::size_t page)> page;
  std::vector<std::string> asked;

  std::vector<Item> operator()(const std::string& number, const std::string& size) {
    EXPECT_EQ(size, "100");
    asked.push_back(number);
    return page(std::stoul(number));
  }
};

std::vector<Item> items(int first, std::size_t n) {
  std::vector<Item> out;
  for (std::size_t i = 0; i < n; ++i) {
    out.push_back({first + static_cast<int>(i)});
  }
  return out;
}

struct PagingCase {
  const char* what;
  std::function<std::vector<Item>(std::size_t)> page;
  std::size_t expected_requests;
  std::size_t expected_items;
};

TEST(FetchAllPages, StopsOnAShortALongOrARepeatedPage) {
  const std::vector<PagingCase> cases = {
      {"empty list", [](std::size_t) { return items(0, 0); }, 1, 0},
      {"short second page",
       [](std::size_t p) { return p == 1 ? items(0, 100) : items(100, 42); },
       2,
       142},
      {"exactly 100: one empty page more",
       [](std::size_t p) { return p == 1 ? items(0, 100) : items(0, 0); },
       2,
       100},
      {"whole list of 150 on every page", [](std::size_t) { return items(0, 150); }, 1, 150},
      {"the same 100 on every page", [](std::size_t) { return items(0, 100); }, 2, 100},
      {"second page repeats in another order is not a repeat",
       [](std::size_t p) {
         auto page = items(0, 100);
         if (p == 2) {
           std::swap(page[0], page[1]);
         }
         return p <= 2 ? page : items(0, 0);
       },
       3,
       200},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.what);
    Script script{tc.page, {}};
    auto all = fetch_all_pages<Item>("things", std::ref(script));
    EXPECT_EQ(script.asked.size(), tc.expected_requests);
    EXPECT_EQ(all.size(), tc.expected_items);
    if (!script.asked.empty()) {
      EXPECT_EQ(script.asked.front(), "1");
    }
  }
}

TEST(FetchAllPages, EndsWithTooManyPagesAtTheCap) {
  Script endless{[](std::size_t p) { return items(static_cast<int>(p) * 100, 100); }, {}};
  auto error =
      ferry_test::caught<Error>([&] { fetch_all_pages<Item>("components", std::ref(endless)); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->display(), "more than 10000 pages of components without a short page");
  EXPECT_EQ(endless.asked.size(), 10000u);
  EXPECT_EQ(endless.asked.back(), "10000");

  // A short page at the cap still ends normally.
  Script last_short{
      [](std::size_t p) { return items(static_cast<int>(p) * 100, p == 10000 ? 1 : 100); }, {}};
  EXPECT_EQ(fetch_all_pages<Item>("components", std::ref(last_short)).size(), 999901u);
}

TEST(FetchAllPages, PassesTheFirstFailureOn) {
  Script failing{[](std::size_t p) -> std::vector<Item> {
                   if (p == 2) {
                     throw std::runtime_error("page 2 failed");
                   }
                   return items(0, 100);
                 },
                 {}};
  EXPECT_EQ(ferry_test::display_of<std::runtime_error>(
                [&] { fetch_all_pages<Item>("x", std::ref(failing)); }),
            "page 2 failed");
  EXPECT_EQ(failing.asked.size(), 2u);
}

} // namespace
} // namespace deptrack_report
