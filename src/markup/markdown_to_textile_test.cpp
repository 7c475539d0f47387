/*
 * Checks the Markdown to Textile conversion at three levels: rendering of hand-built trees,
 * collection of link definitions, and whole texts through the parser. Small builder functions make
 * the nodes, so a rendering rule can be tested without depending on what the parser produces. Most
 * expectations sit in tables of named cases that are compared byte for byte, including every CR
 * LF. Further tests cover the trace log, very deep or repetitive inputs and the error's two text
 * forms.
 */
#include "platform/log/log.hpp"
#include "src/markup/markdown_to_textile.hpp"

#include <gtest/gtest.h>

namespace ferrycat::markup {
namespace {

namespace md = platform::markdown;
using md::Kind;
using md::Node;

// Sets only the kind and the children; the other fields keep their defaults until a test or
// another builder fills them.
Node node(Kind kind, std::vector<Node> children = {}) {
  Node n;
  n.kind = kind;
  n.children = std::move(children);
  return n;
}

// The `kind` parameter serves the other nodes that carry their content in `value`, such as Code,
// Html and InlineCode.
Node text(std::string value, Kind kind = Kind::Text) {
  Node n = node(kind);
  n.value = std::move(value);
  return n;
}

// Takes the node by value and returns it, so it can wrap another builder call in one expression.
Node with_url(Node n, std::string url, std::optional<std::string> title = std::nullopt) {
  n.url = std::move(url);
  n.title = std::move(title);
  return n;
}

// `identifier` is the key used for lookup, while `label` is what gets printed; a definition
// without a label renders as its bare URL.
Node definition(std::string identifier, std::optional<std::string> label, std::string url,
                std::optional<std::string> title = std::nullopt) {
  Node n = with_url(node(Kind::Definition), std::move(url), std::move(title));
  n.identifier = std::move(identifier);
  n.label = std::move(label);
  return n;
}

// Leaves the URL unset on purpose: rendering has to find it in the definitions through
// `identifier`.
Node reference(Kind kind, std::string identifier, std::vector<Node> children = {}) {
  Node n = node(kind, std::move(children));
  n.identifier = std::move(identifier);
  return n;
}

// Without a second argument the map is empty, so any reference in the tree counts as undefined.
std::string render(const Node& n, const LinkDefinitions& definitions = {}) {
  return textile_for_ast(n, definitions);
}

struct TreeCase {
  const char* name;
  Node tree;
  std::string expected;
};

// Each case renders one small tree without definitions. Fields set to "dropped" or "title dropped"
// must not show up in the output.
TEST(TextileForAst, RendersEachNodeKind) {
  Node heading6 = node(Kind::Heading, {text("T")});
  // Heading levels move down by two, so depth 6 gives "h8." and is not capped at 6.
  heading6.depth = 6;
  Node code_lang = text("a\nb", Kind::Code);
  code_lang.lang = "sh";
  code_lang.meta = "dropped";
  Node image_alt = with_url(node(Kind::Image), "i.png");
  image_alt.alt = "dropped";

  std::vector<TreeCase> cases;
  // Every LF gains a CR, even one that already has it: the "\r\n" in the input comes out as
  // "\r\r\n".
  cases.push_back({"text lf to crlf", text("a\nb\r\nc"), "a\r\nb\r\r\nc"});
  cases.push_back({"text markup passes", text("*_@|\""), "*_@|\""});
  cases.push_back({"paragraph", node(Kind::Paragraph, {text("a"), text("b")}), "ab\r\n\r\n"});
  cases.push_back({"heading 6", heading6, "\r\n\r\nh8. T\r\n\r\n"});
  cases.push_back({"blockquote", node(Kind::Blockquote, {text("q")}), "bq. q\r\n"});
  cases.push_back({"thematic break", node(Kind::ThematicBreak), "\r\n----\r\n"});
  cases.push_back({"code with lang",
                   code_lang,
                   "\r\n<pre>\r\n\r\n<code class=\"sh\">\r\na\r\nb\r\n</code>\r\n</pre>\r\n"});
  cases.push_back({"code without lang", text("x", Kind::Code), "\r\n<pre>\r\nx\r\n</pre>\r\n"});
  cases.push_back(
      {"html", text("<b>\n</b>", Kind::Html), "\r\n<pre>\r\n<b>\r\n</b>\r\n</pre>\r\n"});
  cases.push_back(
      {"emphasis strong", node(Kind::Emphasis, {node(Kind::Strong, {text("x")})}), "_*x*_"});
  // Unlike text and code blocks, a code span keeps its bare LF.
  cases.push_back({"code span unchanged", text("a\nb", Kind::InlineCode), "@a\nb@"});
  cases.push_back({"hard break",
                   node(Kind::Paragraph, {text("a"), node(Kind::Break), text("b")}),
                   "a\r\nb\r\n\r\n"});
  // A link is written once per child, each with its own quotes and URL, so two children give two
  // links. It follows that a link without children gives nothing.
  cases.push_back({"link per child",
                   with_url(node(Kind::Link, {node(Kind::Strong, {text("a")}), text("b")}),
                            "u",
                            "title dropped"),
                   "\"*a*\":u\"b\":u"});
  cases.push_back({"link without children", with_url(node(Kind::Link), "u"), ""});
  cases.push_back(
      {"image with title", with_url(node(Kind::Image), "i.png", "T"), "|i.png|(T)\r\n"});
  cases.push_back({"image without title", image_alt, "|i.png|\r\n"});
  cases.push_back({"definition with label", definition("r", "R", "v", "t"), "\"R\":v"});
  cases.push_back({"definition without label", definition("r", std::nullopt, "v"), "v"});
  // The list node itself writes nothing. An item puts "* " before and CR LF after each of its
  // children, so the first item, with two children, yields two bullets.
  cases.push_back(
      {"list adds nothing",
       node(Kind::List,
            {node(Kind::ListItem, {text("a"), text("b")}), node(Kind::ListItem, {text("c")})}),
       "* a\r\n* b\r\n* c\r\n"});
  cases.push_back({"empty item", node(Kind::ListItem), ""});
  for (const auto& c : cases) {
    // All cases share one EXPECT line, so the name is what identifies the failing one.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(render(c.tree), c.expected);
  }
}

// A resolved link reference wraps all its children in one link, unlike a direct link, which
// repeats per child. Undefined references fall back to their content: the link's text between two
// blanks, the image's alt text with CR LF line ends. The resolved image takes its URL and title
// from the definition and ignores its alt text.
TEST(TextileForAst, ResolvesReferencesThroughTheMap) {
  LinkDefinitions definitions;
  definitions.emplace("r", definition("r", "R", "https://x/", "T"));
  Node link_ref =
      reference(Kind::LinkReference, "r", {text("a"), node(Kind::Emphasis, {text("b")})});
  Node undefined = reference(Kind::LinkReference, "nope", {text("a")});
  Node image_ref = reference(Kind::ImageReference, "r");
  image_ref.alt = "alt";
  Node undefined_image = reference(Kind::ImageReference, "nope");
  undefined_image.alt = "alt\ntext";

  EXPECT_EQ(render(link_ref, definitions), "\"a_b_\":https://x/");
  EXPECT_EQ(render(undefined, definitions), " a ");
  EXPECT_EQ(render(image_ref, definitions), "|https://x/|(T)\r\n");
  EXPECT_EQ(render(undefined_image, definitions), "alt\r\ntext");
}

// Definitions inside quotes and list items count as well. The identifier "a" occurs twice, so
// three definitions leave two entries, and the later URL wins.
TEST(FindLinkDefinitions, CollectsNestedDefinitionsAndLaterOnesReplace) {
  Node root = node(Kind::Root,
                   {definition("a", "A", "first"),
                    node(Kind::Blockquote, {definition("b", "B", "quoted")}),
                    node(Kind::List, {node(Kind::ListItem, {definition("a", "a", "second")})})});
  LinkDefinitions found;
  find_link_definitions(root, found);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found.at("a").url, "second");
  EXPECT_EQ(found.at("b").url, "quoted");
  EXPECT_EQ(found.at("b").kind, Kind::Definition);
}

struct TextCase {
  const char* name;
  std::string markdown;
  std::string textile;
};

// Runs parser and renderer together, so the expected line ends add up from nested nodes. In the
// nested list, paragraph "b" gives "b" and two CR LF; the inner item adds "* " and a third CR LF,
// and the outer item adds another "* " and a fourth, which makes "* * b" with four CR LF.
TEST(MarkdownToTextile, ConvertsCommonConstructs) {
  const std::vector<TextCase> cases = {
      {"empty", "", ""},
      {"emphasis", "Hello *world*", "Hello _world_\r\n\r\n"},
      {"heading", "# Title", "\r\n\r\nh3. Title\r\n\r\n"},
      {"list", "- a\n- b", "* a\r\n\r\n\r\n* b\r\n\r\n\r\n"},
      {"nested list", "- a\n  - b", "* a\r\n\r\n\r\n* * b\r\n\r\n\r\n\r\n"},
      {"link", "[x](u)", "\"x\":u\r\n\r\n"},
      {"link per child", "[**a**b](u)", "\"*a*\":u\"b\":u\r\n\r\n"},
      {"fenced code",
       "```sh\nls\n```",
       "\r\n<pre>\r\n\r\n<code class=\"sh\">\r\nls\r\n</code>\r\n</pre>\r\n"},
      {"crlf soft break", "a\r\nb", "a\r\r\nb\r\n\r\n"},
      {"reference and definition", "[a][r]\n\n[r]: v", "\"a\":v\r\n\r\n\"r\":v"},
      {"autolink", "<https://e.x/a>", "\"https://e.x/a\":https://e.x/a\r\n\r\n"},
      {"strong and code span", "**b** `c*d`", "*b* @c*d@\r\n\r\n"},
      {"hard break by blanks", "a  \nb", "a\r\nb\r\n\r\n"},
      {"hard break by backslash", "a\\\nb", "a\r\nb\r\n\r\n"},
      {"image reference", "![alt][i]\n\n[i]: p.png \"T\"", "|p.png|(T)\r\n\r\n\r\n\"i\":p.png"},
      {"image", "![alt](p.png)", "|p.png|\r\n\r\n\r\n"},
      {"escapes and entities resolved", "\\*a\\* &amp; &copy;", "*a* & \xC2\xA9\r\n\r\n"},
      {"block quote", "> q", "bq. q\r\n\r\n\r\n"},
      {"thematic break", "a\n\n---", "a\r\n\r\n\r\n----\r\n"},
      {"html block", "<div>\nx\n</div>", "\r\n<pre>\r\n<div>\r\nx\r\n</div>\r\n</pre>\r\n"},
      {"indented code", "    a\n    b", "\r\n<pre>\r\na\r\nb\r\n</pre>\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(markdown_to_textile(c.markdown), c.textile);
  }
}

TEST(MarkdownToTextile, LogsTheTreeAtTrace) {
  // Must exist before the conversion runs, since it collects the events logged from then on.
  platform::log::CaptureForTest capture("ferrycat::markup=trace");
  markdown_to_textile("a");
  const auto events = capture.events();
  // ASSERT stops the test here on a wrong count, so `events[0]` below is never read from an empty
  // list.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].level, platform::log::Level::Trace);
  EXPECT_EQ(events[0].target, "ferrycat::markup");
  EXPECT_EQ(events[0].message,
            "Markdown AST before conversion to textile:\n" +
                platform::debug::to_pretty_string(md::parse("a")));
}

// With the filter at debug the capture must stay completely empty, so this also fails if the
// conversion starts logging at a higher level.
TEST(MarkdownToTextile, NoTraceLineBelowTrace) {
  platform::log::CaptureForTest capture("debug");
  markdown_to_textile("a");
  EXPECT_TRUE(capture.events().empty());
}

// Only checks that the calls return without throwing; the output is not compared. The inputs nest
// or repeat one construct tens of thousands of times, which would exhaust the stack of a recursive
// walk or expose quadratic scanning as a very slow test.
TEST(MarkdownToTextile, HostileInputsFinish) {
  const std::vector<std::pair<const char*, std::string>> inputs = {
      {"nested quotes", std::string(100000, '>') + " x"},
      {"open brackets", std::string(100000, '[') + "x"},
      {"brackets and parens",
       [] {
         std::string s;
         for (int i = 0; i < 50000; ++i) {
           s += "[a](";
         }
         return s;
       }()},
      {"asterisks", std::string(1000000, '*')},
      {"nested lists on one line",
       [] {
         std::string s;
         for (int i = 0; i < 50000; ++i) {
           s += "- ";
         }
         return s + "x";
       }()},
      {"nested emphasis", std::string(50000, '*') + "x" + std::string(50000, '*')},
  };
  for (const auto& [name, input] : inputs) {
    SCOPED_TRACE(name);
    EXPECT_NO_THROW(markdown_to_textile(input));
  }
}

// The display form keeps the real line feed, while the debug form adds quotes and writes it as a
// backslash and "n".
TEST(ConversionError, DisplaysTheMessageAndDebugsItQuoted) {
  const ConversionError error("Markdown parse error in deptrack data:\nx");
  EXPECT_EQ(error.display(), "Markdown parse error in deptrack data:\nx");
  EXPECT_EQ(error.debug(), "\"Markdown parse error in deptrack data:\\nx\"");
}

} // namespace
} // namespace ferrycat::markup
