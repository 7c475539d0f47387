#pragma once

#include "platform/debug/debug.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The syntax tree of a CommonMark text. Definitions stay in the tree as nodes of their own, and
// references to them stay references (identifier, label, kind): nothing is resolved into links.
namespace platform::markdown {

// No node lies deeper than this below the root, whatever the input: block containers stop
// nesting at 600 levels (deeper markers are read as text) and inline wrappers (emphasis, links)
// that would pass the bound are dissolved into their contents. Recursive walks are therefore safe.
inline constexpr std::size_t k_max_depth = 1000;

enum class Kind : std::uint8_t {
  Root,
  Paragraph,
  Heading,       // depth 1 to 6
  ThematicBreak, // no fields
  Blockquote,
  List,       // ordered, start, spread
  ListItem,   // spread
  Code,       // value, lang, meta (indented code has neither)
  Html,       // value (block or inline)
  Definition, // identifier, label, url, title
  Text,       // value
  Emphasis,
  Strong,
  InlineCode,     // value
  Break,          // hard line break, no fields
  Link,           // url, title (inline links and autolinks)
  Image,          // url, title, alt; no children
  LinkReference,  // identifier, label, reference_kind
  ImageReference, // identifier, label, reference_kind, alt; no children
};

// How a reference names its definition: `[text][label]`, `[label][]`, `[label]`.
enum class ReferenceKind : std::uint8_t { Full, Collapsed, Shortcut };

// The name of a kind in the tree's own spelling ("root", "blockquote", "linkReference", ...).
std::string_view kind_name(Kind kind);
// "full", "collapsed", "shortcut".
std::string_view reference_kind_name(ReferenceKind kind);

// One node. Only the fields that its kind lists (see `Kind`) carry meaning; the others keep their
// defaults. Leaf kinds have no children.
struct Node {
  Kind kind = Kind::Root;
  std::vector<Node> children;

  // Text, InlineCode, Code, Html: the content. Code and HTML values have no final line end; text
  // keeps the source's own line endings at soft breaks.
  std::string value;
  // Heading: 1 to 6.
  int depth = 0;

  // List: numbered or bulleted; `start` is the first number of an ordered list only.
  bool ordered = false;
  std::optional<std::uint64_t> start;
  // List: a blank line separates its items. ListItem: a blank line separates its children.
  bool spread = false;

  // Code: the fence info's first word and the rest after it, both with escapes resolved.
  std::optional<std::string> lang;
  std::optional<std::string> meta;

  // Link, Image, Definition: the destination (escapes and references resolved, no encoding).
  std::string url;
  std::optional<std::string> title;
  // Image, ImageReference: the plain text of the description.
  std::string alt;

  // Definition, LinkReference, ImageReference: `identifier` is the normalised label (white space
  // collapsed, trimmed, case-folded) that matches a reference to its definition; `label` is the
  // label as written, with escapes and references resolved.
  std::string identifier;
  std::optional<std::string> label;
  ReferenceKind reference_kind = ReferenceKind::Full;

  // `Root { children: [Paragraph { children: [Text { value: "a" }] }] }`: kind and meaningful
  // fields only.
  void write_debug(debug::Writer& w) const;
};

// The tree's root is a node of kind Root.
using Root = Node;

// Parses `markdown` as CommonMark (default settings, no extensions). Accepts every input: never
// throws on content (only std::length_error past 4 GB of text), bounded depth, no recursion
// driven by the input, near-linear time. Invalid UTF-8 and NUL bytes are replaced by U+FFFD.
Root parse(std::string_view markdown);

// Calls `visit(node, depth)` for `root` and every node below it in document order (pre-order),
// without recursion; depth 0 is `root` itself.
template <class Visit> void walk(const Node& root, Visit&& visit) {
  struct Frame {
    const Node* node;
    std::size_t next;
  };
  visit(root, std::size_t{0});
  std::vector<Frame> stack{{&root, 0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.node->children.size()) {
      stack.pop_back();
      continue;
    }
    const Node& child = top.node->children[top.next++];
    visit(child, stack.size());
    stack.push_back({&child, 0});
  }
}

} // namespace platform::markdown
