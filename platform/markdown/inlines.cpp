// Inline content: a flat list of nodes built left to right, a delimiter list for emphasis and a
// bracket stack for links, as the CommonMark algorithm describes them. Nodes live in one vector
// and are linked by index, so wrapping a run of siblings is a constant-time splice.
#include "platform/markdown/inlines.hpp"

#include "platform/ascii/ascii.hpp"
#include "platform/markdown/inline_syntax.hpp"
#include "platform/markdown/text.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace platform::markdown::detail {

namespace {

// Negative, since 0 is the index of a real node, delimiter or link.
constexpr int k_none = -1;
constexpr std::size_t k_npos = std::string_view::npos;

// The fields of a link or image, kept apart so that the many text nodes stay small.
struct LinkFields {
  std::string url;
  std::optional<std::string> title;
  std::string identifier;
  // The source label with its escapes resolved, while `identifier` is the normalised form used to
  // look up the definition.
  std::string label;
  ReferenceKind reference_kind = ReferenceKind::Full;
};

// A node's text in the parser's buffer.
struct Span {
  std::size_t offset = 0;
  std::size_t size = 0;
};

// An entry of the working list. `prev` and `next` join siblings, and `first` and `last` bound the
// children of a link, image or emphasis. A node taken out of the list keeps its slot in the
// vector, so the indices of the others never shift.
struct Inline {
  Kind kind = Kind::Text;
  Span value;
  int link = k_none; // index into the link fields
  int first = k_none;
  int last = k_none;
  int prev = k_none;
  int next = k_none;
  bool mergeable = false; // plain text that the next text may join
};

// A run of `*` or `_` that may open or close emphasis. The runs form their own list in source
// order, apart from the nodes, so that used ones can drop out of the search.
struct Delimiter {
  int node = k_none;
  char ch = 0;
  // Characters not yet used by a match. It shrinks by one or two each time, while `original` keeps
  // the full length, on which the multiple-of-three rule depends.
  std::size_t count = 0;
  std::size_t original = 0;
  bool can_open = false;
  bool can_close = false;
  int prev = k_none;
  int next = k_none;
};

// A "[" or "![" that waits for its "]". Its node is already in the list as literal text, so a
// bracket that never closes needs no repair.
struct Bracket {
  int node = k_none;
  int delimiter_bottom = k_none; // the last delimiter before the bracket
  std::size_t after = 0;         // source index just after "[" or "!["
  bool image = false;
  bool bracket_after = false; // another bracket opened inside: no shortcut label
};

// The bytes that may start something other than plain text, by table: plain runs are most of the
// input.
constexpr std::array<bool, 256> k_special = [] {
  std::array<bool, 256> table{};
  // Each character with its own case in `step()` must be listed here, or the plain-text loop would
  // run over it whenever it is not the first character of a run.
  for (const char c : std::string_view("\n\r\\&`*_[]!<")) {
    table[static_cast<unsigned char>(c)] = true;
  }
  return table;
}();

bool is_special(char c) {
  // The cast keeps bytes from 0x80 up from becoming negative indices.
  return k_special[static_cast<unsigned char>(c)];
}

// Images are left out because their content is flattened into alt text instead of becoming child
// nodes.
bool is_wrapper(Kind kind) {
  return kind == Kind::Emphasis || kind == Kind::Strong || kind == Kind::Link ||
         kind == Kind::LinkReference;
}

} // namespace

// One parser for all the texts of a document, so that its buffers are allocated once.
class InlineParser::Impl {
public:
  // Only a reference is kept, so the definitions must outlive the parser.
  explicit Impl(const Definitions& definitions) : m_definitions(definitions) {}

