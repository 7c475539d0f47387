#include "src/markup/markdown_to_textile.hpp"

#include "platform/log/log.hpp"

#include <new>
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

void append_image(std::string& out, std::string_view url, const std::optional<std::string>& title) {
  out.append("|").append(url).append("|");
  if (title) {
    out.append("(").append(*title).append(")");
  }
  out.append(k_crlf);
}

const md::Node* find_definition(const LinkDefinitions& definitions, const std::string& id) {
  auto it = definitions.find(id);
  return it == definitions.end() ? nullptr : &it->second;
}

// The texts a node puts around its children: `open` before the first, `before_child` and
// `after_child` around every child, `close` after the last.
struct Wrapping {
  std::string open;
  std::string before_child;
  std::string after_child;
  std::string close;
};

Wrapping container_wrapping(const md::Node& node, const LinkDefinitions& definitions) {
  switch (node.kind) {
  case md::Kind::ListItem:
    return {"", "* ", std::string(k_crlf), ""};
  case md::Kind::Paragraph:
    return {"", "", "", "\r\n\r\n"};
  case md::Kind::Heading:
    return {"\r\n\r\nh" + std::to_string(node.depth + 2) + ". ", "", "", "\r\n\r\n"};
  case md::Kind::Blockquote:
    return {"bq. ", "", "", std::string(k_crlf)};
  case md::Kind::Emphasis:
    return {"_", "", "", "_"};
  case md::Kind::Strong:
    return {"*", "", "", "*"};
  case md::Kind::Link:
    return {"", "\"", "\":" + node.url, ""};
  case md::Kind::LinkReference:
    if (const md::Node* definition = find_definition(definitions, node.identifier)) {
      return {"\"", "", "", "\":" + definition->url};
    }
    return {" ", "", "", " "};
  default:
    return {};
  }
}

// Leaf kinds are rendered whole; returns false for a container.
bool append_leaf(std::string& out, const md::Node& node, const LinkDefinitions& definitions) {
  switch (node.kind) {
  case md::Kind::Text:
    append_crlf_lines(out, node.value);
    return true;
  case md::Kind::InlineCode:
    out.append("@").append(node.value).append("@");
    return true;
  case md::Kind::ThematicBreak:
    out.append("\r\n----\r\n");
    return true;
  case md::Kind::Code:
    out.append("\r\n<pre>\r\n");
    if (node.lang) {
      out.append("\r\n<code class=\"").append(*node.lang).append("\">\r\n");
    }
    append_crlf_lines(out, node.value);
    if (node.lang) {
      out.append("\r\n</code>");
    }
    out.append("\r\n</pre>\r\n");
    return true;
  case md::Kind::Html:
    out.append("\r\n<pre>\r\n");
    append_crlf_lines(out, node.value);
    out.append("\r\n</pre>\r\n");
    return true;
  case md::Kind::Definition:
    if (node.label) {
      out.append("\"").append(*node.label).append("\":");
    }
    out.append(node.url);
    return true;
  case md::Kind::Image:
    append_image(out, node.url, node.title);
    return true;
  case md::Kind::ImageReference:
    // Rendered as the image it stands for; without a definition only its text remains.
    if (const md::Node* definition = find_definition(definitions, node.identifier)) {
      append_image(out, definition->url, definition->title);
    } else {
      append_crlf_lines(out, node.alt);
    }
    return true;
  case md::Kind::Break:
    out.append(k_crlf);
    return true;
  default:
    return false;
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
  struct Frame {
    const md::Node* node;
    std::size_t next;
    Wrapping wrapping;
  };
  std::string out;
  if (append_leaf(out, node, definitions)) {
    return out;
  }
  std::vector<Frame> stack;
  stack.push_back({&node, 0, container_wrapping(node, definitions)});
  out.append(stack.back().wrapping.open);
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next > 0) {
      out.append(top.wrapping.after_child);
    }
    if (top.next == top.node->children.size()) {
      out.append(top.wrapping.close);
      stack.pop_back();
      continue;
    }
    const md::Node& child = top.node->children[top.next++];
    out.append(top.wrapping.before_child);
    if (append_leaf(out, child, definitions)) {
      // The leaf is complete; the next round closes it with `after_child`.
      continue;
    }
    Wrapping wrapping = container_wrapping(child, definitions);
    out.append(wrapping.open);
    stack.push_back({&child, 0, std::move(wrapping)});
  }
  return out;
}

std::string markdown_to_textile(std::string_view markdown) {
  md::Root root;
  try {
    root = md::parse(markdown);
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
                  platform::debug::to_pretty_string(root));
  LinkDefinitions definitions;
  find_link_definitions(root, definitions);
  return textile_for_ast(root, definitions);
}

} // namespace ferrycat::markup
