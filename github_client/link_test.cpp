#include "github_client/link.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace github_client {
namespace {

// The target of the first link with the relation "next", "-" for none, "!" for a refused value.
std::string next_of(const std::string& value) {
  const auto links = parse_link_header(value);
  if (!links) {
    return "!";
  }
  for (const auto& link : *links) {
    if (link.has_relation("next")) {
      return link.target;
    }
  }
  return "-";
}

TEST(LinkHeader, FindsTheNextPage) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      // As GitHub writes it.
      {R"(<https://api.github.com/repositories/1/releases?per_page=10&page=2>; rel="next", )"
       R"(<https://api.github.com/repositories/1/releases?per_page=10&page=9>; rel="last")",
       "https://api.github.com/repositories/1/releases?per_page=10&page=2"},
      {R"(<https://x/?page=1>; rel="prev", <https://x/?page=3>; rel="next")", "https://x/?page=3"},
      {R"(<https://x/?page=1>; rel="first")", "-"},
      {"", "-"},
      {" , ,", "-"},
      // Token values, blanks around "=" and ";", several relation types, any case.
      {"<https://x/2>;rel=next", "https://x/2"},
      {"<https://x/2> ; rel = \"prev NEXT\"", "https://x/2"},
      {"<https://x/2>; REL=\"Next\"", "https://x/2"},
      // Only the first rel counts; other parameters are skipped, quoted commas are text.
      {R"(<https://x/2>; rel="last"; rel="next")", "-"},
      {R"(<https://x/2>; title="a, b; c"; rel="next")", "https://x/2"},
      {R"(<https://x/2>; title="say \"next\""; rel=next)", "https://x/2"},
      {"<https://x/2>; anchor; rel=next", "https://x/2"},
      // "nextish" is another relation.
      {"<https://x/2>; rel=nextish", "-"},
      // A comma inside the brackets belongs to the target; relative targets stay as given.
      {"</a,b?page=2>; rel=next", "/a,b?page=2"},
      // Malformed values.
      {"https://x/2; rel=next", "!"},
      {"<https://x/2; rel=next", "!"},
      {"<https://x/ 2>; rel=next", "!"},
      {"<https://x/2> rel=next", "!"},
      {"<https://x/2>; =next", "!"},
      {"<https://x/2>; rel=", "!"},
      {"<https://x/2>; rel=\"next", "!"},
      {"<https://x/2>; rel=\"ne\\", "!"},
      {"<https://x/2>; rel=\"ne\nxt\"", "!"},
  };
  for (const auto& [value, next] : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(next_of(value), next);
  }
}

TEST(LinkHeader, KeepsEveryLinkWithItsParametersInOrder) {
  const auto links = parse_link_header(R"(<a>; rel="next"; Title=x, <b>)");
  ASSERT_TRUE(links.has_value());
  ASSERT_EQ(links->size(), 2u);
  EXPECT_EQ(links->at(0).target, "a");
  EXPECT_EQ(links->at(0).params,
            (std::vector<std::pair<std::string, std::string>>{{"rel", "next"}, {"title", "x"}}));
  EXPECT_EQ(links->at(1).target, "b");
  EXPECT_TRUE(links->at(1).params.empty());
}

} // namespace
} // namespace github_client
