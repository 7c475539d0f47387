#pragma once

#include "src/markup/markup_format.hpp"
#include "src/options/enum_values.hpp"

#include <array>
#include <string_view>

namespace ferrycat::options {

// `--markup-format` values in help order: "textile" then "markdown", with their help texts.
inline constexpr std::array<EnumValue<markup::MarkupFormat>, 2> k_markup_formats = {{
    {markup::MarkupFormat::Textile,
     "Textile",
     "textile",
     "Redmine Textile (the classic RedCloth3 formatter)"},
    {markup::MarkupFormat::Markdown,
     "Markdown",
     "markdown",
     "Redmine CommonMark/GFM Markdown (the `common_mark` formatter)"},
}};

// The command-line spelling of `format`: "textile" or "markdown".
constexpr std::string_view cli_value(markup::MarkupFormat format) {
  return format == markup::MarkupFormat::Markdown ? k_markup_formats[1].cli
                                                  : k_markup_formats[0].cli;
}

} // namespace ferrycat::options
