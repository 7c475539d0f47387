#include "src/markup/markdown_to_textile.hpp"

#include "platform/log/log.hpp"
#include "platform/markdown/document.hpp"

#include <array>
#include <charconv>
#include <new>
#include <unordered_map>
#include <vector>

namespace ferrycat::markup {

namespace {

namespace md = platform::markdown;

constexpr std::string_view k_target = "ferrycat::markup";
constexpr std::string_view k_crlf = "\r\n";

// Textile output uses CR LF throughout; a CR already in front of an LF is kept, so CR LF in the
// source becomes CR CR LF.
void append_crlf_lines(std::string& out, std::string_view text) {
  std::size_t start = 0;
  for (std::size_t lf = text.find('\n'); lf != std::string_view::npos;
       lf = text.find('\n', start)) {
    out.append(text.substr(start, lf - start)).append(k_crlf);
    start = lf + 1;
  }
  out.append(text.substr(start));
}

void append_image(std::string& out, std::string_view url, std::optional<std::string_view> title) {
  out.append("|").append(url).append("|");
  if (title) {
    out.append("(").append(*title).append(")");
  }
  out.append(k_crlf);
}

// What a reference resolves to.
struct Target {
  std::string_view url;
  std::optional<std::string_view> title;
};

// The renderer reads both tree forms through one interface: `Node`s (with a map of copied
// definitions) and the parser's compact `Document` (with an index of its own definitions).
class NodeTree {
public:
  using Ref = const md::Node*;
  // A position among a node's children.
  struct Cursor {
    Ref parent;
    std::size_t next;
  };

  explicit NodeTree(const LinkDefinitions& definitions) : m_definitions(definitions) {}

  static md::Kind kind(Ref n) { return n->kind; }
  static std::string_view value(Ref n) { return n->value; }
  static int depth(Ref n) { return n->depth; }
  static std::string_view url(Ref n) { return n->url; }
  static std::optional<std::string_view> title(Ref n) { return optional_view(n->title); }
  static std::optional<std::string_view> lang(Ref n) { return optional_view(n->lang); }
  static std::optional<std::string_view> label(Ref n) { return optional_view(n->label); }
  static std::string_view alt(Ref n) { return n->alt; }
  static Cursor children(Ref n) { return {n, 0}; }
  static bool done(const Cursor& c) { return c.next == c.parent->children.size(); }
  static Ref take(Cursor& c) { return &c.parent->children[c.next++]; }

  std::optional<Target> definition(Ref n) const {
    auto it = m_definitions.find(n->identifier);
    if (it == m_definitions.end()) {
      return std::nullopt;
    }
    return Target{it->second.url, optional_view(it->second.title)};
  }

private:
  static std::optional<std::string_view> optional_view(const std::optional<std::string>& s) {
    return s ? std::optional<std::string_view>(*s) : std::nullopt;
  }

  const LinkDefinitions& m_definitions;
};

class DocumentTree {
public:
  using Ref = md::Document::Index;
  using Cursor = md::Document::Index;

  // A later definition of the same identifier replaces the earlier one, as in
  // `find_link_definitions`; the document lists its nodes in document order.
  explicit DocumentTree(const md::Document& doc) : m_doc(doc) {
    for (Ref n = 0; n < doc.size(); ++n) {
      if (doc.kind(n) == md::Kind::Definition) {
        m_definitions.insert_or_assign(doc.identifier(n), n);
      }
    }
  }

  md::Kind kind(Ref n) const { return m_doc.kind(n); }
  std::string_view value(Ref n) const { return m_doc.value(n); }
  int depth(Ref n) const { return m_doc.depth(n); }
  std::string_view url(Ref n) const { return m_doc.url(n); }
  std::optional<std::string_view> title(Ref n) const { return m_doc.title(n); }
  std::optional<std::string_view> lang(Ref n) const { return m_doc.lang(n); }
  std::optional<std::string_view> label(Ref n) const { return m_doc.label(n); }
  std::string_view alt(Ref n) const { return m_doc.alt(n); }
  Cursor children(Ref n) const { return m_doc.first_child(n); }
  static bool done(Cursor c) { return c == md::Document::k_none; }
  Ref take(Cursor& c) const {
    const Ref n = c;
    c = m_doc.next_sibling(c);
    return n;
  }

