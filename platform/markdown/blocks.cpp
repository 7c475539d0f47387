// The block structure: lines are matched against the open containers, new blocks are opened, and
// the leaves collect their lines. Inline content is parsed once every definition is known.
#include "platform/ascii/ascii.hpp"
#include "platform/markdown/ast.hpp"
#include "platform/markdown/block_syntax.hpp"
#include "platform/markdown/block_tree.hpp"
#include "platform/markdown/document.hpp"
#include "platform/markdown/inlines.hpp"
#include "platform/markdown/text.hpp"

#include <cstring>
#include <deque>
#include <memory>

namespace platform::markdown {

namespace {

using detail::Block;
using detail::BlockKind;
using detail::can_contain;
using detail::html_block_ends;
using detail::html_block_start;
using detail::is_leaf;
using detail::is_line_end;
using detail::is_space_or_tab;
using detail::is_thematic_break;
using detail::Line;
using detail::rest_is_blank;
using detail::setext_level;
using detail::trim;

// Containers (block quotes, lists, items) stop nesting here; deeper markers are read as text.
// What is left of `k_max_depth` goes to inline nesting.
constexpr std::size_t k_max_container_depth = 600;
// A tab reaches to the next multiple of this, so its width depends on where it starts: at column 1
// it spans three columns.
constexpr std::size_t k_tab_stop = 4;

// Reads the input one line at a time into a tree of blocks. `m_tip` is the innermost open block
// and `m_last_matched` the deepest one the current line continues; the blocks between them stay
// open until it is known that the line is not a lazy paragraph continuation. Blocks hold views of
// the input and of strings kept here, so the input and the parser must outlive the tree.
class BlockParser {
public:
  explicit BlockParser(std::string_view input) : m_input(input) {
    m_next_cr = find(0, '\r');
    m_root = make(BlockKind::Document);
    m_tip = m_root;
  }

  Document run() {
    std::size_t pos = 0;
    while (pos < m_input.size()) {
      const std::size_t end = line_end(pos);
      std::size_t next = end;
      if (next < m_input.size()) {
        // CR LF counts as one ending: in "a\r\nb" the line ends at 1 and the next starts at 3. A
        // CR or LF alone also ends a line.
        next += (m_input[next] == '\r' && next + 1 < m_input.size() && m_input[next + 1] == '\n')
                    ? 2
                    : 1;
      }
      m_line = m_input.substr(pos, end - pos);
      m_ending = m_input.substr(end, next - end);
      process_line();
      pos = next;
    }
    // Closes from the innermost block outwards, as `finalize` passes blank-line state to the
    // parent. It also registers the definitions of a last paragraph, so this must come before
    // `to_tree` parses inline content.
    while (m_tip != nullptr) {
      Block* parent = m_tip->parent;
      finalize(m_tip);
      m_tip = parent;
    }
    Document doc;
    doc.reserve_for(m_input.size());
    detail::to_tree(*m_root, m_lines, m_definitions, doc, Document::k_root);
    return doc;
  }

private:
  // The index of the first CR or LF from `pos` on, or the input's size. The next CR is looked
  // for once past the last one, as most texts have none.
  std::size_t line_end(std::size_t pos) {
    // The stored position stays right until `pos` passes it. With no CR it equals the input's
    // size, which `pos` never passes, so the search is not repeated for each line.
    if (m_next_cr < pos) {
      m_next_cr = find(pos, '\r');
    }
    return std::min(find(pos, '\n'), m_next_cr);
  }

  std::size_t find(std::size_t pos, char c) const {
    const void* at = std::memchr(m_input.data() + pos, c, m_input.size() - pos);
    return at == nullptr ? m_input.size()
                         : static_cast<std::size_t>(static_cast<const char*>(at) - m_input.data());
  }

