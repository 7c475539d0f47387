/*
 * Compares two texts line by line and prints the changes as a unified diff. unified splits both
 * texts with split_lines, diff_lines runs Myers over the lines and reorders the resulting script,
 * group cuts it into hunks, and unified prints those. Ops carry 0-based line indexes and lengths
 * rather than text, so the line vectors have to stay in place until printing ends. Once the
 * deadline has passed, regions still open come out as plain deletes and inserts, which may be
 * longer than needed.
 */
#include "platform/diff/diff.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <optional>

namespace platform::diff {
namespace {

using Lines = std::vector<std::string_view>;
using Clock = std::chrono::steady_clock;

// Collects ops, merging neighbours of the same kind.
class Script {
public:
  void add(Op::Kind kind, std::size_t old_index, std::size_t new_index, std::size_t len) {
    if (len == 0) {
      return;
    }
    // Neighbours join when the new op starts where the last one ended on both sides. An insert
    // uses up no old lines: one of 2 lines at old 3, new 3 joins one at old 3, new 5.
    if (!m_ops.empty() && m_ops.back().kind == kind &&
        m_ops.back().old_index + (kind == Op::Kind::Insert ? 0 : m_ops.back().len) == old_index &&
        m_ops.back().new_index + (kind == Op::Kind::Delete ? 0 : m_ops.back().len) == new_index) {
      m_ops.back().len += len;
      return;
    }
    m_ops.push_back({kind, old_index, new_index, len});
  }
  std::vector<Op> take() { return std::move(m_ops); }

private:
  std::vector<Op> m_ops;
};

// A diagonal run of equal lines from (x0, y0) to (x1, y1), x counting old lines and y new ones, in
// indexes of the full inputs. It may be empty, with both ends the same.
struct Snake {
  std::int64_t x0, y0, x1, y1;
};

// Linear-space Myers: finds the middle snake of old[a0,a1) against new[b0,b1), then recurses on
// both halves. Recursion depth is logarithmic in the size, since each half has at most half the
// edit distance.
class Myers {
public:
  Myers(const Lines& a, const Lines& b, Clock::time_point deadline)
      : m_a(a), m_b(b), m_deadline(deadline) {
    // Diagonals can be negative, so the arrays have room on both sides of m_offset. Sized for the
    // whole input, they also serve the smaller regions of the recursion.
    std::size_t max = a.size() + b.size() + 2;
    m_forward.assign(2 * max + 1, 0);
    m_backward.assign(2 * max + 1, 0);
    m_offset = static_cast<std::int64_t>(max);
  }

  // Emits the ops of a region in order: prefix, middle, suffix. Nested calls overwrite m_forward
  // and m_backward, which works because the snake has been copied out by then.
  void run(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1, Script& out) {
    // Common prefix and suffix are equal runs of their own.
    std::size_t prefix = 0;
    while (a0 + prefix < a1 && b0 + prefix < b1 && m_a[a0 + prefix] == m_b[b0 + prefix]) {
      ++prefix;
    }
    out.add(Op::Kind::Equal, a0, b0, prefix);
    a0 += prefix;
    b0 += prefix;
    std::size_t suffix = 0;
    while (a1 - suffix > a0 && b1 - suffix > b0 && m_a[a1 - suffix - 1] == m_b[b1 - suffix - 1]) {
      ++suffix;
    }
    std::size_t a_end = a1 - suffix;
    std::size_t b_end = b1 - suffix;
    if (a0 == a_end || b0 == b_end || Clock::now() >= m_deadline) {
      // The insert sits at a_end, behind the deleted lines. When one side is empty, its op has
      // length 0 and is dropped by add.
      out.add(Op::Kind::Delete, a0, b0, a_end - a0);
      out.add(Op::Kind::Insert, a_end, b0, b_end - b0);
    } else {
      auto snake = middle_snake(a0, a_end, b0, b_end);
      if (!snake) {
        out.add(Op::Kind::Delete, a0, b0, a_end - a0);
        out.add(Op::Kind::Insert, a_end, b0, b_end - b0);
      } else {
        run(a0, static_cast<std::size_t>(snake->x0), b0, static_cast<std::size_t>(snake->y0), out);
        out.add(Op::Kind::Equal,
                static_cast<std::size_t>(snake->x0),
                static_cast<std::size_t>(snake->y0),
                static_cast<std::size_t>(snake->x1 - snake->x0));
        run(static_cast<std::size_t>(snake->x1),
            a_end,
            static_cast<std::size_t>(snake->y1),
            b_end,
            out);
      }
    }
    out.add(Op::Kind::Equal, a_end, b_end, suffix);
  }

private:
  std::int64_t& fwd(std::int64_t k) { return m_forward[static_cast<std::size_t>(k + m_offset)]; }
  std::int64_t& bwd(std::int64_t k) { return m_backward[static_cast<std::size_t>(k + m_offset)]; }

