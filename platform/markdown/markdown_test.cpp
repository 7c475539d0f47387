/*
 * Checks the Markdown parser by turning its trees into their debug strings and comparing these
 * with literal expected forms. Most tests are tables of small inputs passed through a shared
 * checker, so a change to the debug format affects them as much as a change in parsing. The later
 * tests look at the tree itself: they feed in huge or deeply nested input and measure depth
 * through the walk function, whose visiting order has a test of its own.
 */
#include "platform/markdown/ast.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::markdown {
namespace {

// Includes the root in the result, for tests where the root itself matters.
std::string tree(std::string_view markdown) {
  return debug::to_string(parse(markdown));
}

// The children of the root only, to keep the expected forms short.
std::string body(std::string_view markdown) {
  const Root root = parse(markdown);
  return debug::to_string(root.children);
}

// One row of a table. The expected form is the debug string of the root's child list, so it starts
// with a square bracket even for a single block.
struct Case {
  const char* name;
  const char* markdown;
  const char* expected;
};

// Uses EXPECT, so a failing row does not hide the rows after it; the trace adds the row's name to
// the failure message.
void check_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(body(c.markdown), c.expected);
  }
}

TEST(MarkdownParse, EmptyTextIsAnEmptyRoot) {
  EXPECT_EQ(tree(""), "Root { children: [] }");
  // Lines holding only blanks count as empty too and leave no paragraph behind.
  EXPECT_EQ(tree("\n\n  \n"), "Root { children: [] }");
}