  Block* make(BlockKind kind) {
    // The count starts at the chunk size, so the first call allocates a chunk too.
    if (m_chunk_used == k_chunk_size) {
      m_chunks.push_back(std::make_unique<Block[]>(k_chunk_size));
      m_chunk_used = 0;
    }
    Block* b = &m_chunks.back()[m_chunk_used++];
    b->kind = kind;
    return b;
  }

  // The lines of a leaf: views into `m_lines`.
  Line* lines_of(const Block& b) { return m_lines.data() + b.lines.first; }

  // Line scanning, with tabs counted to the next multiple of four columns.
  void find_first_nonspace() {
    // Starting from `m_column` gives the right width even when a container mark has used part of a
    // tab. For " \tx" at column 0 the space leads to column 1 and the tab to column 4, so the
    // indent is 4.
    std::size_t chars_to_tab = k_tab_stop - (m_column % k_tab_stop);
    m_first_nonspace = m_offset;
    m_first_nonspace_column = m_column;
    while (m_first_nonspace < m_line.size()) {
      const char c = m_line[m_first_nonspace];
      if (c == ' ') {
        ++m_first_nonspace;
        ++m_first_nonspace_column;
        if (--chars_to_tab == 0) {
          chars_to_tab = k_tab_stop;
        }
      } else if (c == '\t') {
        ++m_first_nonspace;
        m_first_nonspace_column += chars_to_tab;
        chars_to_tab = k_tab_stop;
      } else {
        break;
      }
    }
    // The indent is measured from the current column, so it counts just the blanks that the
    // containers have not consumed.
    m_indent = m_first_nonspace_column - m_column;
    m_blank = m_first_nonspace >= m_line.size();
  }

  // With `columns` set, `count` is a number of columns and may stop inside a tab; otherwise it is
  // a number of characters and a tab counts as one. Either way it stops at the end of the line.
  // The results of `find_first_nonspace` are not updated.
  void advance_offset(std::size_t count, bool columns) {
    while (count > 0 && m_offset < m_line.size()) {
      if (m_line[m_offset] == '\t') {
        const std::size_t chars_to_tab = k_tab_stop - (m_column % k_tab_stop);
        if (columns) {
          m_partial_tab = chars_to_tab > count;
          const std::size_t step = std::min(count, chars_to_tab);
          m_column += step;
          // The offset stays on a tab that is not used up. One column taken from a tab at column 0
          // leaves the offset alone and moves to column 1, with three columns still to read.
          m_offset += m_partial_tab ? 0 : 1;
          count -= step;
        } else {
          m_partial_tab = false;
          m_column += chars_to_tab;
          ++m_offset;
          --count;
        }
      } else {
        m_partial_tab = false;
        ++m_offset;
        ++m_column;
        --count;
      }
    }
  }

  char peek(std::size_t pos) const { return pos < m_line.size() ? m_line[pos] : '\0'; }

  // `m_last_matched` must be `m_tip` or one of its ancestors, or the walk would run past the root.
  void close_unmatched() {
    while (m_tip != m_last_matched) {
      Block* parent = m_tip->parent;
      finalize(m_tip);
      m_tip = parent;
    }
  }

  Block* add_child(Block* parent, BlockKind kind) {
    // Old blocks are closed before the new one is linked in, because `finalize` may remove a
    // paragraph or put definitions before it, and both work on the parent's last child.
    close_unmatched();
    // Climbs to a block that may hold the new one. A list takes only items, so any other block
    // closes it; the document takes everything but an item, and items are added straight to a
    // list.
    while (!can_contain(parent->kind, kind)) {
      Block* up = parent->parent;
      finalize(parent);
      parent = up;
    }
    // A blank line counts only once another child follows, so trailing blanks do not make a list
    // spread. In "- a", blank, "- b" the item passes the mark to its list when it closes, and the
    // second item then makes the list spread.
    if (parent->pending_blank) {
      if (parent->kind == BlockKind::Item || parent->kind == BlockKind::List) {
        parent->spread = true;
      }
      parent->pending_blank = false;
    }
    Block* child = make(kind);
    child->parent = parent;
    child->depth = parent->depth + 1;
    detail::append_child(parent, child);
    m_tip = child;
    m_last_matched = child; // nothing below the new block is left to close
    return child;
  }

