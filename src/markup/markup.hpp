#pragma once

#include "src/markup/markup_format.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Pure text helpers that write one markup construct in the chosen format, so that issue-text
// writers never spell Textile or Markdown themselves. Nothing inserted is escaped unless a
// helper says so, and no helper adds a line end beyond what its contract lists.
namespace ferrycat::markup {

// Markdown: `level` hashes, a blank and the text ("## X"); Textile: "h{level}. {text}".
std::string heading(MarkupFormat format, std::size_t level, std::string_view text);

// Markdown: "[text](url)"; Textile: "\"text\":url".
std::string link(MarkupFormat format, std::string_view text, std::string_view url);

// "* {text}" in both formats.
std::string list_item(MarkupFormat format, std::string_view text);

// Markdown: "\n```lang\nbody\n```\n"; Textile: "<pre><code class=\"lang\">\nbody\n</code></pre>",
// or "<pre>\nbody\n</pre>" without a language. Bare LF inside, never CR LF.
std::string code_block(MarkupFormat format, std::optional<std::string_view> language,
                       std::string_view body);

// Table header without a trailing line end. Markdown: "\n|A|B|\n|---|---|"; Textile: "|_.A|_.B|".
std::string table_header(MarkupFormat format, const std::vector<std::string>& columns);

// Makes "|" inert in a cell: "\\|" in Markdown, "<notextile>|</notextile>" in Textile.
std::string escape_cell(MarkupFormat format, std::string_view value);

// Markdown: every LF becomes "<br>" (a CR before it stays); Textile: the value unchanged.
std::string multiline_cell(MarkupFormat format, std::string_view value);

// "{{collapse(label)"; the same in both formats.
std::string collapse_open(std::string_view label);

// Markdown: the text unchanged, never fails. Textile: `markdown_to_textile` of the text; throws
// its `ConversionError`.
std::string convert_markdown(MarkupFormat format, std::string_view markdown);

} // namespace ferrycat::markup
