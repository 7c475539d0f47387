#include "platform/markdown/block_tree.hpp"

#include "platform/markdown/block_syntax.hpp"
#include "platform/markdown/text.hpp"

namespace platform::markdown::detail {

namespace {

std::string join_lines(const std::vector<Line>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out.append(lines[i].text);
    if (i + 1 < lines.size()) {
      out.append(lines[i].ending);
    }
  }
  return out;
}

Node convert(const Block& b, const Definitions& definitions) {
  Node node;
  switch (b.kind) {
  case BlockKind::Document:
    node.kind = Kind::Root;
    break;
  case BlockKind::Blockquote:
    node.kind = Kind::Blockquote;
    break;
  case BlockKind::List:
    node.kind = Kind::List;
    node.ordered = b.ordered;
    if (b.ordered) {
      node.start = b.start;
    }
    node.spread = b.spread;
    break;
  case BlockKind::Item:
    node.kind = Kind::ListItem;
    node.spread = b.spread;
    break;
  case BlockKind::Paragraph:
    node.kind = Kind::Paragraph;
    parse_inlines(b.text, definitions, b.depth + 1, node.children);
    break;
  case BlockKind::Heading:
    node.kind = Kind::Heading;
    node.depth = b.level;
    parse_inlines(b.text, definitions, b.depth + 1, node.children);
    break;
  case BlockKind::ThematicBreak:
    node.kind = Kind::ThematicBreak;
    break;
  case BlockKind::FencedCode: {
    node.kind = Kind::Code;
    node.value = join_lines(b.lines);
    std::string_view info = b.info;
    if (!info.empty()) {
      std::size_t split = 0;
      while (split < info.size() && !is_space_or_tab(info[split])) {
        ++split;
      }
      node.lang = unescape(info.substr(0, split));
      const std::string_view meta = trim(info.substr(split));
      if (!meta.empty()) {
        node.meta = unescape(meta);
      }
    }
    break;
  }
  case BlockKind::IndentedCode:
    node.kind = Kind::Code;
    node.value = join_lines(b.lines);
    break;
  case BlockKind::Html:
    node.kind = Kind::Html;
    node.value = join_lines(b.lines);
    break;
  case BlockKind::Definition:
    node.kind = Kind::Definition;
    node.identifier = normalize_identifier(b.label);
    node.label = unescape(b.label);
    node.url = b.url;
    node.title = b.title;
    break;
  }
  node.children.reserve(b.children.size());
  for (const Block* child : b.children) {
    node.children.push_back(convert(*child, definitions));
  }
  return node;
}

} // namespace

Node to_tree(const Block& block, const Definitions& definitions) {
  return convert(block, definitions);
}

} // namespace platform::markdown::detail