  // The rest of the line from the current offset, a partially consumed tab as spaces.
  void add_line(Block* block, std::size_t from) {
    Line line;
    // The unread columns of the tab become spaces. After ">\tx" in a quoted fence, the quote has
    // used columns 0 and 1, so the text is two spaces and "x". This needs its own string, as the
    // input has no such text.
    if (from == m_offset && m_partial_tab) {
      std::string& kept = m_kept_lines.emplace_back(k_tab_stop - (m_column % k_tab_stop), ' ');
      if (m_offset + 1 < m_line.size()) {
        kept.append(m_line.substr(m_offset + 1));
      }
      line.text = kept;
    } else if (from < m_line.size()) {
      line.text = m_line.substr(from);
    }
    line.ending = m_ending;
    while (line.indent < line.text.size() && is_space_or_tab(line.text[line.indent])) {
      ++line.indent;
    }
    if (block->lines.count == 0) {
      block->lines.first = m_lines.size();
    }
    // Only the innermost block takes lines, so a block's lines stay together.
    m_lines.push_back(line);
    ++block->lines.count;
  }

  // `parse_list_marker` fills the kind, marker and number; `process_line` works out the two
  // widths, which need the blanks after the marker.
  struct ListMarker {
    bool ordered = false;
    char marker = 0;
    std::uint64_t start = 0;
    std::size_t marker_offset = 0;
    std::size_t padding = 0;
  };

  // Reads the marker without moving the offset, so a refusal leaves the line untouched for the
  // next reading. `width` is set on success only, as 3 for "12.".
  bool parse_list_marker(bool interrupts_paragraph, ListMarker& data, std::size_t& width) {
    std::size_t p = m_first_nonspace;
    const char c = peek(p);
    if (c == '*' || c == '+' || c == '-') {
      ++p;
      if (p < m_line.size() && !is_space_or_tab(m_line[p])) {
        return false;
      }
      // An empty item cannot interrupt a paragraph, so a lone "*" under text stays text.
      if (interrupts_paragraph && rest_is_blank(m_line, p)) {
        return false;
      }
      data.ordered = false;
      data.marker = c;
    } else if (ascii::is_digit(c)) {
      std::uint64_t value = 0;
      std::size_t digits = 0;
      // Reading up to ten digits lets the check below tell a number that is too long from one of
      // nine digits, and the value cannot overflow.
      while (p < m_line.size() && ascii::is_digit(m_line[p]) && digits < 10) {
        value = value * 10 + static_cast<std::uint64_t>(m_line[p] - '0');
        ++p;
        ++digits;
      }
      if (digits > 9 || p >= m_line.size() || (m_line[p] != '.' && m_line[p] != ')')) {
        return false;
      }
      const char delimiter = m_line[p];
      ++p;
      if (p < m_line.size() && !is_space_or_tab(m_line[p])) {
        return false;
      }
      // In a paragraph only the number 1 starts a list, so a wrapped line such as "14. more" stays
      // text.
      if (interrupts_paragraph && (value != 1 || rest_is_blank(m_line, p))) {
        return false;
      }
      data.ordered = true;
      data.marker = delimiter;
      data.start = value;
    } else {
      return false;
    }
    width = p - m_first_nonspace;
    return true;
  }

  // Expects `is_fence_open` to have accepted the line. The fence's character, length and indent
  // are kept for matching later lines, and the whole line is used up so that the info string does
  // not become code.
  void open_fence(Block* container) {
    const std::size_t fn = m_first_nonspace;
    const char c = m_line[fn];
    std::size_t i = fn;
    while (i < m_line.size() && m_line[i] == c) {
      ++i;
    }
    Block* code = add_child(container, BlockKind::FencedCode);
    code->fence_char = c;
    code->fence_length = i - fn;
    code->fence_offset = m_first_nonspace - m_offset;
    code->info = trim(m_line.substr(i));
    advance_offset(m_line.size() - m_offset, false);
  }

