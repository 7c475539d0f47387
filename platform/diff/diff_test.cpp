/*
 * Pins the line diff at two levels: the exact text of unified diffs for hand-written inputs, and
 * the edit script itself. The script tests add up run lengths per side, so a lost or doubled line
 * shows as a wrong total, and hold the number of edits against a known or separately computed
 * minimum. They pass the largest or smallest time point as deadline, which keeps the results
 * independent of the machine's speed.
 */
#include "platform/diff/diff.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>

namespace platform::diff {
namespace {

std::string render(std::string_view a, std::string_view b) {
  return unified(a, b, {"in_issue", "new"});
}

TEST(Unified, EqualTextsGiveNothing) {
  EXPECT_EQ(render("", ""), "");
  EXPECT_EQ(render("a\nb\n", "a\nb\n"), "");
}

TEST(Unified, OneChangeInALongTextIsOneHunkWithThreeLinesOfContext) {
  std::string a;
  std::string b;
  for (int i = 1; i <= 20; ++i) {
    a += "line " + std::to_string(i) + "\n";
    b += i == 10 ? "changed\n" : "line " + std::to_string(i) + "\n";
  }
  EXPECT_EQ(render(a, b),
            "--- in_issue\n+++ new\n"
            "@@ -7,7 +7,7 @@\n"
            " line 7\n line 8\n line 9\n-line 10\n+changed\n line 11\n line 12\n"
            " line 13\n");
}

TEST(Unified, RangesAndLineEnds) {
  struct Case {
    std::string a, b, want;
  };
  const Case cases[] = {
      // Neither text ends with a line break: every line gets one, no marker.
      {"a", "b", "--- in_issue\n+++ new\n@@ -1 +1 @@\n-a\n+b\n"},
      // Lines before the last keep their own line break, written once.
      {"a\nb", "a\nc", "--- in_issue\n+++ new\n@@ -1,2 +1,2 @@\n a\n-b\n+c\n"},
      // One side ends with a line break: the other's last line gets the marker.
      {"a\n",
       "a\nb",
       "--- in_issue\n+++ new\n@@ -1 +1,2 @@\n a\n+b\n\\ No newline at end of file\n"},
      // Insertion into an empty text: the empty range is "0,0".
      {"", "x\n", "--- in_issue\n+++ new\n@@ -0,0 +1 @@\n+x\n"},
      {"x\n", "", "--- in_issue\n+++ new\n@@ -1 +0,0 @@\n-x\n"},
      // A changed region reads as its old lines, then its new ones.
      {"a\nb\nc\n", "x\ny\nc\n", "--- in_issue\n+++ new\n@@ -1,3 +1,3 @@\n-a\n-b\n+x\n+y\n c\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + "|" + c.b);
    EXPECT_EQ(render(c.a, c.b), c.want);
  }
}

TEST(Unified, FarApartChangesMakeTwoHunks) {
  std::string a;
  for (int i = 1; i <= 12; ++i) {
    a += std::to_string(i) + "\n";
  }
  std::string b = a;
  b.replace(0, 2, "one\n");
  b.replace(b.find("12\n"), 3, "twelve\n");
  EXPECT_EQ(render(a, b),
            "--- in_issue\n+++ new\n"
            "@@ -1,4 +1,4 @@\n-1\n+one\n 2\n 3\n 4\n"
            "@@ -9,4 +9,4 @@\n 9\n 10\n 11\n-12\n+twelve\n");
}

TEST(DiffLines, IsMinimalAndCoversBothSides) {
  auto a = split_lines("a\nb\nc\na\nb\nb\na\n");
  auto b = split_lines("c\nb\na\nb\na\nc\n");
  auto ops = diff_lines(a, b, std::chrono::steady_clock::time_point::max());
  std::size_t edits = 0;
  std::size_t old_seen = 0;
  std::size_t new_seen = 0;
  for (const auto& op : ops) {
    if (op.kind != Op::Kind::Equal) {
      edits += op.len;
    }
    // Equal and deleted runs use up old lines, equal and inserted ones new lines; a run must begin
    // exactly where the earlier ones stopped on that side.
    if (op.kind != Op::Kind::Insert) {
      EXPECT_EQ(op.old_index, old_seen);
      old_seen += op.len;
    }
    if (op.kind != Op::Kind::Delete) {
      EXPECT_EQ(op.new_index, new_seen);
      new_seen += op.len;
    }
  }
  EXPECT_EQ(old_seen, a.size());
  EXPECT_EQ(new_seen, b.size());
  // The longest common subsequence has 4 lines, so 7 + 6 - 2 * 4 = 5.
  EXPECT_EQ(edits, 5u); // the classic example: edit distance 5
}

// Edit distance by dynamic programming, the reference for small random inputs.
std::size_t reference_edits(const std::vector<std::string_view>& a,
                            const std::vector<std::string_view>& b) {
  // lcs[i][j] is the length of the longest common subsequence of `a` from i on and `b` from j on;
  // the extra row and column stay zero for the empty tails.
  std::vector<std::vector<std::size_t>> lcs(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  // Both loops run downward because a cell reads its neighbours at i + 1 and j + 1. Testing before
  // the decrement lets the unsigned index reach 0.
  for (std::size_t i = a.size(); i-- > 0;) {
    for (std::size_t j = b.size(); j-- > 0;) {
      lcs[i][j] = a[i] == b[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    }
  }
  // A line outside the common subsequence costs one edit; the common ones are counted once per
  // side, hence the factor 2.
  return a.size() + b.size() - 2 * lcs[0][0];
}

// Lengths run from 0 to 11, so empty sides can occur, and three distinct lines make repeats
// frequent. Several scripts may then be equally short, which is why the edit count is compared and
// not the script.
TEST(DiffLines, MatchesTheReferenceOnRandomTexts) {
  std::mt19937 rng(7);
  const std::string_view alphabet[] = {"a\n", "b\n", "c\n"};
  for (int round = 0; round < 500; ++round) {
    std::vector<std::string_view> a(rng() % 12);
    std::vector<std::string_view> b(rng() % 12);
    for (auto& line : a) {
      line = alphabet[rng() % 3];
    }
    for (auto& line : b) {
      line = alphabet[rng() % 3];
    }
    std::size_t edits = 0;
    std::size_t old_seen = 0;
    std::size_t new_seen = 0;
    for (const auto& op : diff_lines(a, b, std::chrono::steady_clock::time_point::max())) {
      if (op.kind != Op::Kind::Equal) {
        edits += op.len;
      } else {
        for (std::size_t i = 0; i < op.len; ++i) {
          ASSERT_EQ(a[op.old_index + i], b[op.new_index + i]);
        }
      }
      old_seen += op.kind == Op::Kind::Insert ? 0 : op.len;
      new_seen += op.kind == Op::Kind::Delete ? 0 : op.len;
    }
    ASSERT_EQ(old_seen, a.size());
    ASSERT_EQ(new_seen, b.size());
    ASSERT_EQ(edits, reference_edits(a, b)) << "round " << round;
  }
}

TEST(DiffLines, PastTheDeadlineTheRestIsReplacedWhole) {
  auto a = split_lines("a\nb\nc\n");
  auto b = split_lines("a\nx\nc\n");
  auto ops = diff_lines(a, b, std::chrono::steady_clock::time_point::min());
  // Prefix and suffix still match; the middle is one deletion and one insertion.
  ASSERT_EQ(ops.size(), 4u);
  EXPECT_EQ(ops[1].kind, Op::Kind::Delete);
  EXPECT_EQ(ops[2].kind, Op::Kind::Insert);
}

} // namespace
} // namespace platform::diff
