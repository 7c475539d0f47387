#pragma once

#include "platform/error/error.hpp"
#include "platform/markdown/ast.hpp"

#include <map>
#include <string>
#include <string_view>
#include <utility>

// Markdown (CommonMark) to Redmine Textile. Line ends of the output are CR LF; nothing in text
// nodes is escaped for Textile.
namespace ferrycat::markup {

// The one failure of the conversion: the parser refused the text. Displays as
// "Markdown parse error in deptrack data:\n" and the parser's message in its pretty debug form.
class ConversionError : public platform::Error {
public:
  explicit ConversionError(std::string message) : m_message(std::move(message)) {}
  std::string display() const override { return m_message; }
  // A plain-text error: the quoted message.
  void write_debug(platform::debug::Writer& w) const override;

private:
  std::string m_message;
};

// Copies of the Definition nodes by identifier (the parser's normalised label); a later
// definition of the same identifier replaces the earlier one.
using LinkDefinitions = std::map<std::string, platform::markdown::Node>;

// Parses `markdown` and renders it as Textile; logs the tree at TRACE (target
// `ferrycat::markup`). Throws ConversionError if the parser fails (it accepts every text).
std::string markdown_to_textile(std::string_view markdown);

// Collects every definition below `node` into `found` (first pass of the conversion).
void find_link_definitions(const platform::markdown::Node& node, LinkDefinitions& found);

// Renders `node` and everything below it as Textile, resolving link and image references by
// `definitions`. Walks without recursion, so any depth of tree is safe.
std::string textile_for_ast(const platform::markdown::Node& node,
                            const LinkDefinitions& definitions);

} // namespace ferrycat::markup