  bool is_fence_open() const {
    const char c = peek(m_first_nonspace);
    if (c != '`' && c != '~') {
      return false;
    }
    std::size_t i = m_first_nonspace;
    while (i < m_line.size() && m_line[i] == c) {
      ++i;
    }
    if (i - m_first_nonspace < 3) {
      return false;
    }
    // The text after a backtick fence may hold no backtick, so "```a```" on one line is left to
    // inline parsing. Tildes have no such limit.
    return c == '~' || m_line.find('`', i) == std::string_view::npos;
  }

  bool is_fence_close(const Block& code) const {
    std::size_t i = m_first_nonspace;
    while (i < m_line.size() && m_line[i] == code.fence_char) {
      ++i;
    }
    // The closing run must be at least as long as the opening one, so "```" inside a "````" block
    // is content.
    return i - m_first_nonspace >= code.fence_length && rest_is_blank(m_line, i);
  }

  void open_atx_heading(Block* container) {
    std::size_t i = m_first_nonspace;
    int level = 0;
    while (i < m_line.size() && m_line[i] == '#') {
      ++i;
      ++level;
    }
    std::string_view content = trim(m_line.substr(i));
    // A closing run of '#' counts only after a blank (or as the whole content).
    std::size_t end = content.size();
    // For "## a ##" the content is "a ##"; the scan stops after "a " and leaves "a". For "# a#"
    // the character before the run is no blank, so "a#" stays whole.
    while (end > 0 && content[end - 1] == '#') {
      --end;
    }
    if (end == 0) {
      content = {};
    } else if (end < content.size() && is_space_or_tab(content[end - 1])) {
      content = trim(content.substr(0, end));
    }
    Block* heading = add_child(container, BlockKind::Heading);
    heading->level = level;
    heading->text = content;
    // A heading is complete after its line. Closed here, it is skipped when the next line is
    // matched against the open blocks.
    heading->open = false;
    advance_offset(m_line.size() - m_offset, false);
  }

  bool is_atx_heading() const {
    std::size_t i = m_first_nonspace;
    std::size_t count = 0;
    while (i < m_line.size() && m_line[i] == '#') {
      ++i;
      ++count;
    }
    return count >= 1 && count <= 6 && (i == m_line.size() || is_space_or_tab(m_line[i]));
  }

