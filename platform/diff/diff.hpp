#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A line diff (Myers) and its rendering as a unified diff, for showing changed texts in logs.
namespace platform::diff {

// One run of lines: equal on both sides, only in the old text, or only in the new text.
struct Op {
  enum class Kind { Equal, Delete, Insert };
  Kind kind;
  std::size_t old_index;
  std::size_t new_index;
  std::size_t len;
};

// Splits `text` into lines that keep their "\n"; a last line without one is kept as it is.
std::vector<std::string_view> split_lines(std::string_view text);

// The edit script from `old_lines` to `new_lines`, in order. Past `deadline` the rest is given as
// one deletion and one insertion: coarser, still correct.
std::vector<Op> diff_lines(const std::vector<std::string_view>& old_lines,
                           const std::vector<std::string_view>& new_lines,
                           std::chrono::steady_clock::time_point deadline);

struct UnifiedOptions {
  std::string old_header;
  std::string new_header;
  std::size_t context = 3;
  std::chrono::milliseconds time_limit{5000};
};

// The unified diff of two texts: "--- old\n+++ new\n" and hunks "@@ -a,b +c,d @@"; the empty
// text when they are equal. When either text ends with "\n", lines keep their own line breaks
// and a last line without one gets "\n\ No newline at end of file\n"; otherwise every line is
// followed by "\n".
std::string unified(std::string_view old_text, std::string_view new_text,
                    const UnifiedOptions& options);

} // namespace platform::diff