  std::optional<Target> definition(Ref n) const {
    auto it = m_definitions.find(m_doc.identifier(n));
    if (it == m_definitions.end()) {
      return std::nullopt;
    }
    return Target{m_doc.url(it->second), m_doc.title(it->second)};
  }

private:
  const md::Document& m_doc;
  std::unordered_map<std::string_view, Ref> m_definitions;
};

// The texts a container puts around its children: `before_child` and `after_child` around every
// child, `close` after the last; each of the latter two may end in a URL. What comes before the
// first child is written when the container is entered.
struct Wrapping {
  std::string_view before_child;
  std::string_view after_child;
  std::string_view after_child_url;
  std::string_view close;
  std::string_view close_url;
};

template <class Tree>
Wrapping open_container(std::string& out, const Tree& tree, typename Tree::Ref node) {
  switch (tree.kind(node)) {
  case md::Kind::ListItem:
    return {"* ", k_crlf, {}, {}, {}};
  case md::Kind::Paragraph:
    return {{}, {}, {}, "\r\n\r\n", {}};
  case md::Kind::Heading: {
    out.append("\r\n\r\nh");
    std::array<char, 16> digits{};
    const auto end = std::to_chars(digits.begin(), digits.end(), tree.depth(node) + 2).ptr;
    out.append(digits.data(), end).append(". ");
    return {{}, {}, {}, "\r\n\r\n", {}};
  }
  case md::Kind::Blockquote:
    out.append("bq. ");
    return {{}, {}, {}, k_crlf, {}};
  case md::Kind::Emphasis:
    out.append("_");
    return {{}, {}, {}, "_", {}};
  case md::Kind::Strong:
    out.append("*");
    return {{}, {}, {}, "*", {}};
  case md::Kind::Link:
    return {"\"", "\":", tree.url(node), {}, {}};
  case md::Kind::LinkReference:
    if (const auto target = tree.definition(node)) {
      out.append("\"");
      return {{}, {}, {}, "\":", target->url};
    }
    out.append(" ");
    return {{}, {}, {}, " ", {}};
  default:
    return {};
  }
}

// Leaf kinds are rendered whole; returns false for a container.
template <class Tree>
bool append_leaf(std::string& out, const Tree& tree, typename Tree::Ref node) {
  switch (tree.kind(node)) {
  case md::Kind::Text:
    append_crlf_lines(out, tree.value(node));
    return true;
  case md::Kind::InlineCode:
    out.append("@").append(tree.value(node)).append("@");
    return true;
  case md::Kind::ThematicBreak:
    out.append("\r\n----\r\n");
    return true;
  case md::Kind::Code: {
    const auto lang = tree.lang(node);
    out.append("\r\n<pre>\r\n");
    if (lang) {
      out.append("\r\n<code class=\"").append(*lang).append("\">\r\n");
    }
    append_crlf_lines(out, tree.value(node));
    if (lang) {
      out.append("\r\n</code>");
    }
    out.append("\r\n</pre>\r\n");
    return true;
  }
  case md::Kind::Html:
    out.append("\r\n<pre>\r\n");
    append_crlf_lines(out, tree.value(node));
    out.append("\r\n</pre>\r\n");
    return true;
  case md::Kind::Definition:
    if (const auto label = tree.label(node)) {
      out.append("\"").append(*label).append("\":");
    }
    out.append(tree.url(node));
    return true;
  case md::Kind::Image:
    append_image(out, tree.url(node), tree.title(node));
    return true;
  case md::Kind::ImageReference:
    // Rendered as the image it stands for; without a definition only its text remains.
    if (const auto target = tree.definition(node)) {
      append_image(out, target->url, target->title);
    } else {
      append_crlf_lines(out, tree.alt(node));
    }
    return true;
  case md::Kind::Break:
    out.append(k_crlf);
    return true;
  default:
    return false;
  }
}

// Renders into `out` without recursion, so any depth of tree is safe.
template <class Tree> void render(std::string& out, const Tree& tree, typename Tree::Ref node) {
  struct Frame {
    typename Tree::Cursor next;
    bool started;
    Wrapping wrapping;
  };
  if (append_leaf(out, tree, node)) {
    return;
  }
  std::vector<Frame> stack;
  stack.push_back({tree.children(node), false, open_container(out, tree, node)});
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.started) {
      out.append(top.wrapping.after_child).append(top.wrapping.after_child_url);
    }
    if (Tree::done(top.next)) {
      out.append(top.wrapping.close).append(top.wrapping.close_url);
      stack.pop_back();
      continue;
    }
    top.started = true;
    const typename Tree::Ref child = tree.take(top.next);
    out.append(top.wrapping.before_child);
    if (append_leaf(out, tree, child)) {
      // The leaf is complete; the next round closes it with `after_child`.
      continue;
    }
    const Wrapping wrapping = open_container(out, tree, child);
    stack.push_back({tree.children(child), false, wrapping});
  }
}

} // namespace

void ConversionError::write_debug(platform::debug::Writer& w) const {
  w.raw(platform::debug::quote(m_message));
}

void find_link_definitions(const md::Node& node, LinkDefinitions& found) {
  md::walk(node, [&found](const md::Node& visited, std::size_t) {
    if (visited.kind == md::Kind::Definition) {
      found.insert_or_assign(visited.identifier, visited);
    }
  });
}

std::string textile_for_ast(const md::Node& node, const LinkDefinitions& definitions) {
  std::string out;
  render(out, NodeTree(definitions), &node);
  return out;
}

std::string markdown_to_textile(std::string_view markdown) {
  md::Document doc;
  try {
    doc = md::parse_document(markdown);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const platform::Error& error) {
    throw ConversionError("Markdown parse error in deptrack data:\n" + error.pretty_debug());
  } catch (const std::exception& error) {
    throw ConversionError("Markdown parse error in deptrack data:\n" +
                          platform::debug::quote(error.what()));
  }
  FERRY_LOG_TRACE(k_target,
                  "Markdown AST before conversion to textile:\n{}",
                  platform::debug::to_pretty_string(doc.to_node()));
  std::string out;
  // Textile is a little longer than its Markdown: a CR for every line end, URLs repeated.
  out.reserve(markdown.size() + markdown.size() / 4);
  render(out, DocumentTree(doc), md::Document::k_root);
  return out;
}

} // namespace ferrycat::markup