  // Works in three steps: walk down the open blocks that the line continues, open the new blocks
  // its marks start, then give what is left to a leaf. Unmatched blocks are closed in the later
  // steps, as the line may still continue a paragraph inside them.
  void process_line() {
    m_offset = 0;
    m_column = 0;
    m_partial_tab = false;
    Block* container = m_root;
    bool all_matched = true;

    while (container->last_child != nullptr && container->last_child->open) {
      Block* child = container->last_child;
      find_first_nonspace();
      bool matched = true;
      switch (child->kind) {
      case BlockKind::Blockquote:
        if (m_indent <= 3 && peek(m_first_nonspace) == '>') {
          advance_offset(m_indent + 1, true);
          // One blank after the mark belongs to it. It is taken as a column, so a tab may be left
          // partly unread.
          if (is_space_or_tab(peek(m_offset))) {
            advance_offset(1, true);
          }
        } else {
          matched = false;
        }
        break;
      case BlockKind::Item:
        // A blank line ends an item that is still empty, however far it is indented.
        {
          const bool ends_empty_item = m_blank && child->first_child == nullptr;
          // The content column of the item: for " - a" the offset is 1 and the padding 2, so later
          // lines need an indent of 3.
          const std::size_t needed = child->marker_offset + child->padding;
          if (!ends_empty_item && m_indent >= needed) {
            advance_offset(needed, true);
          } else if (!ends_empty_item && m_blank) {
            // A blank line stays in a non-empty item whatever its indent, so paragraphs of one
            // item can be set apart.
            advance_offset(m_first_nonspace - m_offset, false);
          } else {
            matched = false;
          }
        }
        break;
      case BlockKind::FencedCode:
        // The closing fence is not content, so the line ends here and the parent becomes the tip.
        if (m_indent <= 3 && peek(m_first_nonspace) == child->fence_char &&
            is_fence_close(*child)) {
          m_last_matched = child;
          m_tip = child;
          finalize(child);
          m_tip = child->parent;
          return;
        } else {
          // Content loses at most the indent of its opening fence; a line with less indent is
          // taken as it is.
          for (std::size_t i = child->fence_offset; i > 0 && is_space_or_tab(peek(m_offset)); --i) {
            advance_offset(1, true);
          }
        }
        break;
      case BlockKind::IndentedCode:
        if (m_indent >= 4) {
          advance_offset(4, true);
        } else if (m_blank) {
          // A short blank line is kept as an empty line, since more code may follow; `finalize`
          // drops those left at the end.
          advance_offset(m_first_nonspace - m_offset, false);
        } else {
          matched = false;
        }
        break;
      // A list continues for now with any line; whether it goes on depends on its item or on what
      // the line opens.
      case BlockKind::List:
        break;
      case BlockKind::Html:
        // Kinds 6 and 7 end at a blank line. The others run through blank lines until their end
        // condition is found.
        matched = !(m_blank && child->html_kind >= 6);
        break;
      case BlockKind::Paragraph:
        matched = !m_blank;
        break;
      default:
        matched = false;
        break;
      }
      if (!matched) {
        all_matched = false;
        break;
      }
      container = child;
    }

    m_last_matched = container;
    // A copy is kept because `add_child` moves `m_last_matched`. Comparing `container` with it
    // later tells whether this line opened a container.
    Block* last_matched = container;
    const bool tip_is_paragraph = m_tip->kind == BlockKind::Paragraph;
    bool maybe_lazy = tip_is_paragraph;
    bool consumed = false;

    // The content of code and HTML is raw, so no marks are looked for inside them.
    while (container->kind != BlockKind::FencedCode && container->kind != BlockKind::IndentedCode &&
           container->kind != BlockKind::Html) {
      find_first_nonspace();
      const bool indented = m_indent >= 4;
      const char c = peek(m_first_nonspace);
      // A list marker may open both a list and an item, hence room for two levels.
      const bool room = container->depth + 2 <= k_max_container_depth;
      ListMarker marker_data;
      std::size_t marker_width = 0;
      if (!indented && c == '>' && room) {
        advance_offset(m_first_nonspace + 1 - m_offset, false);
        if (is_space_or_tab(peek(m_offset))) {
          advance_offset(1, true);
        }
        container = add_child(container, BlockKind::Blockquote);
      } else if (!indented && c == '#' && is_atx_heading()) {
        open_atx_heading(container);
        consumed = true;
        break;
      } else if (!indented && is_fence_open()) {
        open_fence(container);
        consumed = true;
        break;
      } else if (const int kind = !indented && c == '<'
                                      ? html_block_start(m_line,
                                                         m_first_nonspace,
                                                         container->kind != BlockKind::Paragraph)
                                      : 0;
                 kind != 0) {
        // The line is not consumed: it is added below as the first line of the block, and may hold
        // the end condition as well.
        container = add_child(container, BlockKind::Html);
        container->html_kind = kind;
        break;
      } else if (const int level = !indented && container->kind == BlockKind::Paragraph
                                       ? setext_level(m_line, m_first_nonspace)
                                       : 0;
                 level != 0) {
        // Definitions come out first, as an underline needs text above it. With "[a]: /x" alone
        // over "===", no text is left to be a heading.
        extract_definitions(container);
        if (!container->text.empty()) {
          container->kind = BlockKind::Heading;
          container->level = level;
          container->open = false;
          advance_offset(m_line.size() - m_offset, false);
          consumed = true;
          break;
        }
        // Only definitions: the paragraph is gone and the line may start something else.
        Block* parent = container->parent;
        // The empty paragraph is unlinked and the tip and matched blocks move to its parent, so
        // that nothing below refers to it. On the next round "---" becomes a thematic break and
        // "===" a paragraph.
        container->open = false;
        detail::remove_last_child(parent);
        container = parent;
        m_tip = parent;
        m_last_matched = parent;
        last_matched = parent;
        maybe_lazy = false;
        continue;
      } else if (!indented && !(container->kind == BlockKind::Paragraph && !all_matched) &&
                 is_thematic_break(m_line, m_first_nonspace)) {
        // Tried after the setext underline and before list markers: "---" under a paragraph makes
        // a heading, and "* * *" is a break rather than nested lists.
        add_child(container, BlockKind::ThematicBreak)->open = false;
        advance_offset(m_line.size() - m_offset, false);
        consumed = true;
        break;
      } else if (!indented && room &&
                 parse_list_marker(
                     container->kind == BlockKind::Paragraph, marker_data, marker_width)) {
        advance_offset(m_first_nonspace + marker_width - m_offset, false);
        const bool saved_partial = m_partial_tab;
        const std::size_t saved_offset = m_offset;
        const std::size_t saved_column = m_column;
        // Looks ahead over the blanks to find where the content starts. The state saved above is
        // restored if the item is empty or the content turns out to be indented code.
        while (m_column - saved_column <= 5 && is_space_or_tab(peek(m_offset))) {
          advance_offset(1, true);
        }
        const std::size_t spaces = m_column - saved_column;
        if (spaces >= 5 || spaces < 1 || m_offset >= m_line.size()) {
          // With five or more columns of blanks, one belongs to the marker and the rest to
          // indented code. An empty item gets the same padding, so "-" has 2. Otherwise the blanks
          // count in full: "-  a" has padding 3.
          marker_data.padding = marker_width + 1;
          m_offset = saved_offset;
          m_column = saved_column;
          m_partial_tab = saved_partial;
          if (spaces > 0) {
            advance_offset(1, true);
          }
        } else {
          marker_data.padding = marker_width + spaces;
        }
        // `m_indent` still holds the blanks before the marker, as advancing does not change it.
        marker_data.marker_offset = m_indent;
        const bool same_list = container->kind == BlockKind::List &&
                               container->ordered == marker_data.ordered &&
                               container->marker == marker_data.marker;
        // A change of bullet or delimiter starts a new list, so "- a" and "+ b" do not share one.
        // The list takes its start from its first item.
        if (!same_list) {
          container = add_child(container, BlockKind::List);
          container->ordered = marker_data.ordered;
          container->marker = marker_data.marker;
          container->start = marker_data.start;
        }
        container = add_child(container, BlockKind::Item);
        container->marker_offset = marker_data.marker_offset;
        container->padding = marker_data.padding;
      } else if (indented && !maybe_lazy && !m_blank) {
        // Indented code cannot interrupt a paragraph, so a deeply indented line after text
        // continues that text.
        advance_offset(4, true);
        container = add_child(container, BlockKind::IndentedCode);
        break;
      } else {
        break;
      }
      if (container->kind == BlockKind::Paragraph || container->kind == BlockKind::Heading) {
        break;
      }
      // A container opened on this line has closed the old paragraph, so indented code may follow
      // the mark.
      maybe_lazy = false;
    }

    if (consumed) {
      return;
    }
    // The marks have moved the offset, so the indent and the blank flag must be worked out anew.
    find_first_nonspace();
    // A lazy continuation: after "> a", the line "b" joins the paragraph in the quote although it
    // has no mark. This must come before `close_unmatched`, which would close that paragraph.
    if (m_tip != last_matched && container == last_matched && !m_blank &&
        m_tip->kind == BlockKind::Paragraph) {
      add_line(m_tip, m_offset);
      return;
    }
    close_unmatched();
    // Only a container that was already open notes the blank, so the line of an empty marker such
    // as "-" does not make its own item spread.
    if (m_blank && container == last_matched && !is_leaf(container->kind)) {
      container->pending_blank = true;
    }
    switch (container->kind) {
    case BlockKind::FencedCode:
    case BlockKind::IndentedCode:
      add_line(container, m_offset);
      break;
    case BlockKind::Html:
      add_line(container, m_offset);
      // The test comes after `add_line`, so the line with the end condition belongs to the block,
      // even when it is also the first.
      if (container->html_kind <= 5 &&
          html_block_ends(container->html_kind, m_line.substr(m_offset))) {
        finalize(container);
        m_tip = container->parent;
      }
      break;
    default:
      if (m_blank) {
        break;
      }
      if (container->kind != BlockKind::Paragraph) {
        // If `container` is a list whose item did not match, `add_child` closes the list and puts
        // the paragraph after it.
        container = add_child(container, BlockKind::Paragraph);
        add_line(container, m_first_nonspace);
      } else {
        // Later lines keep their indent here, because a definition is read from the text as
        // written; it is dropped when the text is joined.
        add_line(container, m_offset);
      }
      break;
    }
  }