TEST(MarkdownParse, TextKeepsLineEndsAndSeparatesBreaks) {
  // In the first row LF, CR LF and a lone CR all survive as written, while the blanks around them
  // go. In the last row the escaped asterisk is plain text, which leaves the second one without an
  // opener; 35 and hex 22 are the codes of # and the double quote. All the pieces must end up in a
  // single Text node.
  check_cases({
      {"soft breaks keep LF and CR LF, trailing blanks dropped",
       "a \nb\r\n   c\rd",
       R"([Paragraph { children: [Text { value: "a\nb\r\nc\rd" }] }])"},
      {"two spaces and a backslash make hard breaks, their line end dropped",
       "a  \r\nb\\\nc",
       R"([Paragraph { children: [Text { value: "a" }, Break, Text { value: "b" }, Break, )"
       R"(Text { value: "c" }] }])"},
      {"no hard break at the end of a paragraph",
       "a  \n\nb\\",
       R"([Paragraph { children: [Text { value: "a" }] }, )"
       R"(Paragraph { children: [Text { value: "b\\" }] }])"},
      {"escapes, unmatched delimiters and references merge into one text",
       "\\*a* &amp; &#35;&#x22; _b",
       R"([Paragraph { children: [Text { value: "*a* & #\" _b" }] }])"},
  });
}

TEST(MarkdownParse, ResolvesCharacterReferences) {
  // Zero, the surrogate D800 and 1114112 (hex 110000, one past the last code point) are
  // well-formed references with invalid values, so they turn into U+FFFD. The eight digits of
  // 12345678 are too many for a reference, so that one stays as typed, unlike the seven digits of
  // 1114112.
  check_cases({
      {"named from the whole HTML5 table, two code points",
       "&ngE; &Afr; &nbsp;",
       "[Paragraph { children: [Text { value: \"\u2267\u0338 \U0001D504 \u00A0\" }] }]"},
      {"invalid code points become U+FFFD",
       "&#0; &#xD800; &#1114112;",
       "[Paragraph { children: [Text { value: \"\uFFFD \uFFFD \uFFFD\" }] }]"},
      {"unknown names, missing semicolons and overlong numbers stay text",
       "&bogus; &amp &#12345678; &#;",
       R"([Paragraph { children: [Text { value: "&bogus; &amp &#12345678; &#;" }] }])"},
  });
}

TEST(MarkdownParse, BlocksCarryTheirFields) {
  // The fence holds "ls" and an empty line; dropping only the final line end leaves "ls\n". In the
  // indented code the tab fills the four columns, so the blank after it belongs to the value. The
  // line "y" lacks the quote marker and a fence cannot continue without it, so both fence and
  // quote end there. The row of spaced dashes must be taken as a break before it can be read as a
  // list item.
  check_cases({
      {"ATX and setext headings",
       "# One #\nTwo\n---\n###### Six",
       R"([Heading { depth: 1, children: [Text { value: "One" }] }, )"
       R"(Heading { depth: 2, children: [Text { value: "Two" }] }, )"
       R"(Heading { depth: 6, children: [Text { value: "Six" }] }])"},
      {"fence info split into lang and meta, escapes resolved, no final line end",
       "``` sh\\& -x  y \nls\n\n```\n",
       R"([Code { lang: Some("sh&"), meta: Some("-x  y"), value: "ls\n" }])"},
      {"indented code without trailing blank lines, tab to four columns",
       "    a\n\t b\n    \n\nc",
       R"([Code { lang: None, meta: None, value: "a\n b" }, )"
       R"(Paragraph { children: [Text { value: "c" }] }])"},
      {"an unclosed fence runs to the end of its container",
       "> ~~~\n> x\ny",
       R"([Blockquote { children: [Code { lang: None, meta: None, value: "x" }] }, )"
       R"(Paragraph { children: [Text { value: "y" }] }])"},
      {"HTML block and inline HTML",
       "<div>\n*a*\n</div>\n\nb <i x='1'>c</i>",
       R"([Html { value: "<div>\n*a*\n</div>" }, Paragraph { children: [Text { value: "b " }, )"
       R"(Html { value: "<i x='1'>" }, Text { value: "c" }, Html { value: "</i>" }] }])"},
      {"thematic break", "***\n- - -", "[ThematicBreak, ThematicBreak]"},
  });
}

TEST(MarkdownParse, ListsKnowOrderStartAndSpread) {
  // Spread is kept separately on the list and on each item: a blank line between "3. a" and "4. b"
  // sets it on the list alone, one between two paragraphs of an item on that item alone. In the
  // row with the empty item, "foo" is indented by six; it is outside the list, so four columns
  // make it indented code and two blanks remain in the value.
  check_cases({
      {"tight bullet list",
       "- a\n- b",
       R"([List { ordered: false, start: None, spread: false, children: [)"
       R"(ListItem { spread: false, children: [Paragraph { children: [Text { value: "a" }] }] }, )"
       R"(ListItem { spread: false, children: [Paragraph { children: [Text { value: "b" }] }] }] }])"},
      {"blank line between items spreads the list, not the items",
       "3. a\n\n4. b",
       R"([List { ordered: true, start: Some(3), spread: true, children: [)"
       R"(ListItem { spread: false, children: [Paragraph { children: [Text { value: "a" }] }] }, )"
       R"(ListItem { spread: false, children: [Paragraph { children: [Text { value: "b" }] }] }] }])"},
      {"blank line inside an item spreads the item",
       "- a\n\n  b\n- c",
       R"([List { ordered: false, start: None, spread: false, children: [)"
       R"(ListItem { spread: true, children: [Paragraph { children: [Text { value: "a" }] }, )"
       R"(Paragraph { children: [Text { value: "b" }] }] }, )"
       R"(ListItem { spread: false, children: [Paragraph { children: [Text { value: "c" }] }] }] }])"},
      {"a blank line ends an empty item, however far it is indented",
       "-\n      \n      foo",
       R"([List { ordered: false, start: None, spread: false, children: [)"
       R"(ListItem { spread: false, children: [] }] }, )"
       R"(Code { lang: None, meta: None, value: "  foo" }])"},
      {"a nested list is a child of its item",
       "- a\n  - b",
       R"([List { ordered: false, start: None, spread: false, children: [)"
       R"(ListItem { spread: false, children: [Paragraph { children: [Text { value: "a" }] }, )"
       R"(List { ordered: false, start: None, spread: false, children: [)"
       R"(ListItem { spread: false, children: [Paragraph { children: [Text { value: "b" }] }] }] }] }] }])"},
  });
}

TEST(MarkdownParse, DefinitionsStayAndReferencesStayReferences) {
  // The uses stand before the definitions here, so the definitions must be gathered before inline
  // content is resolved. The identifier is the folded form used for matching, while the label
  // keeps the spelling at each place: "Foo  BAR" retains its two blanks although it matches "foo
  // bar". Angle brackets are what allow the blank in the url "v w".
  check_cases({
      {"full, collapsed and shortcut references to one definition",
       "[a][R] [r][] [r]\n\n[R]: <v w> 'T'",
       R"([Paragraph { children: [LinkReference { identifier: "r", label: Some("R"), )"
       R"(reference_kind: full, children: [Text { value: "a" }] }, Text { value: " " }, )"
       R"(LinkReference { identifier: "r", label: Some("r"), reference_kind: collapsed, )"
       R"(children: [Text { value: "r" }] }, Text { value: " " }, LinkReference { )"
       R"(identifier: "r", label: Some("r"), reference_kind: shortcut, children: )"
       R"([Text { value: "r" }] }] }, Definition { identifier: "r", label: Some("R"), )"
       R"(url: "v w", title: Some("T") }])"},
      {"an undefined label is text",
       "[a][nope] [b]",
       R"([Paragraph { children: [Text { value: "[a][nope] [b]" }] }])"},
      {"labels fold case and white space; a later duplicate is kept as a node",
       "[Foo  BAR]\n\n[foo\nbar]: /1\n[FOO BAR]: /2",
       R"([Paragraph { children: [LinkReference { identifier: "foo bar", )"
       R"(label: Some("Foo  BAR"), reference_kind: shortcut, children: [Text { value: )"
       R"("Foo  BAR" }] }] }, Definition { identifier: "foo bar", label: Some("foo\nbar"), )"
       R"(url: "/1", title: None }, Definition { identifier: "foo bar", label: )"
       R"(Some("FOO BAR"), url: "/2", title: None }])"},
      {"image reference with alt text",
       "![a *b*][r]\n\n[r]: /i",
       R"([Paragraph { children: [ImageReference { identifier: "r", label: Some("r"), )"
       R"(reference_kind: full, alt: "a b" }] }, Definition { identifier: "r", )"
       R"(label: Some("r"), url: "/i", title: None }])"},
  });
}

TEST(MarkdownParse, InlineLinksImagesAndEmphasis) {
  // In "*a**b*" the double run could both open and close, and its length plus that of a single
  // asterisk is three, so they may not pair; the outer asterisks match and the double run stays
  // text. The underscore inside foo_bar_ cannot open emphasis, which leaves the last one
  // unmatched. The nested link row needs the raw string delimiter x because its text contains a
  // parenthesis followed by a quote, which would end a plain raw string.
  check_cases({
      {"inline link with title, escapes resolved in url",
       R"([**a**b](/u\_v "t"))",
       R"([Paragraph { children: [Link { url: "/u_v", title: Some("t"), children: [)"
       R"(Strong { children: [Text { value: "a" }] }, Text { value: "b" }] }] }])"},
      {"image alt is the plain text of its description",
       "![a `b` *c*](i.png)",
       R"([Paragraph { children: [Image { url: "i.png", title: None, alt: "a b c" }] }])"},
      {"autolinks: URI as written, e-mail with mailto",
       "<http://x/?a&amp;b> <a@b.c>",
       R"([Paragraph { children: [Link { url: "http://x/?a&amp;b", title: None, children: [)"
       R"(Text { value: "http://x/?a&amp;b" }] }, Text { value: " " }, Link { url: )"
       R"("mailto:a@b.c", title: None, children: [Text { value: "a@b.c" }] }] }])"},
      {"links do not nest; the inner one wins",
       "[a [b](/1)](/2)",
       R"([Paragraph { children: [Text { value: "[a " }, Link { url: "/1", title: None, )"
       R"x(children: [Text { value: "b" }] }, Text { value: "](/2)" }] }])x"},
      {"rule of three and intraword underscores",
       "*a**b* foo_bar_",
       R"([Paragraph { children: [Emphasis { children: [Text { value: "a**b" }] }, )"
       R"(Text { value: " foo_bar_" }] }])"},
      {"code span strips one space each side, keeps line ends",
       "`` `a` `` `b\nc`",
       R"([Paragraph { children: [InlineCode { value: "`a`" }, Text { value: " " }, )"
       R"(InlineCode { value: "b\nc" }] }])"},
  });
}

TEST(MarkdownParse, ReplacesNulAndInvalidUtf8) {
  // The length of 5 is given because construction from a plain C string would stop at the NUL. The
  // bytes ff and c3 are replaced one by one: the first is never valid in UTF-8, the second begins
  // a sequence that the text cuts off.
  EXPECT_EQ(body(std::string("a\0b\xff\xc3", 5)),
            "[Paragraph { children: [Text { value: \"a\uFFFDb\uFFFD\uFFFD\" }] }]");
}

// The root is visited at depth 0, so a tree without children gives 0.
std::size_t max_depth(const Root& root) {
  std::size_t deepest = 0;
  walk(root, [&](const Node&, std::size_t depth) { deepest = std::max(deepest, depth); });
  return deepest;
}

std::string repeat(std::string_view unit, std::size_t times) {
  std::string out;
  out.reserve(unit.size() * times);
  for (std::size_t i = 0; i < times; ++i) {
    out.append(unit);
  }
  return out;
}

// Hostile shapes must finish quickly with a tree no deeper than the bound; the pretty debug form
// (recursive) of such a tree must not overflow the stack.
TEST(MarkdownParse, HostileInputsStayBoundedAndShallow) {
  // Each shape invites repeated work or deep recursion. The unclosed openers, for instance, could
  // each search the rest of the text for an end that never comes, which is quadratic unless failed
  // searches are remembered.
  const std::vector<std::pair<const char*, std::string>> inputs = {
      {"nested block quotes", repeat(">", 100000) + " a\n" + repeat("> ", 1000) + "b"},
      {"nested list items", repeat("- ", 50000) + "a"},
      {"nested brackets", repeat("[", 100000) + "a" + repeat("]", 100000)},
      {"nested links", repeat("[", 50000) + "a" + repeat("](u)", 50000)},
      {"nested images", repeat("![", 50000) + "a" + repeat("](u)", 50000)},
      {"a million asterisks", repeat("*", 1000000)},
      {"nested emphasis", repeat("*a ", 100000) + repeat(" a*", 100000)},
      {"alternating emphasis", repeat("_a*", 200000)},
      {"unclosed openers",
       repeat("[a](<b ", 20000) + repeat("<!-- ", 20000) + repeat("<? ", 20000) +
           repeat("<![CDATA[ ", 20000)},
      {"backtick runs", repeat("`a``b```c", 50000)},
      {"many definitions and references", repeat("[a]: /u\n", 20000) + repeat("[a] ", 50000)},
  };
  for (const auto& [name, text] : inputs) {
    SCOPED_TRACE(name);
    const Root root = parse(text);
    EXPECT_LE(max_depth(root), k_max_depth);
    // Staying within the bound must not be achieved by dropping the content.
    EXPECT_FALSE(root.children.empty());
  }
  const Root deep = parse(repeat("*a ", 5000) + repeat(" a*", 5000));
  // Equality shows that nesting is kept right up to the bound and not flattened earlier. It needs
  // an input that nests deeper than k_max_depth, so raising that constant may call for more than
  // 5000 levels here.
  EXPECT_EQ(max_depth(deep), k_max_depth);
  EXPECT_FALSE(debug::to_pretty_string(deep).empty());
}

TEST(MarkdownParse, DeepContainersBecomeTextPastTheBound) {
  const Root root = parse(repeat(">", 2000) + " deep");
  std::size_t quotes = 0;
  const Node* node = &root;
  // Follows the first child down and counts the block quotes until another kind of node appears.
  while (!node->children.empty() && node->children[0].kind == Kind::Blockquote) {
    node = node->children.data();
    ++quotes;
  }
  EXPECT_LT(quotes, 2000U);
  // These two are ASSERTs because the lines after them index into the children.
  ASSERT_EQ(node->children.size(), 1U);
  ASSERT_EQ(node->children[0].kind, Kind::Paragraph);
  // No marker may be lost: the quotes built and the markers left as text must add up to 2000.
  EXPECT_EQ(node->children[0].children[0].value, repeat(">", 2000 - quotes) + " deep");
}

TEST(MarkdownWalk, VisitsInDocumentOrderWithDepth) {
  const Root root = parse("# a *b*\n\n> c");
  std::vector<std::string> seen;
  // Records each visit as depth and kind, such as "2emphasis". The expected list puts a parent
  // before its children and finishes the heading's whole subtree before the block quote starts.
  walk(root, [&](const Node& node, std::size_t depth) {
    seen.push_back(std::to_string(depth) + std::string(kind_name(node.kind)));
  });
  EXPECT_EQ(seen,
            (std::vector<std::string>{"0root",
                                      "1heading",
                                      "2text",
                                      "2emphasis",
                                      "3text",
                                      "1blockquote",
                                      "2paragraph",
                                      "3text"}));
}

} // namespace
} // namespace platform::markdown