  // Works in two stages: `step()` turns the source into the linked list, wrapping links as their
  // "]" is met, and `build()` then copies the finished list into the document. Clearing the
  // vectors keeps their capacity for the next text.
  void run(std::string_view s, std::size_t depth, Document& doc, Document::Index parent) {
    m_s = s;
    // A fresh scanner, because the failed searches it remembers are positions in the previous
    // text.
    m_html = RawHtmlScanner(s);
    m_pos = 0;
    m_buffer.clear();
    m_nodes.clear();
    m_links.clear();
    m_first = k_none;
    m_last = k_none;
    m_delims.clear();
    m_last_delim = k_none;
    m_brackets.clear();
    m_link_floor = 0;
    m_runs_indexed = false;
    m_runs.clear();
    while (m_pos < m_s.size()) {
      step();
    }
    // Emphasis inside links was settled when each link closed. With no bottom this pass covers the
    // delimiters that remain.
    process_emphasis(k_none);
    build(depth, doc, parent);
  }

private:
  std::string_view text(Span span) const {
    return std::string_view(m_buffer).substr(span.offset, span.size);
  }

  // A value can grow only at the end of the buffer. With a value of 3 bytes at offset 0 and a
  // buffer of 10, the buffer grows to 13, the bytes are copied to offset 10 and `more` follows at
  // 13. The old copy is simply abandoned. `more` must not point into `m_buffer`, since the resize
  // may move it.
  void append(Span& value, std::string_view more) {
    if (value.size == 0) {
      value.offset = m_buffer.size();
    } else if (value.offset + value.size != m_buffer.size()) {
      // Something was stored after the value: move it to the end, where it can grow.
      const std::size_t from = value.offset;
      value.offset = m_buffer.size();
      m_buffer.resize(value.offset + value.size);
      std::memmove(m_buffer.data() + value.offset, m_buffer.data() + from, value.size);
    }
    m_buffer.append(more);
    value.size += more.size();
  }

  // Appends to the top-level list. Growing `m_nodes` invalidates references from `at()`, so
  // callers keep the index across this call.
  int add(Kind kind, std::string_view value = {}, bool mergeable = false) {
    const int index = static_cast<int>(m_nodes.size());
    Inline& inl = m_nodes.emplace_back();
    inl.kind = kind;
    append(inl.value, value);
    inl.mergeable = mergeable;
    inl.prev = m_last;
    if (m_last != k_none) {
      m_nodes[static_cast<std::size_t>(m_last)].next = index;
    } else {
      m_first = index;
    }
    m_last = index;
    return index;
  }

  Inline& at(int index) { return m_nodes[static_cast<std::size_t>(index)]; }
  Delimiter& delim(int index) { return m_delims[static_cast<std::size_t>(index)]; }

  // Joins the previous node when that is plain text, so a paragraph without markup stays one node
  // even across soft line breaks.
  void add_text(std::string_view text) {
    if (m_last != k_none && at(m_last).mergeable) {
      append(at(m_last).value, text);
      return;
    }
    add(Kind::Text, text, true);
  }

  // Never joined by later text: `wrap()` shortens such a node character by character, and
  // `close_bracket()` turns it into the link itself.
  int add_literal(std::string_view text) { return add(Kind::Text, text); }

  // Valid only for nodes of the top-level list, because a missing neighbour is taken to mean the
  // list's own first or last node.
  void unlink(int index) {
    Inline& n = at(index);
    if (n.prev != k_none) {
      at(n.prev).next = n.next;
    } else {
      m_first = n.next;
    }
    if (n.next != k_none) {
      at(n.next).prev = n.prev;
    } else {
      m_last = n.prev;
    }
    n.prev = k_none;
    n.next = k_none;
  }

  // The removed entry keeps its own links. No head is stored, so the list is always entered from
  // `m_last_delim` and walked back.
  void remove_delimiter(int index) {
    Delimiter& d = delim(index);
    if (d.prev != k_none) {
      delim(d.prev).next = d.next;
    }
    if (d.next != k_none) {
      delim(d.next).prev = d.prev;
    } else {
      m_last_delim = d.prev;
    }
  }

  // Gives 0 where there is no line end, and counts "\r\n" as a single one of length 2.
  std::size_t line_end_length(std::size_t pos) const {
    if (pos >= m_s.size() || !is_line_end(m_s[pos])) {
      return 0;
    }
    return (m_s[pos] == '\r' && pos + 1 < m_s.size() && m_s[pos + 1] == '\n') ? 2 : 1;
  }

  void skip_leading_blanks() {
    while (m_pos < m_s.size() && is_space_or_tab(m_s[m_pos])) {
      ++m_pos;
    }
  }