  // Turns the leading link reference definitions of a paragraph into blocks before it and keeps
  // the rest as the paragraph's text.
  void extract_definitions(Block* para) {
    const Line* lines = lines_of(*para);
    const std::size_t count = para->lines.count;
    // Definitions see the lines as written; the paragraph's text drops each line's indent.
    std::string s;
    // Where each line starts in `s`, to turn the end of the last definition back into a line
    // number. It stays empty when the paragraph does not begin with '['.
    std::vector<std::size_t> line_starts;
    std::vector<Block*> found;
    std::size_t pos = 0;
    if (count > 0 && !lines[0].text.empty() && lines[0].text[0] == '[') {
      for (std::size_t i = 0; i < count; ++i) {
        line_starts.push_back(s.size());
        s.append(lines[i].text);
        if (i + 1 < count) {
          s.append(lines[i].ending);
        }
      }
      while (pos < s.size() && s[pos] == '[') {
        const std::size_t end = parse_definition(s, pos, found);
        if (end == 0) {
          break;
        }
        pos = end;
      }
    }
    if (!found.empty()) {
      Block* parent = para->parent;
      // These blocks do not go through `add_child`, so their parent and depth are set here. They
      // take the paragraph's own depth, as they become its siblings.
      for (Block* def : found) {
        def->parent = parent;
        def->depth = para->depth;
        def->open = false;
      }
      // The paragraph is the open, last child.
      for (Block* def : found) {
        detail::insert_before_last(parent, def);
      }
    }
    // The lines after the definitions; a single line needs no copy.
    std::size_t first = 0;
    // For "[a]: /x", "text" the starts are 0 and 8 and the definition ends at 8, so the first line
    // is skipped. The test of `pos` comes before the index, as `line_starts` may be empty.
    while (first < count && pos > 0 && line_starts[first] < pos) {
      ++first;
    }
    std::string_view rest;
    if (first + 1 == count) {
      rest = lines[first].text.substr(lines[first].indent);
    } else if (first < count) {
      std::string& joined = m_joined_texts.emplace_back();
      for (std::size_t i = first; i < count; ++i) {
        joined.append(lines[i].text.substr(lines[i].indent));
        if (i + 1 < count) {
          joined.append(lines[i].ending);
        }
      }
      // The view is taken after the last append, as a growing string may move its characters.
      rest = joined;
    }
    para->lines = {};
    while (!rest.empty() && (is_space_or_tab(rest.back()) || is_line_end(rest.back()))) {
      rest.remove_suffix(1);
    }
    para->text = rest;
  }

