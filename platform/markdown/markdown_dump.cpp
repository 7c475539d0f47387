// Reads a JSON array of Markdown texts on standard input and writes their trees as a JSON array,
// one object per node with the field names of the common Markdown tree format (no positions).
#include "platform/markdown/ast.hpp"

#include <nlohmann/json.hpp>

#include <iostream>
#include <iterator>

namespace {

using platform::markdown::Kind;
using platform::markdown::Node;

// An absent value becomes JSON null, which keeps it distinct from a present but empty string.
nlohmann::json optional_text(const std::optional<std::string>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

// Works in two steps: the first switch writes the fields of the kind, the second adds the
// children. Kinds named in neither get only their type. The function calls itself once per tree
// level, so its stack use follows the depth of the tree.
nlohmann::json to_json(const Node& node) {
  nlohmann::json out;
  out["type"] = std::string(platform::markdown::kind_name(node.kind));
  switch (node.kind) {
  case Kind::Heading:
    out["depth"] = node.depth;
    break;
  case Kind::List:
    out["ordered"] = node.ordered;
    out["start"] = node.start ? nlohmann::json(*node.start) : nlohmann::json(nullptr);
    out["spread"] = node.spread;
    break;
  case Kind::ListItem:
    out["spread"] = node.spread;
    break;
  case Kind::Code:
    out["lang"] = optional_text(node.lang);
    out["meta"] = optional_text(node.meta);
    out["value"] = node.value;
    break;
  case Kind::Html:
  case Kind::Text:
  case Kind::InlineCode:
    out["value"] = node.value;
    break;
  case Kind::Definition:
    out["identifier"] = node.identifier;
    out["label"] = optional_text(node.label);
    out["url"] = node.url;
    out["title"] = optional_text(node.title);
    break;
  case Kind::Link:
    out["url"] = node.url;
    out["title"] = optional_text(node.title);
    break;
  case Kind::Image:
    out["url"] = node.url;
    out["title"] = optional_text(node.title);
    out["alt"] = node.alt;
    break;
  case Kind::LinkReference:
  case Kind::ImageReference:
    out["identifier"] = node.identifier;
    out["label"] = optional_text(node.label);
    out["referenceType"] =
        std::string(platform::markdown::reference_kind_name(node.reference_kind));
    // Both reference kinds share the fields above, but an image's description is flat text in alt,
    // whereas a link's content follows as children below.
    if (node.kind == Kind::ImageReference) {
      out["alt"] = node.alt;
    }
    break;
  default:
    break;
  }
  switch (node.kind) {
  case Kind::Root:
  case Kind::Paragraph:
  case Kind::Heading:
  case Kind::Blockquote:
  case Kind::List:
  case Kind::ListItem:
  case Kind::Emphasis:
  case Kind::Strong:
  case Kind::Link:
  case Kind::LinkReference: {
    // Starts as an explicit array because a default-constructed json is null, and a container
    // without children must show [] here.
    nlohmann::json children = nlohmann::json::array();
    for (const Node& child : node.children) {
      children.push_back(to_json(child));
    }
    out["children"] = std::move(children);
    break;
  }
  default:
    break;
  }
  return out;
}

} // namespace

int main() {
  try {
    const std::string input{std::istreambuf_iterator<char>(std::cin),
                            std::istreambuf_iterator<char>()};
    const auto texts = nlohmann::json::parse(input);
    nlohmann::json trees = nlohmann::json::array();
    for (const auto& text : texts) {
      // An element that is not a string makes get throw. Since output is written only after the
      // loop, a failure then leaves standard output empty.
      trees.push_back(to_json(platform::markdown::parse(text.get<std::string>())));
    }
    // The indent of -1 puts everything on one line. The replace handler writes U+FFFD for invalid
    // UTF-8, where the default handler would throw.
    std::cout << trees.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "markdown_dump: " << e.what() << '\n';
    return 1;
  }
}