  // Each case must move `m_pos` forward, otherwise the loop in `run()` would not end.
  void step() {
    const char c = m_s[m_pos];
    switch (c) {
    case '\n':
    case '\r':
      line_end();
      return;
    case '\\':
      backslash();
      return;
    case '&': {
      std::string decoded;
      const std::size_t len = parse_entity(m_s, m_pos, decoded);
      if (len == 0) {
        add_text("&");
        ++m_pos;
      } else {
        // Decoded text is not scanned again, so `&#42;` gives a literal asterisk and can't open
        // emphasis.
        add_text(decoded);
        m_pos += len;
      }
      return;
    }
    case '`':
      code_span();
      return;
    case '*':
    case '_':
      delimiter_run(c);
      return;
    case '[':
      push_bracket(false);
      return;
    case '!':
      if (m_pos + 1 < m_s.size() && m_s[m_pos + 1] == '[') {
        push_bracket(true);
      } else {
        add_text("!");
        ++m_pos;
      }
      return;
    case ']':
      close_bracket();
      return;
    case '<':
      // Both attempts leave `m_pos` alone when they fail, so the "<" can still be taken as text.
      if (!autolink() && !raw_html()) {
        add_text("<");
        ++m_pos;
      }
      return;
    default: {
      // Starts one further on, so at least one character is consumed.
      std::size_t end = m_pos + 1;
      while (end < m_s.size() && !is_special(m_s[end])) {
        ++end;
      }
      add_text(m_s.substr(m_pos, end - m_pos));
      m_pos = end;
      return;
    }
    }
  }

  void add_break() { add(Kind::Break); }

  // A line end: a hard break after two or more spaces, else a soft break that keeps the source's
  // line end; blanks at the end of the line are dropped either way.
  void line_end() {
    const std::size_t len = line_end_length(m_pos);
    bool hard = false;
    // Only plain text loses its trailing blanks; a code span before the line end keeps its own.
    if (m_last != k_none && at(m_last).mergeable) {
      Span& value = at(m_last).value;
      const std::string_view chars = text(value);
      std::size_t spaces = 0;
      while (spaces < chars.size() && chars[chars.size() - 1 - spaces] == ' ') {
        ++spaces;
      }
      // "a  " before the line end gives a hard break, but "a", a tab and one space count a single
      // space and give a soft one, though all the blanks are dropped.
      hard = spaces >= 2;
      while (value.size > 0 && is_space_or_tab(m_buffer[value.offset + value.size - 1])) {
        --value.size;
      }
      // Nothing but blanks stood here, as after a code span, so the node goes rather than stay
      // empty.
      if (value.size == 0) {
        const int empty = m_last;
        unlink(empty);
      }
    }
    if (hard) {
      add_break();
    } else {
      add_text(m_s.substr(m_pos, len));
    }
    m_pos += len;
    skip_leading_blanks();
  }

  void backslash() {
    const std::size_t next = m_pos + 1;
    if (next < m_s.size() && is_line_end(m_s[next])) {
      add_break();
      m_pos = next + line_end_length(next);
      skip_leading_blanks();
    } else if (next < m_s.size() && ascii::is_punct(m_s[next])) {
      // Added as plain text, so an escaped `*` or `[` never reaches the delimiter or bracket
      // handling. Before any other character the backslash itself is kept.
      add_text(m_s.substr(next, 1));
      m_pos += 2;
    } else {
      add_text("\\");
      ++m_pos;
    }
  }

  // Lists all backtick runs once per text, by length and then by position, so each code span finds
  // its closer by binary search instead of scanning the rest of the text.
  void index_backtick_runs() {
    m_runs_indexed = true;
    std::size_t i = 0;
    while (i < m_s.size()) {
      if (m_s[i] != '`') {
        ++i;
        continue;
      }
      const std::size_t start = i;
      while (i < m_s.size() && m_s[i] == '`') {
        ++i;
      }
      m_runs.push_back({i - start, start});
    }
    std::sort(m_runs.begin(), m_runs.end(), [](const Run& a, const Run& b) {
      return a.length < b.length || (a.length == b.length && a.start < b.start);
    });
  }

