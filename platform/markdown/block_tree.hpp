#pragma once

#include "platform/markdown/ast.hpp"
#include "platform/markdown/block_syntax.hpp"
#include "platform/markdown/document.hpp"
#include "platform/markdown/inlines.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The blocks of a document while it is being read, before inline content is parsed.
namespace platform::markdown::detail {

enum class BlockKind : std::uint8_t {
  Document,
  Blockquote,
  List,
  Item,
  Paragraph,
  Heading,
  ThematicBreak,
  FencedCode,
  IndentedCode,
  Html,
  Definition,
};

// A line of a leaf block: a view of the input, or of text the parser keeps (a tab only partly
// consumed by the container marks before it becomes spaces).
struct Line {
  std::string_view text;
  std::string_view ending;
  std::size_t indent = 0; // leading blanks kept in `text` (paragraph continuation lines)
};

// The lines of a leaf block. Only the innermost block is open at any time, so the lines of one
// leaf lie together in the parser's one list of lines.
struct LineRange {
  std::size_t first = 0;
  std::size_t count = 0;
};

// A link reference definition: its syntax (label as written, destination, title) and its
// normalised label.
struct Definition {
  DefinitionSyntax syntax;
  std::string_view identifier;
};

// Fields by size, so that the many blocks of a long text stay small.
struct Block {
  BlockKind kind = BlockKind::Document;
  bool open = true;
  // A blank line followed the last child; the next child makes an item or list spread.
  bool pending_blank = false;
  bool spread = false;
  bool ordered = false;
  char marker = 0; // bullet character or the delimiter after the number
  char fence_char = 0;
  int html_kind = 0;
  int level = 0;

  Block* parent = nullptr;
  // The children, linked: blocks are only ever added or removed at the end of their parent, or
  // put before its last child.
  Block* first_child = nullptr;
  Block* last_child = nullptr;
  Block* prev = nullptr;
  Block* next = nullptr;

  std::size_t depth = 0;
  std::uint64_t start = 0;
  std::size_t marker_offset = 0;
  std::size_t padding = 0;
  std::size_t fence_length = 0;
  std::size_t fence_offset = 0;
  std::string_view info; // a view of the input

  LineRange lines;
  // Paragraph and heading content, once joined: a view of the input or of text the parser keeps.
  std::string_view text;

  const Definition* definition = nullptr; // kept by the parser
};

inline void append_child(Block* parent, Block* child) {
  child->parent = parent;
  child->prev = parent->last_child;
  child->next = nullptr;
  if (parent->last_child != nullptr) {
    parent->last_child->next = child;
  } else {
    parent->first_child = child;
  }
  parent->last_child = child;
}

inline void remove_last_child(Block* parent) {
  Block* last = parent->last_child;
  parent->last_child = last->prev;
  if (last->prev != nullptr) {
    last->prev->next = nullptr;
  } else {
    parent->first_child = nullptr;
  }
  last->prev = nullptr;
}

// Puts `child` just before the last child of `parent`.
inline void insert_before_last(Block* parent, Block* child) {
  Block* last = parent->last_child;
  child->parent = parent;
  child->next = last;
  child->prev = last->prev;
  if (last->prev != nullptr) {
    last->prev->next = child;
  } else {
    parent->first_child = child;
  }
  last->prev = child;
}

// Leaves hold lines or text; the others hold blocks.
inline bool is_leaf(BlockKind kind) {
  return kind != BlockKind::Document && kind != BlockKind::Blockquote && kind != BlockKind::List &&
         kind != BlockKind::Item;
}

inline bool can_contain(BlockKind parent, BlockKind child) {
  if (parent == BlockKind::List) {
    return child == BlockKind::Item;
  }
  if (is_leaf(parent)) {
    return false;
  }
  return child != BlockKind::Item;
}

// Appends a finished block and everything in it to `doc` below `parent` (the root itself for the
// document block), inline content parsed. `lines` holds the lines of every leaf.
void to_tree(const Block& block, const std::vector<Line>& lines, const Definitions& definitions,
             Document& doc, Document::Index parent);

} // namespace platform::markdown::detail
