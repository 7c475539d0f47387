/*
 * Turns syntax tree nodes into debug text. `write_debug` takes the name from `kind_name`,
 * capitalises it for the record, adds the fields that the kind uses and, for containers, the
 * children. The switches here must agree with the field lists beside the `Kind` enumerators, so a
 * new kind has to be considered in each of them.
 */
#include "platform/markdown/ast.hpp"

namespace platform::markdown {

std::string_view kind_name(Kind kind) {
  switch (kind) {
  case Kind::Root:
    return "root";
  case Kind::Paragraph:
    return "paragraph";
  case Kind::Heading:
    return "heading";
  case Kind::ThematicBreak:
    return "thematicBreak";
  case Kind::Blockquote:
    return "blockquote";
  case Kind::List:
    return "list";
  case Kind::ListItem:
    return "listItem";
  case Kind::Code:
    return "code";
  case Kind::Html:
    return "html";
  case Kind::Definition:
    return "definition";
  case Kind::Text:
    return "text";
  case Kind::Emphasis:
    return "emphasis";
  case Kind::Strong:
    return "strong";
  case Kind::InlineCode:
    return "inlineCode";
  case Kind::Break:
    return "break";
  case Kind::Link:
    return "link";
  case Kind::Image:
    return "image";
  case Kind::LinkReference:
    return "linkReference";
  case Kind::ImageReference:
    return "imageReference";
  }
  // Reached only by a value that is no enumerator, such as one made by a cast. Without a `default`
  // label the compiler can warn when a kind lacks its case.
  return "unknown";
}

std::string_view reference_kind_name(ReferenceKind kind) {
  switch (kind) {
  case ReferenceKind::Full:
    return "full";
  case ReferenceKind::Collapsed:
    return "collapsed";
  case ReferenceKind::Shortcut:
    return "shortcut";
  }
  return "unknown";
}

namespace {

// Kinds whose nodes hold children; leaves print without a children field.
bool has_children(Kind kind) {
  switch (kind) {
  case Kind::Root:
  case Kind::Paragraph:
  case Kind::Heading:
  case Kind::Blockquote:
  case Kind::List:
  case Kind::ListItem:
  case Kind::Emphasis:
  case Kind::Strong:
  case Kind::Link:
  case Kind::LinkReference:
    return true;
  // Images end up here too, as their description is held in `alt`. A new container kind that is
  // not listed above would silently print without its children.
  default:
    return false;
  }
}

} // namespace

void Node::write_debug(debug::Writer& w) const {
  std::string name(kind_name(kind));
  // Relies on each name being non-empty and starting with a lower-case ASCII letter: 't' - 'a' +
  // 'A' is 'T', so thematicBreak becomes ThematicBreak.
  name[0] = static_cast<char>(name[0] - 'a' + 'A');
  auto r = w.record(name);
  switch (kind) {
  case Kind::Heading:
    r.field("depth", depth);
    break;
  case Kind::List:
    r.field("ordered", ordered).field("start", start).field("spread", spread);
    break;
  case Kind::ListItem:
    r.field("spread", spread);
    break;
  case Kind::Code:
    r.field("lang", lang).field("meta", meta).field("value", value);
    break;
  case Kind::Html:
  case Kind::Text:
  case Kind::InlineCode:
    r.field("value", value);
    break;
  case Kind::Definition:
    r.field("identifier", identifier).field("label", label).field("url", url).field("title", title);
    break;
  case Kind::Link:
    r.field("url", url).field("title", title);
    break;
  case Kind::Image:
    r.field("url", url).field("title", title).field("alt", alt);
    break;
  case Kind::LinkReference:
    r.field("identifier", identifier)
        .field("label", label)
        .field("reference_kind", debug::Verbatim{reference_kind_name(reference_kind)});
    break;
  case Kind::ImageReference:
    r.field("identifier", identifier)
        .field("label", label)
        .field("reference_kind", debug::Verbatim{reference_kind_name(reference_kind)})
        .field("alt", alt);
    break;
  default:
    break;
  }
  // Decided by kind and not by content, so an empty paragraph still gets its field.
  if (has_children(kind)) {
    r.field("children", children);
  }
  r.finish();
}

} // namespace platform::markdown