  void code_span() {
    const std::size_t start = m_pos;
    std::size_t end = start;
    while (end < m_s.size() && m_s[end] == '`') {
      ++end;
    }
    const std::size_t len = end - start;
    if (!m_runs_indexed) {
      index_backtick_runs();
    }
    std::size_t closer = k_npos;
    // Finds the first run of equal length after this one. In "`a``b`" the index holds length 1 at
    // 0 and 5, then length 2 at 2, so the opener at 0 closes at 5 and the content is "a``b". The
    // opener need not be in the index itself: when a backslash has escaped the first backtick of a
    // run, the shorter rest is still placed correctly.
    const auto it = std::upper_bound(
        m_runs.begin(), m_runs.end(), Run{len, start}, [](const Run& a, const Run& b) {
          return a.length < b.length || (a.length == b.length && a.start < b.start);
        });
    if (it != m_runs.end() && it->length == len) {
      closer = it->start;
    }
    if (closer == k_npos) {
      // The whole run becomes text at once; its shorter tail must not be tried as an opener.
      add_text(m_s.substr(start, len));
      m_pos = end;
      return;
    }
    std::string_view content = m_s.substr(end, closer - end);
    auto is_pad = [](char c) { return c == ' ' || c == '\n' || c == '\r'; };
    const bool all_pad = std::all_of(content.begin(), content.end(), is_pad);
    // One blank or line end is taken from each side, so that content can begin or end with a
    // backtick. Content made of nothing but padding is left whole.
    if (!all_pad && content.size() >= 2 && is_pad(content.front()) && is_pad(content.back())) {
      // "\r\n" is one line end, so both of its bytes go together.
      const std::size_t front = content.compare(0, 2, "\r\n") == 0 ? 2 : 1;
      content.remove_prefix(front);
      const std::size_t back =
          content.size() >= 2 && content.substr(content.size() - 2) == "\r\n" ? 2 : 1;
      content.remove_suffix(back);
    }
    add(Kind::InlineCode, content);
    m_pos = closer + len;
  }

  void delimiter_run(char c) {
    const std::size_t start = m_pos;
    std::size_t end = start;
    while (end < m_s.size() && m_s[end] == c) {
      ++end;
    }
    const char32_t before = code_point_before(m_s, start);
    const char32_t after = code_point_at(m_s, end);
    const bool before_space = is_unicode_whitespace(before);
    const bool after_space = is_unicode_whitespace(after);
    const bool before_punct = is_unicode_punct(before);
    const bool after_punct = is_unicode_punct(after);
    // A run can be both left- and right-flanking. In "a*b" neither neighbour is a space or
    // punctuation, so both are true and `*` may open or close. For `_` the stricter tests below
    // then refuse both, which keeps names such as "snake_case" as plain text.
    const bool left = !after_space && (!after_punct || before_space || before_punct);
    const bool right = !before_space && (!before_punct || after_space || after_punct);
    Delimiter d;
    d.ch = c;
    d.count = end - start;
    d.original = d.count;
    if (c == '*') {
      d.can_open = left;
      d.can_close = right;
    } else {
      d.can_open = left && (!right || before_punct);
      d.can_close = right && (!left || after_punct);
    }
    d.node = add_literal(m_s.substr(start, end - start));
    m_pos = end;
    if (!d.can_open && !d.can_close) {
      // It can take no part in emphasis, so later text may join it and it never enters the
      // delimiter list.
      at(d.node).mergeable = true;
      return;
    }
    d.prev = m_last_delim;
    const int index = static_cast<int>(m_delims.size());
    m_delims.push_back(d);
    if (m_last_delim != k_none) {
      // Looked up after the push, which may have moved the vector.
      delim(m_last_delim).next = index;
    }
    m_last_delim = index;
  }

  void push_bracket(bool image) {
    const std::size_t len = image ? 2 : 1;
    if (!m_brackets.empty()) {
      // Marking the innermost bracket is enough, since the ones around it were marked when it was
      // pushed.
      m_brackets.back().bracket_after = true;
    }
    Bracket b;
    b.node = add_literal(m_s.substr(m_pos, len));
    b.delimiter_bottom = m_last_delim;
    b.after = m_pos + len;
    b.image = image;
    m_brackets.push_back(b);
    m_pos += len;
  }

