/*
 * Turns the finished tree of blocks into nodes of a `Document`. `to_tree` sets up one context,
 * holding the shared list of lines and an inline parser built on the definitions, and `convert`
 * walks the blocks with it depth first. A node is added and given its own data before its
 * children, so nodes enter the document in text order. Code and HTML append their lines as they
 * stand, while paragraphs and headings hand their joined text to the inline parser.
 */
#include "platform/markdown/block_tree.hpp"

#include "platform/markdown/block_syntax.hpp"
#include "platform/markdown/text.hpp"

namespace platform::markdown::detail {

namespace {

// Endings go between lines but not after the last: lines "a" and "b" give "a\nb", and an empty
// range appends nothing.
void append_lines(Document& doc, Document::Index node, const std::vector<Line>& lines,
                  LineRange range) {
  for (std::size_t i = 0; i < range.count; ++i) {
    const Line& line = lines[range.first + i];
    doc.append_value(node, line.text);
    if (i + 1 < range.count) {
      doc.append_value(node, line.ending);
    }
  }
}

struct Context {
  const std::vector<Line>& lines;
  InlineParser inlines;
};

Kind kind_of(BlockKind kind) {
  switch (kind) {
  case BlockKind::Document:
    return Kind::Root;
  case BlockKind::Blockquote:
    return Kind::Blockquote;
  case BlockKind::List:
    return Kind::List;
  case BlockKind::Item:
    return Kind::ListItem;
  case BlockKind::Paragraph:
    return Kind::Paragraph;
  case BlockKind::Heading:
    return Kind::Heading;
  case BlockKind::ThematicBreak:
    return Kind::ThematicBreak;
  case BlockKind::FencedCode:
  case BlockKind::IndentedCode:
    return Kind::Code;
  case BlockKind::Html:
    return Kind::Html;
  case BlockKind::Definition:
    return Kind::Definition;
  }
  return Kind::Root;
}

void convert(const Block& b, Context& context, Document& doc, Document::Index parent) {
  const Document::Index node =
      b.kind == BlockKind::Document ? parent : doc.add(kind_of(b.kind), parent);
  switch (b.kind) {
  case BlockKind::Document:
  case BlockKind::Blockquote:
  case BlockKind::ThematicBreak:
    break;
  case BlockKind::List:
    doc.set_list(node, b.ordered, b.ordered ? std::optional(b.start) : std::nullopt, b.spread);
    break;
  case BlockKind::Item:
    doc.set_spread(node, b.spread);
    break;
  case BlockKind::Paragraph:
    context.inlines.parse(b.text, b.depth + 1, doc, node);
    break;
  case BlockKind::Heading:
    doc.set_depth(node, b.level);
    context.inlines.parse(b.text, b.depth + 1, doc, node);
    break;
  case BlockKind::FencedCode: {
    append_lines(doc, node, context.lines, b.lines);
    std::string_view info = b.info;
    if (!info.empty()) {
      std::size_t split = 0;
      // The first word is the language and the rest is meta: "cpp title=x" gives "cpp" and
      // "title=x". The split is made on the raw text, before `unescape`.
      while (split < info.size() && !is_space_or_tab(info[split])) {
        ++split;
      }
      const std::string lang = unescape(info.substr(0, split));
      const std::string_view meta = trim(info.substr(split));
      if (meta.empty()) {
        doc.set_code_info(node, lang, std::nullopt);
      } else {
        doc.set_code_info(node, lang, unescape(meta));
      }
    }
    break;
  }
  case BlockKind::IndentedCode:
  case BlockKind::Html:
    append_lines(doc, node, context.lines, b.lines);
    break;
  case BlockKind::Definition:
    doc.set_url(node, b.definition->syntax.url, b.definition->syntax.title);
    // The identifier is the normalised label, while the label passed beside it keeps its written
    // form apart from escapes.
    doc.set_reference(
        node, b.definition->identifier, unescape(b.definition->syntax.label), ReferenceKind::Full);
    break;
  }
  // Leaves have no children, so the recursion ends there. The block parser limits how deep
  // containers nest, which bounds the call stack here.
  for (const Block* child = b.first_child; child != nullptr; child = child->next) {
    convert(*child, context, doc, node);
  }
}

} // namespace

void to_tree(const Block& block, const std::vector<Line>& lines, const Definitions& definitions,
             Document& doc, Document::Index parent) {
  Context context{lines, InlineParser(definitions)};
  convert(block, context, doc, parent);
}

} // namespace platform::markdown::detail
