#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Recognisers for the inline constructs that need no delimiter or bracket state.
namespace platform::markdown::detail {

struct Resource {
  std::size_t end = 0; // just after ')'
  std::string url;
  std::optional<std::string> title;
};

// An inline link's `(destination "title")` at s[pos] == '('.
std::optional<Resource> parse_resource(std::string_view s, std::size_t pos);

struct Autolink {
  std::size_t end = 0;   // just after '>'
  std::string url;       // the URI as written, or "mailto:" and the address
  std::string_view text; // what stood between the angle brackets
};

// An autolink at s[pos] == '<'.
std::optional<Autolink> match_autolink(std::string_view s, std::size_t pos);

// Finds raw HTML (tags, comments, processing instructions, declarations, CDATA) in one text. A
// search for a closer that failed is remembered, so many unclosed openers stay linear.
class RawHtmlScanner {
public:
  explicit RawHtmlScanner(std::string_view s) : m_s(s) {}
  // The end of the raw HTML that starts at s[pos] == '<', or npos.
  std::size_t match(std::size_t pos);

private:
  std::size_t find_close(std::string_view close, std::size_t from, std::size_t& no_close_after);

  std::string_view m_s;
  std::size_t m_no_comment_close = std::string_view::npos;
  std::size_t m_no_pi_close = std::string_view::npos;
  std::size_t m_no_cdata_close = std::string_view::npos;
  std::size_t m_no_declaration_close = std::string_view::npos;
};

} // namespace platform::markdown::detail