  // One definition at s[pos] == '[': the index after its line, or 0.
  std::size_t parse_definition(std::string_view s, std::size_t pos, std::vector<Block*>& found) {
    auto syntax = detail::parse_definition(s, pos);
    if (!syntax) {
      return 0;
    }
    Block* def = make(BlockKind::Definition);
    detail::Definition& kept = m_definition_data.emplace_back();
    // The label is normalised from `kept`, as the move has emptied `syntax`. A repeated label
    // still gets its own block, but its identifier views the string already in the set.
    kept.syntax = std::move(*syntax);
    // The set's strings stay where they are as it grows.
    kept.identifier = *m_definitions.insert(detail::normalize_identifier(kept.syntax.label)).first;
    def->definition = &kept;
    found.push_back(def);
    return kept.syntax.end;
  }

  void finalize(Block* b) {
    if (!b->open) {
      return;
    }
    b->open = false;
    switch (b->kind) {
    case BlockKind::Paragraph:
      extract_definitions(b);
      // A paragraph that held nothing but definitions leaves no block; they were put before it, so
      // it is still the last child.
      if (b->text.empty() && b->parent != nullptr) {
        detail::remove_last_child(b->parent);
      }
      break;
    case BlockKind::IndentedCode:
      // Blank lines at the end are no part of the code. They count as blank lines after it, which
      // may make the enclosing item spread.
      while (b->lines.count > 0 && rest_is_blank(lines_of(*b)[b->lines.count - 1].text, 0)) {
        --b->lines.count;
        b->pending_blank = true;
      }
      break;
    default:
      break;
    }
    // The blank lies at the end of this block, so it also comes before whatever the parent holds
    // next. A block quote does not pass it on.
    if (b->pending_blank && b->parent != nullptr &&
        (b->kind == BlockKind::Item || b->kind == BlockKind::List ||
         b->kind == BlockKind::IndentedCode)) {
      b->parent->pending_blank = true;
    }
  }