  // The middle snake of a region whose first and last lines differ on both sides; none when
  // the deadline passes first.
  std::optional<Snake> middle_snake(std::size_t a0, std::size_t a1, std::size_t b0,
                                    std::size_t b1) {
    const auto n = static_cast<std::int64_t>(a1 - a0);
    const auto m = static_cast<std::int64_t>(b1 - b0);
    // Forward diagonal k is backward diagonal delta - k. The edit distance has the parity of
    // delta, which decides in which half of a round the two searches can meet.
    const std::int64_t delta = n - m;
    const bool odd = (delta & 1) != 0;
    const std::int64_t d_max = (n + m + 1) / 2;
    auto a = [&](std::int64_t i) { return m_a[a0 + static_cast<std::size_t>(i)]; };
    auto b = [&](std::int64_t j) { return m_b[b0 + static_cast<std::size_t>(j)]; };
    // Seeds for round 0, where k is 0 and both searches read diagonal 1 to start at x = 0.
    fwd(1) = 0;
    bwd(1) = 0;
    for (std::int64_t d = 0; d <= d_max; ++d) {
      if (Clock::now() >= m_deadline) {
        return std::nullopt;
      }
      for (std::int64_t k = -d; k <= d; k += 2) {
        // fwd(k) is the furthest x reached on diagonal k = x - y. Coming from k + 1 keeps x and
        // inserts a new line; coming from k - 1 adds 1 to x and deletes an old one. Stepping k by
        // 2 keeps the values of round d - 1 on the diagonals between, so they can be read here.
        std::int64_t x =
            (k == -d || (k != d && fwd(k - 1) < fwd(k + 1))) ? fwd(k + 1) : fwd(k - 1) + 1;
        std::int64_t y = x - k;
        const std::int64_t x_start = x;
        const std::int64_t y_start = y;
        while (x < n && y < m && a(x) == b(y)) {
          ++x;
          ++y;
        }
        fwd(k) = x;
        // With an odd delta the backward values are still those of round d - 1, hence the narrower
        // range. Both x values together reaching n means that the paths overlap.
        if (odd && k - delta >= -(d - 1) && k - delta <= d - 1 && x + bwd(delta - k) >= n) {
          return Snake{static_cast<std::int64_t>(a0) + x_start,
                       static_cast<std::int64_t>(b0) + y_start,
                       static_cast<std::int64_t>(a0) + x,
                       static_cast<std::int64_t>(b0) + y};
        }
      }
      // The same search from the far corner: x and y count lines back from the end of the region.
      for (std::int64_t k = -d; k <= d; k += 2) {
        std::int64_t x =
            (k == -d || (k != d && bwd(k - 1) < bwd(k + 1))) ? bwd(k + 1) : bwd(k - 1) + 1;
        std::int64_t y = x - k;
        const std::int64_t x_end = x;
        const std::int64_t y_end = y;
        while (x < n && y < m && a(n - x - 1) == b(m - y - 1)) {
          ++x;
          ++y;
        }
        bwd(k) = x;
        if (!odd && delta - k >= -d && delta - k <= d && x + fwd(delta - k) >= n) {
          // Counted from the end, x marks the start of the snake and x_end its end. Old "a"
          // against new "b" meets at d = 1 with the empty snake (1, 0) to (1, 0), so run deletes a
          // in the first half and inserts b in the second.
          return Snake{static_cast<std::int64_t>(a0) + n - x,
                       static_cast<std::int64_t>(b0) + m - y,
                       static_cast<std::int64_t>(a0) + n - x_end,
                       static_cast<std::int64_t>(b0) + m - y_end};
        }
      }
    }
    return std::nullopt;
  }

  const Lines& m_a;
  const Lines& m_b;
  Clock::time_point m_deadline;
  std::vector<std::int64_t> m_forward;
  std::vector<std::int64_t> m_backward;
  std::int64_t m_offset = 0;
};

// Groups ops into hunks with `n` lines of context, splitting at equal runs longer than 2n.
std::vector<std::vector<Op>> group(std::vector<Op> ops, std::size_t n) {
  std::vector<std::vector<Op>> hunks;
  if (ops.empty()) {
    return hunks;
  }
  if (ops.front().kind == Op::Kind::Equal && ops.front().len > n) {
    // A long opening run keeps its last n lines: 10 equal lines with n = 3 start at index 7.
    std::size_t offset = ops.front().len - n;
    ops.front().old_index += offset;
    ops.front().new_index += offset;
    ops.front().len = n;
  }
  if (ops.back().kind == Op::Kind::Equal && ops.back().len > n) {
    ops.back().len = n;
  }
  std::vector<Op> pending;
  for (const Op& op : ops) {
    if (op.kind == Op::Kind::Equal && op.len > 2 * n) {
      // The run closes one hunk with its first n lines and opens the next with its last n: a run
      // of 10 with n = 3 leaves out the 4 between.
      pending.push_back({Op::Kind::Equal, op.old_index, op.new_index, n});
      hunks.push_back(std::move(pending));
      std::size_t offset = op.len - n;
      pending = {{Op::Kind::Equal, op.old_index + offset, op.new_index + offset, n}};
      continue;
    }
    pending.push_back(op);
  }
  // A lone equal run is context without a change, as for identical texts, and makes no hunk.
  if (!(pending.empty() || (pending.size() == 1 && pending.front().kind == Op::Kind::Equal))) {
    hunks.push_back(std::move(pending));
  }
  return hunks;
}

// "5" for one line, "5,3" otherwise, "4,0" for an empty range after line 4.
std::string range_text(std::size_t start, std::size_t len) {
  if (len == 1) {
    return fmt::format("{}", start + 1);
  }
  return fmt::format("{},{}", len == 0 ? start : start + 1, len);
}

} // namespace

// The lines are views into text, which has to outlive them. Each keeps its '\n', so "a" and "a\n"
// compare as different; empty text gives no lines.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end + 1 - start));
    start = end + 1;
  }
  return lines;
}

