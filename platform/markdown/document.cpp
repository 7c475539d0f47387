/*
 * Builds and reads back the flat syntax tree. A node gets a slot in the side array only when a
 * setter first needs one, and text setters put the bytes in the shared buffer before recording
 * where they lie. Readers of optional fields test a flag bit, so a field that is present but empty
 * stays distinct from an absent one. Expansion into owning nodes copies the fields of one node at
 * a time and walks the tree with an explicit stack.
 */
#include "platform/markdown/document.hpp"

#include <algorithm>

namespace platform::markdown {

Document::Document() {
  // The default item has kind Root and lands at index 0, which is `k_root`; `add` needs this
  // parent to exist before its first call.
  m_items.emplace_back();
}

void Document::reserve_for(std::size_t bytes) {
  // About one node per eight bytes of release notes, and the text a little under the input;
  // past 64 MB the arrays grow as they fill, so that a huge input reserves nothing it may not use.
  constexpr std::size_t k_most = std::size_t{64} << 20;
  // For 800 bytes this reserves 101 nodes and 900 bytes of text.
  const std::size_t reserved = std::min(bytes, k_most);
  m_items.reserve(reserved / 8 + 1);
  m_text.reserve(reserved + reserved / 8);
}

std::optional<std::uint64_t> Document::start(Index node) const {
  const Extra* e = extra_of(node);
  // An unset start also reads as 0 in the slot, so only the flag tells a list that starts at 0
  // from one without a start.
  if (e == nullptr || (item(node).flags & k_has_start) == 0) {
    return std::nullopt;
  }
  return e->start;
}

std::optional<std::string_view> Document::lang(Index node) const {
  const Extra* e = extra_of(node);
  if (e == nullptr || (item(node).flags & k_has_lang) == 0) {
    return std::nullopt;
  }
  // The view points into `m_text`, so storing more text may invalidate it.
  return text(e->lang);
}

std::optional<std::string_view> Document::meta(Index node) const {
  const Extra* e = extra_of(node);
  if (e == nullptr || (item(node).flags & k_has_meta) == 0) {
    return std::nullopt;
  }
  return text(e->meta);
}

std::string_view Document::url(Index node) const {
  const Extra* e = extra_of(node);
  // There is no flag for this field: a node without a slot and one whose url was never set both
  // give an empty view.
  return e == nullptr ? std::string_view() : text(e->url);
}

std::optional<std::string_view> Document::title(Index node) const {
  const Extra* e = extra_of(node);
  if (e == nullptr || (item(node).flags & k_has_title) == 0) {
    return std::nullopt;
  }
  return text(e->title);
}

std::string_view Document::alt(Index node) const {
  const Extra* e = extra_of(node);
  return e == nullptr ? std::string_view() : text(e->alt);
}

std::string_view Document::identifier(Index node) const {
  const Extra* e = extra_of(node);
  return e == nullptr ? std::string_view() : text(e->identifier);
}

std::optional<std::string_view> Document::label(Index node) const {
  const Extra* e = extra_of(node);
  if (e == nullptr || (item(node).flags & k_has_label) == 0) {
    return std::nullopt;
  }
  return text(e->label);
}

void Document::set_depth(Index node, int depth) {
  // Only eight bits are kept, so the depth must lie in 0 to 255.
  item(node).depth = static_cast<std::uint8_t>(depth);
}

void Document::set_list(Index node, bool ordered, std::optional<std::uint64_t> start, bool spread) {
  Item& i = item(node);
  // Bits are only added, so a later call with false does not clear what an earlier one set.
  i.flags =
      static_cast<std::uint8_t>(i.flags | (ordered ? k_ordered : 0) | (spread ? k_spread : 0));
  if (start) {
    // `extra` may grow `m_extras` but never `m_items`, so the reference `i` stays valid.
    extra(node).start = *start;
    i.flags |= k_has_start;
  }
}

void Document::set_spread(Index node, bool spread) {
  if (spread) {
    item(node).flags |= k_spread;
  }
}

void Document::set_code_info(Index node, std::optional<std::string_view> lang,
                             std::optional<std::string_view> meta) {
  if (lang) {
    const Span span = store(*lang);
    extra(node).lang = span;
    // Set last: if `store` throws, the field still reads as absent.
    item(node).flags |= k_has_lang;
  }
  if (meta) {
    const Span span = store(*meta);
    extra(node).meta = span;
    item(node).flags |= k_has_meta;
  }
}

void Document::set_url(Index node, std::string_view url, std::optional<std::string_view> title) {
  const Span url_span = store(url);
  extra(node).url = url_span;
  if (title) {
    const Span title_span = store(*title);
    extra(node).title = title_span;
    item(node).flags |= k_has_title;
  }
}

void Document::set_alt(Index node, std::string_view alt) {
  const Span span = store(alt);
  extra(node).alt = span;
}

void Document::set_reference(Index node, std::string_view identifier,
                             std::optional<std::string_view> label, ReferenceKind kind) {
  const Span id_span = store(identifier);
  extra(node).identifier = id_span;
  if (label) {
    const Span label_span = store(*label);
    extra(node).label = label_span;
    item(node).flags |= k_has_label;
  }
  // Kept in the item itself, so it can be read without a slot.
  item(node).reference_kind = kind;
}

Document::Extra& Document::extra(Index node) {
  Item& i = item(node);
  if (i.extra == k_none) {
    // The item keeps an index because the array moves as it grows. For the same reason the
    // returned reference holds only until another node gets its slot.
    i.extra = static_cast<Index>(m_extras.size());
    m_extras.emplace_back();
  }
  return m_extras[i.extra];
}

const Document::Extra* Document::extra_of(Index node) const {
  const Index e = item(node).extra;
  return e == k_none ? nullptr : &m_extras[e];
}

void Document::fill(Node& out, Index node) const {
  const auto optional_string = [](std::optional<std::string_view> s) {
    // Building a string from a view is an explicit conversion, hence `in_place`.
    return s ? std::optional<std::string>(std::in_place, *s) : std::nullopt;
  };
  out.kind = kind(node);
  out.value = std::string(value(node));
  out.depth = depth(node);
  out.ordered = ordered(node);
  out.start = start(node);
  out.spread = spread(node);
  out.lang = optional_string(lang(node));
  out.meta = optional_string(meta(node));
  out.url = std::string(url(node));
  out.title = optional_string(title(node));
  out.alt = std::string(alt(node));
  out.identifier = std::string(identifier(node));
  out.label = optional_string(label(node));
  out.reference_kind = reference_kind(node);
}

Node Document::to_node(Index node) const {
  Node root;
  struct Pending {
    Index node;
    Node* out;
  };
  std::vector<Pending> stack{{node, &root}};
  while (!stack.empty()) {
    const Pending top = stack.back();
    stack.pop_back();
    fill(*top.out, top.node);
    std::size_t count = 0;
    for (Index c = first_child(top.node); c != k_none; c = next_sibling(c)) {
      ++count;
    }
    // Sized once, so the pointers to the children stay valid while they wait on the stack.
    top.out->children.resize(count);
    std::size_t i = 0;
    for (Index c = first_child(top.node); c != k_none; c = next_sibling(c)) {
      // Children are popped last to first, but each has its own slot in the vector, so their order
      // in the result is that of the source.
      stack.push_back({c, &top.out->children[i++]});
    }
  }
  return root;
}

} // namespace platform::markdown
