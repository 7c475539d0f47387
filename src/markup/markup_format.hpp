#pragma once

#include "platform/debug/debug.hpp"

#include <string_view>

namespace ferrycat::markup {

// The text formatting a Redmine server renders issue descriptions and notes with.
enum class MarkupFormat { Textile, Markdown };

// The value's name as written: "Textile" or "Markdown".
constexpr std::string_view to_name(MarkupFormat format) {
  switch (format) {
  case MarkupFormat::Textile:
    return "Textile";
  case MarkupFormat::Markdown:
    return "Markdown";
  }
  return "Textile";
}

} // namespace ferrycat::markup

// Debug form: the value name, `Textile` or `Markdown`.
template <> struct platform::debug::Debug<ferrycat::markup::MarkupFormat> {
  static void write(Writer& w, ferrycat::markup::MarkupFormat v) {
    w.raw(ferrycat::markup::to_name(v));
  }
};