  void pop_bracket() {
    m_brackets.pop_back();
    // Keeps the floor within the stack. If it stayed at 2 after a pop to 1, the next "[" would sit
    // at index 1 and wrongly count as unable to form a link.
    m_link_floor = std::min(m_link_floor, m_brackets.size());
  }

  // The source label between `from` and `to` as a shortcut or collapsed label, if it is one.
  std::optional<std::string_view> own_label(const Bracket& opener, std::size_t to) const {
    // A label longer than 999 bytes is not accepted.
    if (opener.bracket_after || to - opener.after > 999) {
      return std::nullopt;
    }
    const std::string_view label = m_s.substr(opener.after, to - opener.after);
    const bool blank = std::all_of(
        label.begin(), label.end(), [](char c) { return is_space_or_tab(c) || is_line_end(c); });
    if (blank) {
      return std::nullopt;
    }
    return label;
  }

  // What a "]" resolves to; `end` is where scanning goes on after the construct.
  struct Target {
    Kind kind = Kind::Link;
    std::string url;
    std::optional<std::string> title;
    std::string identifier;
    std::string label;
    ReferenceKind reference_kind = ReferenceKind::Full;
    std::size_t end = 0;
  };

  std::optional<Target> inline_target(std::size_t pos) const {
    auto resource = parse_resource(m_s, pos);
    if (!resource) {
      return std::nullopt;
    }
    Target t;
    t.url = std::move(resource->url);
    t.title = std::move(resource->title);
    t.end = resource->end;
    return t;
  }

  std::optional<Target> reference_target(const Bracket& opener, std::size_t close,
                                         std::size_t pos) const {
    Target t;
    t.kind = Kind::LinkReference;
    std::string_view label;
    // Tells apart `[a][]`, `[a][b]` and `[a]` alone. If the second bracket is no valid label, the
    // text falls through to the shortcut form, whose end is `pos`, so that bracket is then read on
    // its own.
    if (pos < m_s.size() && m_s[pos] == '[') {
      if (m_s.compare(pos, 2, "[]") == 0) {
        const auto own = own_label(opener, close);
        if (!own) {
          return std::nullopt;
        }
        label = *own;
        t.reference_kind = ReferenceKind::Collapsed;
        t.end = pos + 2;
      } else if (const auto end = parse_label(m_s, pos)) {
        // `*end` lies just after "]". For "[b]" at 3 it is 6, which leaves a label of length 1
        // starting at 4.
        label = m_s.substr(pos + 1, *end - pos - 2);
        t.reference_kind = ReferenceKind::Full;
        t.end = *end;
      }
    }
    if (label.empty()) {
      const auto own = own_label(opener, close);
      if (!own) {
        return std::nullopt;
      }
      label = *own;
      t.reference_kind = ReferenceKind::Shortcut;
      t.end = pos;
    }
    t.identifier = normalize_identifier(label);
    // An undefined reference is no link at all. `[a][b]` with only "a" defined does not fall back
    // to the shortcut `[a]`. All definitions must therefore be known before inline parsing begins.
    if (!m_definitions.contains(t.identifier)) {
      return std::nullopt;
    }
    t.label = unescape(label);
    return t;
  }