  std::string_view m_input;
  std::size_t m_next_cr = 0;
  // Blocks in chunks that never move, as blocks point to each other.
  static constexpr std::size_t k_chunk_size = 256;
  std::vector<std::unique_ptr<Block[]>> m_chunks;
  std::size_t m_chunk_used = k_chunk_size;
  std::vector<Line> m_lines;
  // Deques, here and below, because blocks hold views and pointers into the elements. A growing
  // vector would move them, and with them the characters of short strings.
  std::deque<std::string> m_kept_lines;
  std::deque<detail::Definition> m_definition_data;
  std::deque<std::string> m_joined_texts;
  Block* m_root = nullptr;
  Block* m_tip = nullptr;
  Block* m_last_matched = nullptr;
  // Filled as paragraphs close and read by the inline parser after the last line.
  detail::Definitions m_definitions;

  std::string_view m_line;
  std::string_view m_ending;
  // The offset counts characters and the column counts widths, so they part after a tab.
  std::size_t m_offset = 0;
  std::size_t m_column = 0;
  // The offset is on a tab of which the columns before `m_column` are used.
  bool m_partial_tab = false;
  std::size_t m_first_nonspace = 0;
  std::size_t m_first_nonspace_column = 0;
  std::size_t m_indent = 0;
  bool m_blank = false;
};

} // namespace

Document parse_document(std::string_view markdown) {
  std::string storage;
  // The result may be a view of `storage`, which therefore has to live until the parser is done.
  const std::string_view input = detail::sanitize(markdown, storage);
  return BlockParser(input).run();
}

Root parse(std::string_view markdown) {
  return parse_document(markdown).to_node();
}

} // namespace platform::markdown
