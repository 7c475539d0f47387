#pragma once

#include "platform/markdown/ast.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The syntax tree in compact form, for readers that walk it once: the nodes of every kind lie in
// one array (28 bytes each, linked by index), the few fields of links, definitions, code and
// ordered lists in a side array, and every text in one buffer. `parse()` expands it into `Node`s;
// a reader that needs no `Node` takes `parse_document()` and skips that expansion.
namespace platform::markdown {

class Document {
public:
  using Index = std::uint32_t;
  static constexpr Index k_none = 0xFFFFFFFFU;
  // The node of kind Root; an empty document still has it.
  static constexpr Index k_root = 0;

  Document();

  std::size_t size() const { return m_items.size(); }
  Kind kind(Index node) const { return item(node).kind; }
  Index first_child(Index node) const { return item(node).first_child; }
  Index last_child(Index node) const { return item(node).last_child; }
  Index next_sibling(Index node) const { return item(node).next; }

  // The fields of `Node`, with the same meaning and for the same kinds; empty or absent for the
  // kinds that do not carry them.
  std::string_view value(Index node) const { return text(item(node).value); }
  int depth(Index node) const { return item(node).depth; }
  bool ordered(Index node) const { return (item(node).flags & k_ordered) != 0; }
  bool spread(Index node) const { return (item(node).flags & k_spread) != 0; }
  std::optional<std::uint64_t> start(Index node) const;
  std::optional<std::string_view> lang(Index node) const;
  std::optional<std::string_view> meta(Index node) const;
  std::string_view url(Index node) const;
  std::optional<std::string_view> title(Index node) const;
  std::string_view alt(Index node) const;
  std::string_view identifier(Index node) const;
  std::optional<std::string_view> label(Index node) const;
  ReferenceKind reference_kind(Index node) const { return item(node).reference_kind; }

  // The subtree of `node` as `Node`s, without recursion.
  Node to_node(Index node = k_root) const;

  // Building, in document order (the parser's side). `add` appends a node as the last child of
  // `parent`; `append_value` extends a node's value. Throws std::length_error past 4 GB of text.
  Index add(Kind kind, Index parent);
  void append_value(Index node, std::string_view s);
  void set_depth(Index node, int depth);
  void set_list(Index node, bool ordered, std::optional<std::uint64_t> start, bool spread);
  void set_spread(Index node, bool spread);
  void set_code_info(Index node, std::optional<std::string_view> lang,
                     std::optional<std::string_view> meta);
  void set_url(Index node, std::string_view url, std::optional<std::string_view> title);
  void set_alt(Index node, std::string_view alt);
  void set_reference(Index node, std::string_view identifier, std::optional<std::string_view> label,
                     ReferenceKind kind);
  // Reserves room for about `bytes` of input.
  void reserve_for(std::size_t bytes);

private:
  struct Span {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
  };
  enum Flag : std::uint8_t {
    k_ordered = 1,
    k_spread = 2,
    k_has_start = 4,
    k_has_lang = 8,
    k_has_meta = 16,
    k_has_title = 32,
    k_has_label = 64,
  };
  struct Item {
    Kind kind = Kind::Root;
    ReferenceKind reference_kind = ReferenceKind::Full;
    std::uint8_t flags = 0;
    std::uint8_t depth = 0;
    Index first_child = k_none;
    Index last_child = k_none;
    Index next = k_none;
    Span value;
    Index extra = k_none;
  };
  // Fields of the kinds that carry more than a value.
  struct Extra {
    Span url;
    Span title;
    Span alt;
    Span identifier;
    Span label;
    Span lang;
    Span meta;
    std::uint64_t start = 0;
  };

  const Item& item(Index node) const { return m_items[node]; }
  Item& item(Index node) { return m_items[node]; }
  Extra& extra(Index node);
  const Extra* extra_of(Index node) const;
  std::string_view text(Span span) const {
    return std::string_view(m_text).substr(span.offset, span.size);
  }
  Span store(std::string_view s);
  void fill(Node& out, Index node) const;

  std::vector<Item> m_items;
  std::vector<Extra> m_extras;
  std::string m_text;
};

// Building is inline: the parser calls it for every node.
inline Document::Index Document::add(Kind kind, Index parent) {
  if (m_items.size() >= k_none) {
    throw std::length_error("Markdown document has too many nodes");
  }
  const auto index = static_cast<Index>(m_items.size());
  Item& added = m_items.emplace_back();
  added.kind = kind;
  Item& p = item(parent);
  if (p.last_child == k_none) {
    p.first_child = index;
  } else {
    item(p.last_child).next = index;
  }
  p.last_child = index;
  return index;
}

inline Document::Span Document::store(std::string_view s) {
  if (s.size() > std::numeric_limits<std::uint32_t>::max() - m_text.size()) {
    throw std::length_error("Markdown document text passes 4 GB");
  }
  const Span span{static_cast<std::uint32_t>(m_text.size()), static_cast<std::uint32_t>(s.size())};
  m_text.append(s);
  return span;
}

inline void Document::append_value(Index node, std::string_view s) {
  Span& value = item(node).value;
  if (value.size == 0) {
    value = store(s);
    return;
  }
  if (value.offset + value.size != m_text.size()) {
    // Something was stored after the value: move it to the end, where it can grow.
    const std::string moved(text(value));
    value = store(moved);
  }
  store(s);
  value.size += static_cast<std::uint32_t>(s.size());
}

// Parses `markdown` as `parse()` does, into the compact form.
Document parse_document(std::string_view markdown);

} // namespace platform::markdown