  void close_bracket() {
    const std::size_t close = m_pos;
    // Moved past the "]" first, so each early return below has already consumed it.
    m_pos = close + 1;
    if (m_brackets.empty()) {
      add_text("]");
      return;
    }
    // A copy, because `pop_bracket()` destroys the entry while it is still needed.
    const Bracket opener = m_brackets.back();
    // The opener's index is the stack size less one; below the floor it may no longer form a link.
    // Images are exempt, as they may contain links.
    if (!opener.image && m_brackets.size() - 1 < m_link_floor) {
      pop_bracket();
      add_text("]");
      return;
    }
    // The inline form is tried first, so `[a](u)` is a link with its own target even when "a" is
    // also defined.
    std::optional<Target> target = inline_target(m_pos);
    if (!target) {
      target = reference_target(opener, close, m_pos);
    }
    if (!target) {
      pop_bracket();
      add_text("]");
      return;
    }
    // Must come before the content moves under the link: it pairs the delimiters inside and
    // removes the rest, so none can match across the link's edge. It also adds nodes, which is why
    // `holder` is fetched only afterwards.
    process_emphasis(opener.delimiter_bottom);
    LinkFields fields;
    Kind kind = Kind::Link;
    if (target->kind == Kind::Link) {
      kind = opener.image ? Kind::Image : Kind::Link;
      fields.url = std::move(target->url);
      fields.title = std::move(target->title);
    } else {
      kind = opener.image ? Kind::ImageReference : Kind::LinkReference;
      fields.identifier = std::move(target->identifier);
      fields.label = std::move(target->label);
      fields.reference_kind = target->reference_kind;
    }
    m_links.push_back(std::move(fields));
    // The bracket's own node becomes the link, so it already stands in the right place among its
    // siblings and only its "[" text has to go.
    Inline& holder = at(opener.node);
    holder.kind = kind;
    holder.value = {};
    holder.link = static_cast<int>(m_links.size()) - 1;
    holder.mergeable = false;
    // Everything after the opener becomes the link's content.
    if (holder.next != k_none) {
      holder.first = holder.next;
      holder.last = m_last;
      at(holder.first).prev = k_none;
      holder.next = k_none;
      m_last = opener.node;
    }
    pop_bracket();
    // In `[a [b](u) c](v)` the inner link leaves one bracket on the stack, so the floor becomes 1.
    // The outer opener at index 0 is below it, and its "]" turns into text.
    if (!opener.image) {
      // No link may contain another: every "[" still open becomes plain text when closed.
      m_link_floor = m_brackets.size();
    }
    m_pos = target->end;
  }

  // Pairs the delimiters after `bottom`, which itself stays untouched, and then empties that part
  // of the list. With `k_none` it takes the whole list.
  void process_emphasis(int bottom) {
    int closer = m_last_delim;
    if (closer == k_none || closer == bottom) {
      return;
    }
    // Goes back to the earliest delimiter above the bottom, as closers are handled from left to
    // right.
    while (delim(closer).prev != bottom && delim(closer).prev != k_none) {
      closer = delim(closer).prev;
    }
    // Per delimiter character, closer-can-open and closer length mod 3: where the search for an
    // opener stopped last time, so that runs of unmatched closers stay linear.
    std::array<std::array<std::array<int, 3>, 2>, 2> openers_bottom{};
    for (auto& by_char : openers_bottom) {
      for (auto& by_open : by_char) {
        by_open.fill(bottom);
      }
    }
    while (closer != k_none) {
      Delimiter& c = delim(closer);
      if (!c.can_close) {
        closer = c.next;
        continue;
      }
      // A reference into the table, so that a failed search can raise the limit for closers of the
      // same sort.
      int& floor = openers_bottom[c.ch == '_' ? 1 : 0][c.can_open ? 1 : 0][c.original % 3];
      int opener = c.prev;
      bool found = false;
      while (opener != k_none && opener != bottom && opener != floor) {
        const Delimiter& o = delim(opener);
        if (o.ch == c.ch && o.can_open) {
          // The rule of three: in `*a**b*` the middle run could open and close, and 1 + 2 is a
          // multiple of 3, so it pairs with neither neighbour. The outer two add up to 2 and
          // match, leaving the `**` as text inside.
          const bool odd_match = (o.can_close || c.can_open) &&
                                 (o.original + c.original) % 3 == 0 &&
                                 !(o.original % 3 == 0 && c.original % 3 == 0);
          if (!odd_match) {
            found = true;
            break;
          }
        }
        opener = o.prev;
      }
      if (!found) {
        const int next = c.next;
        // Everything up to `c.prev` has been searched in vain, so a later closer of this sort
        // stops there.
        floor = c.prev;
        // A run that can also open stays, since a later closer may still match it.
        if (!c.can_open) {
          remove_delimiter(closer);
        }
        closer = next;
        continue;
      }
      // The same closer comes back while it has characters left, and so looks for a further
      // opener.
      closer = wrap(opener, closer);
    }
    // Delimiters above the bottom that found no partner stay as text.
    while (m_last_delim != k_none && m_last_delim != bottom) {
      at(delim(m_last_delim).node).mergeable = true;
      remove_delimiter(m_last_delim);
    }
  }

