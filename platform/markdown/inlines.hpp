#pragma once

#include "platform/markdown/ast.hpp"
#include "platform/markdown/document.hpp"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace platform::markdown::detail {

// The identifiers of every definition in the document: a reference resolves only to these.
using Definitions = std::unordered_set<std::string>;

// The inline parser of one document; its buffers serve every paragraph and heading in turn.
class InlineParser {
public:
  explicit InlineParser(const Definitions& definitions);
  ~InlineParser();
  InlineParser(const InlineParser&) = delete;
  InlineParser& operator=(const InlineParser&) = delete;

  // Parses the inline content of a paragraph or heading (lines joined with their own line ends,
  // leading white space of each line removed) and appends the nodes to `doc` below `parent`.
  // `depth` is the depth of those nodes below the root; wrappers that would pass `k_max_depth`
  // are dissolved.
  void parse(std::string_view content, std::size_t depth, Document& doc, Document::Index parent);

private:
  class Impl;
  std::unique_ptr<Impl> m_impl;
};

} // namespace platform::markdown::detail
