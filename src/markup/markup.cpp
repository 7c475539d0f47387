/*
 * Builds single markup constructs as strings, choosing the Markdown or Textile spelling by the
 * format passed in. The functions keep no state and insert their arguments as given, apart from
 * the two cell helpers, which substitute one character. Whole Markdown texts are either copied or
 * passed to the Textile converter.
 */
#include "src/markup/markup.hpp"

#include "src/markup/markdown_to_textile.hpp"

namespace ferrycat::markup {

namespace {

// Works in one pass and never rescans what it inserted, so `to` may contain `from`: replacing "|"
// by "\|" turns "a|b" into "a\|b" and stops there.
std::string replace_all(std::string_view text, char from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == from) {
      out.append(to);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

} // namespace

// The level is used as given, without a range check: 0 gives " X" in Markdown and "h0. X" in
// Textile. The Textile converter, by contrast, turns "# Title" into "h3.".
std::string heading(MarkupFormat format, std::size_t level, std::string_view text) {
  std::string out;
  if (format == MarkupFormat::Markdown) {
    out.assign(level, '#');
    out.push_back(' ');
  } else {
    out.append("h").append(std::to_string(level)).append(". ");
  }
  out.append(text);
  return out;
}

std::string link(MarkupFormat format, std::string_view text, std::string_view url) {
  std::string out;
  if (format == MarkupFormat::Markdown) {
    out.append("[").append(text).append("](").append(url).append(")");
  } else {
    out.append("\"").append(text).append("\":").append(url);
  }
  return out;
}

std::string list_item(MarkupFormat /*format*/, std::string_view text) {
  std::string out = "* ";
  out.append(text);
  return out;
}

// In Textile an empty language is not the same as none: it still writes the `<code>` element, with
// an empty class.
std::string code_block(MarkupFormat format, std::optional<std::string_view> language,
                       std::string_view body) {
  std::string out;
  if (format == MarkupFormat::Markdown) {
    out.append("\n```");
    if (language) {
      out.append(*language);
    }
    out.append("\n").append(body).append("\n```\n");
  } else if (language) {
    out.append("<pre><code class=\"").append(*language).append("\">\n");
    out.append(body).append("\n</code></pre>");
  } else {
    out.append("<pre>\n").append(body).append("\n</pre>");
  }
  return out;
}

std::string table_header(MarkupFormat format, const std::vector<std::string>& columns) {
  std::string out;
  if (format == MarkupFormat::Markdown) {
    out.append("\n|");
    for (const auto& title : columns) {
      out.append(title).append("|");
    }
    out.append("\n|");
    // One separator per column, because a Markdown table needs as many of them as header cells.
    for (std::size_t i = 0; i < columns.size(); ++i) {
      out.append("---|");
    }
  } else {
    out.append("|");
    for (const auto& title : columns) {
      out.append("_.").append(title).append("|");
    }
  }
  return out;
}

std::string escape_cell(MarkupFormat format, std::string_view value) {
  return replace_all(
      value, '|', format == MarkupFormat::Markdown ? "\\|" : "<notextile>|</notextile>");
}

// A Markdown table row has to stay on one line, so a line feed inside a cell would end the row.
std::string multiline_cell(MarkupFormat format, std::string_view value) {
  if (format == MarkupFormat::Markdown) {
    return replace_all(value, '\n', "<br>");
  }
  return std::string(value);
}

// Leaves the macro open; the caller has to add the content and the closing braces.
std::string collapse_open(std::string_view label) {
  std::string out = "{{collapse(";
  out.append(label).append(")");
  return out;
}

std::string convert_markdown(MarkupFormat format, std::string_view markdown) {
  if (format == MarkupFormat::Markdown) {
    return std::string(markdown);
  }
  return markdown_to_textile(markdown);
}

} // namespace ferrycat::markup