  // Makes emphasis of the nodes between a matched opener and closer; returns the next closer.
  int wrap(int opener, int closer) {
    Delimiter& o = delim(opener);
    Delimiter& c = delim(closer);
    // `***a***` first uses two characters of each side for Strong. One is left on both, the closer
    // is tried again and an Emphasis goes around the Strong.
    const std::size_t use = (o.count >= 2 && c.count >= 2) ? 2 : 1;
    o.count -= use;
    c.count -= use;
    const int opener_node = o.node;
    const int closer_node = c.node;
    // All characters of a run are alike, so cutting the length removes the used ones.
    at(opener_node).value.size = o.count;
    at(closer_node).value.size = c.count;

    const int e = static_cast<int>(m_nodes.size());
    // Not made with `add()`, because the node belongs between opener and closer and not at the end
    // of the list.
    m_nodes.emplace_back().kind = use == 2 ? Kind::Strong : Kind::Emphasis;
    const int first = at(opener_node).next;
    if (first != closer_node) {
      const int last = at(closer_node).prev;
      at(e).first = first;
      at(e).last = last;
      at(first).prev = k_none;
      at(last).next = k_none;
    }
    at(opener_node).next = e;
    at(e).prev = opener_node;
    at(e).next = closer_node;
    at(closer_node).prev = e;

    // Delimiters between the two are inside the emphasis now and can match nothing outside.
    delim(opener).next = closer;
    delim(closer).prev = opener;

    // A run with characters left stays in both lists and can match again; a used-up one leaves
    // both, and its neighbours are joined to the new node.
    if (delim(opener).count == 0) {
      unlink(opener_node);
      remove_delimiter(opener);
    }
    if (delim(closer).count == 0) {
      const int next = delim(closer).next;
      unlink(closer_node);
      remove_delimiter(closer);
      return next;
    }
    return closer;
  }

  bool autolink() {
    const auto link = match_autolink(m_s, m_pos);
    if (!link) {
      return false;
    }
    add_autolink(link->url, link->text);
    m_pos = link->end;
    return true;
  }

  void add_autolink(std::string url, std::string_view text) {
    LinkFields fields;
    fields.url = std::move(url);
    m_links.push_back(std::move(fields));
    const int index = add(Kind::Link);
    at(index).link = static_cast<int>(m_links.size()) - 1;
    const int c = static_cast<int>(m_nodes.size());
    // The child is made directly, since `add()` would put it beside the link instead of inside.
    // `index` is looked up again below because this push may move the nodes.
    Inline& child = m_nodes.emplace_back();
    child.kind = Kind::Text;
    append(child.value, text);
    at(index).first = c;
    at(index).last = c;
  }

  bool raw_html() {
    const std::size_t end = m_html.match(m_pos);
    if (end == k_npos) {
      return false;
    }
    add(Kind::Html, std::string(m_s.substr(m_pos, end - m_pos)));
    m_pos = end;
    return true;
  }

  // The plain text of the nodes from `first` on and everything below them: an image's alt.
  std::string plain_text(int first) {
    std::string out;
    std::vector<int> stack;
    if (first != k_none) {
      stack.push_back(first);
    }
    while (!stack.empty()) {
      const int i = stack.back();
      stack.pop_back();
      const Inline& n = at(i);
      // The sibling is pushed before the child, so the child is popped first and the text comes
      // out in source order: `![a *b* c](u)` gives "a b c".
      if (n.next != k_none) {
        stack.push_back(n.next);
      }
      if (n.kind == Kind::Text || n.kind == Kind::InlineCode || n.kind == Kind::Html) {
        out.append(text(n.value));
      }
      if (n.first != k_none) {
        stack.push_back(n.first);
      }
    }
    return out;
  }

