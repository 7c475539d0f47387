/*
 * Checks the markup helpers in both formats against exact strings, including odd input such as
 * level 0, empty bodies and tables without columns. Most tests hand a list of named results to one
 * shared function that compares them.
 */
#include "src/markup/markup.hpp"

#include <gtest/gtest.h>

namespace ferrycat::markup {
namespace {

constexpr auto k_md = MarkupFormat::Markdown;
constexpr auto k_tx = MarkupFormat::Textile;

// `actual` is computed while the list is being built, so a helper that throws ends the test before
// any case is compared.
struct Case {
  const char* name;
  std::string actual;
  std::string expected;
};

// Uses EXPECT, so one wrong case does not hide the ones after it; the trace names the case, as
// they all fail on the same line.
void check(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.actual, c.expected);
  }
}

TEST(MarkupFormat, DebugFormIsTheValueName) {
  EXPECT_EQ(platform::debug::to_string(MarkupFormat::Textile), "Textile");
  EXPECT_EQ(platform::debug::to_string(MarkupFormat::Markdown), "Markdown");
}

// Pins down that levels are not limited and that brackets and quotes pass through unescaped.
TEST(MarkupHelpers, HeadingsLinksAndItems) {
  check({
      {"md heading", heading(k_md, 2, "X"), "## X"},
      {"tx heading", heading(k_tx, 2, "X"), "h2. X"},
      {"md heading level 0", heading(k_md, 0, "X"), " X"},
      {"tx heading level 0", heading(k_tx, 0, "X"), "h0. X"},
      {"tx heading level 12", heading(k_tx, 12, "X"), "h12. X"},
      {"md link", link(k_md, "a]\"b", "u)v"), "[a]\"b](u)v)"},
      {"tx link", link(k_tx, "a]\"b", "u"), "\"a]\"b\":u"},
      {"md item", list_item(k_md, "x"), "* x"},
      {"tx item", list_item(k_tx, "x"), "* x"},
      {"collapse", collapse_open("Details"), "{{collapse(Details)"},
  });
}

// Only the line feeds added by the helper are bare; a CR LF already in the body is kept. An empty
// body still gets its own empty line.
TEST(MarkupHelpers, CodeBlocksUseBareLineFeeds) {
  check({
      {"md lang", code_block(k_md, "sh", "ls\r\nx"), "\n```sh\nls\r\nx\n```\n"},
      {"md no lang", code_block(k_md, std::nullopt, "b"), "\n```\nb\n```\n"},
      {"md empty", code_block(k_md, std::nullopt, ""), "\n```\n\n```\n"},
      {"tx lang", code_block(k_tx, "sh", "ls"), "<pre><code class=\"sh\">\nls\n</code></pre>"},
      {"tx no lang", code_block(k_tx, std::nullopt, "b"), "<pre>\nb\n</pre>"},
      {"tx empty", code_block(k_tx, std::nullopt, ""), "<pre>\n\n</pre>"},
  });
}

TEST(MarkupHelpers, TableHeaders) {
  check({
      {"md two", table_header(k_md, {"A", "B"}), "\n|A|B|\n|---|---|"},
      {"tx two", table_header(k_tx, {"A", "B"}), "|_.A|_.B|"},
      {"md none", table_header(k_md, {}), "\n|\n|"},
      {"tx none", table_header(k_tx, {}), "|"},
      {"titles are not escaped", table_header(k_tx, {"a|b"}), "|_.a|b|"},
  });
}

// Only the LF is replaced in Markdown, so "a\r\nb" keeps its CR in front of "<br>".
TEST(MarkupHelpers, CellEscapes) {
  check({
      {"md pipes", escape_cell(k_md, "a|b|c"), "a\\|b\\|c"},
      {"tx pipes", escape_cell(k_tx, "a|b"), "a<notextile>|</notextile>b"},
      {"md plain", escape_cell(k_md, "abc"), "abc"},
      {"tx plain", escape_cell(k_tx, "abc"), "abc"},
      {"md multiline", multiline_cell(k_md, "a\r\nb\nc"), "a\r<br>b<br>c"},
      {"tx multiline", multiline_cell(k_tx, "a\r\nb"), "a\r\nb"},
  });
}

TEST(MarkupHelpers, ConvertMarkdownInMarkdownIsACopy) {
  // The length 8 is needed because the literal holds a NUL, at which the constructor would
  // otherwise stop. The byte 0xFF is not valid UTF-8, so equality shows that the text is copied
  // byte for byte.
  const std::string odd = std::string("**[x](\0\xff", 8) + std::string(2000, '[');
  EXPECT_EQ(convert_markdown(k_md, odd), odd);
}

TEST(MarkupHelpers, ConvertMarkdownInTextileConverts) {
  EXPECT_EQ(convert_markdown(k_tx, "Hello *world*"), "Hello _world_\r\n\r\n");
}

} // namespace
} // namespace ferrycat::markup