std::vector<Op> diff_lines(const std::vector<std::string_view>& old_lines,
                           const std::vector<std::string_view>& new_lines,
                           std::chrono::steady_clock::time_point deadline) {
  Script script;
  Myers(old_lines, new_lines, deadline).run(0, old_lines.size(), 0, new_lines.size(), script);
  // Each changed region reads as its old lines, then its new lines.
  Script ordered;
  std::optional<Op> deleted;
  std::optional<Op> inserted;
  auto flush = [&] {
    // A change may mix inserts and deletes. An insert of 1 at old 2, new 2 followed by a delete of
    // 1 at old 2, new 3 becomes a delete at old 2, new 2 and an insert at old 3, new 2.
    const std::size_t old_start = deleted ? deleted->old_index : inserted ? inserted->old_index : 0;
    const std::size_t new_start = inserted ? inserted->new_index : deleted ? deleted->new_index : 0;
    const std::size_t deleted_len = deleted ? deleted->len : 0;
    ordered.add(Op::Kind::Delete, old_start, new_start, deleted_len);
    if (inserted) {
      ordered.add(Op::Kind::Insert, old_start + deleted_len, new_start, inserted->len);
    }
    deleted.reset();
    inserted.reset();
  };
  for (const Op& op : script.take()) {
    if (op.kind == Op::Kind::Equal) {
      flush();
      ordered.add(op.kind, op.old_index, op.new_index, op.len);
    } else {
      auto& run = op.kind == Op::Kind::Delete ? deleted : inserted;
      if (!run) {
        run = op;
      } else {
        // No equal run lies between, so the lines are contiguous and adding the length is enough.
        run->len += op.len;
      }
    }
  }
  // A change at the very end has no equal run after it to trigger the flush.
  flush();
  return ordered.take();
}

std::string unified(std::string_view old_text, std::string_view new_text,
                    const UnifiedOptions& options) {
  const auto old_lines = split_lines(old_text);
  const auto new_lines = split_lines(new_text);
  const auto ops = diff_lines(old_lines, new_lines, Clock::now() + options.time_limit);
  const auto hunks = group(ops, options.context);
  if (hunks.empty()) {
    return {};
  }
  // The marker is written when at least one text ends in a line break; if neither does, an
  // unterminated last line gets a bare break.
  const bool newline_terminated = (!old_text.empty() && old_text.back() == '\n') ||
                                  (!new_text.empty() && new_text.back() == '\n');
  std::string out = fmt::format("--- {}\n+++ {}\n", options.old_header, options.new_header);
  auto write_line = [&](char sign, std::string_view line) {
    out.push_back(sign);
    out.append(line);
    // A line keeps its own line break; only the unterminated last line needs one written.
    if (line.empty() || line.back() != '\n') {
      out.append(newline_terminated ? "\n\\ No newline at end of file\n" : "\n");
    }
  };
  for (const auto& hunk : hunks) {
    const Op& first = hunk.front();
    const Op& last = hunk.back();
    // The end of the last op closes the range on both sides; an insert uses no old lines and a
    // delete no new ones, so they add 0 there.
    std::size_t old_end = last.old_index + (last.kind == Op::Kind::Insert ? 0 : last.len);
    std::size_t new_end = last.new_index + (last.kind == Op::Kind::Delete ? 0 : last.len);
    out += fmt::format("@@ -{} +{} @@\n",
                       range_text(first.old_index, old_end - first.old_index),
                       range_text(first.new_index, new_end - first.new_index));
    for (const Op& op : hunk) {
      for (std::size_t i = 0; i < op.len; ++i) {
        switch (op.kind) {
        case Op::Kind::Equal:
          write_line(' ', old_lines[op.old_index + i]);
          break;
        case Op::Kind::Delete:
          write_line('-', old_lines[op.old_index + i]);
          break;
        case Op::Kind::Insert:
          write_line('+', new_lines[op.new_index + i]);
          break;
        }
      }
    }
  }
  return out;
}

} // namespace platform::diff