  // The tree node of an inline, without its children.
  Document::Index take(Inline& n, Document& doc, Document::Index parent) {
    const Document::Index node = doc.add(n.kind, parent);
    if (n.value.size > 0) {
      doc.append_value(node, text(n.value));
    }
    if (n.link != k_none) {
      const LinkFields& f = m_links[static_cast<std::size_t>(n.link)];
      if (n.kind == Kind::LinkReference || n.kind == Kind::ImageReference) {
        doc.set_reference(node, f.identifier, f.label, f.reference_kind);
      } else {
        doc.set_url(node, f.url, f.title);
      }
    }
    return node;
  }

  void append_text(Document& doc, Document::Index parent, const Inline& n) const {
    // Delimiter and bracket nodes may have been left empty; they must not become empty Text nodes.
    if (n.value.size == 0) {
      return;
    }
    const Document::Index last = doc.last_child(parent);
    // Joins neighbours that had to stay apart while parsing: a lone `*` in "a*b" leaves three
    // nodes, which become one Text here.
    if (last != Document::k_none && doc.kind(last) == Kind::Text) {
      doc.append_value(last, text(n.value));
      return;
    }
    doc.append_value(doc.add(Kind::Text, parent), text(n.value));
  }

  // Builds the tree without recursion; wrappers that would nest too deep are dissolved.
  void build(std::size_t depth, Document& doc, Document::Index parent) {
    std::vector<Frame>& stack = m_frames;
    stack.assign(1, {m_first, parent, depth});
    while (!stack.empty()) {
      Frame& top = stack.back();
      if (top.next == k_none) {
        stack.pop_back();
        continue;
      }
      const int index = top.next;
      Inline& n = at(index);
      // Advanced, and the other fields copied, before anything is pushed, because a push may move
      // the stack and leave `top` dangling.
      top.next = n.next;
      const Document::Index target = top.parent;
      const std::size_t d = top.depth;
      if (n.kind == Kind::Text) {
        append_text(doc, target, n);
      } else if (n.kind == Kind::Image || n.kind == Kind::ImageReference) {
        const std::string alt = plain_text(n.first);
        // The content of an image is never pushed on the stack, so it appears in the tree only as
        // this text.
        doc.set_alt(take(n, doc, target), alt);
      } else if (is_wrapper(n.kind)) {
        if (d >= k_max_depth) {
          // At the depth limit the children go straight to the current parent: their text
          // survives, but the emphasis or link around them is lost. The depth is not raised, as no
          // level was added.
          stack.push_back({n.first, target, d});
        } else {
          const Document::Index node = take(n, doc, target);
          stack.push_back({n.first, node, d + 1});
        }
      } else {
        take(n, doc, target);
      }
    }
  }

  // One sibling list on its way into the tree: the next inline to copy, the tree node that
  // receives it and that node's depth.
  struct Frame {
    int next;
    Document::Index parent;
    std::size_t depth;
  };
  struct Run {
    std::size_t length;
    std::size_t start;
  };

  const Definitions& m_definitions;
  std::string_view m_s;
  std::size_t m_pos = 0;
  // Holds the text of all nodes. They refer to it by offset and size, since a view would dangle
  // once the buffer grows.
  std::string m_buffer;
  std::vector<Inline> m_nodes;
  std::vector<LinkFields> m_links;
  int m_first = k_none;
  int m_last = k_none;
  std::vector<Delimiter> m_delims;
  int m_last_delim = k_none;
  std::vector<Bracket> m_brackets;
  // Brackets below this index are link openers that may no longer form a link.
  std::size_t m_link_floor = 0;
  bool m_runs_indexed = false;
  std::vector<Run> m_runs;
  RawHtmlScanner m_html{{}};
  std::vector<Frame> m_frames;
};

InlineParser::InlineParser(const Definitions& definitions)
    : m_impl(std::make_unique<Impl>(definitions)) {}

// Defaulted here because destroying the `unique_ptr` needs the full definition of `Impl`.
InlineParser::~InlineParser() = default;

// Adds the nodes as children of `parent`, whose nesting level is `depth`. One instance serves one
// text at a time, as each call resets the shared buffers.
void InlineParser::parse(std::string_view content, std::size_t depth, Document& doc,
                         Document::Index parent) {
  m_impl->run(content, depth, doc, parent);
}

} // namespace platform::markdown::detail
