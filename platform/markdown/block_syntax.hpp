#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Recognisers for single lines of block syntax, and the link reference definition.
namespace platform::markdown::detail {

bool starts_with_ci(std::string_view s, std::size_t pos, std::string_view lower_prefix);
bool contains_ci(std::string_view s, std::string_view lower_needle);
// Only blanks (spaces, tabs) from `pos` to the end.
bool rest_is_blank(std::string_view s, std::size_t pos);
// `s` without leading and trailing blanks.
std::string_view trim(std::string_view s);

// The kind (1 to 7) of HTML block that starts at s[pos] == '<', or 0; the seventh kind only when
// `may_be_seventh` (it cannot interrupt a paragraph).
int html_block_start(std::string_view s, std::size_t pos, bool may_be_seventh);
// The line holds the end condition of an HTML block of kinds 1 to 5.
bool html_block_ends(int kind, std::string_view line);
// A thematic break at `pos`: three or more of one of * - _ with only blanks among them.
bool is_thematic_break(std::string_view s, std::size_t pos);
// A setext underline at `pos`: 1 for '=', 2 for '-', 0 for none.
int setext_level(std::string_view s, std::size_t pos);

struct DefinitionSyntax {
  std::size_t end = 0; // just after the line end that closes the definition
  std::string label;   // as written between the brackets
  std::string url;
  std::optional<std::string> title;
};

// A link reference definition at s[pos] == '[' in a paragraph's text.
std::optional<DefinitionSyntax> parse_definition(std::string_view s, std::size_t pos);

} // namespace platform::markdown::detail
