#include "platform/http/body_buffer.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace platform::http {
namespace {

// Pieces of uneven sizes, as curl hands them over, until the limit refuses one.
TEST(BodyBuffer, NeverHoldsMoreThanItsLimitUpToTheRefusedPiece) {
  const std::size_t limits[] = {4096, 4097, 5000, 6143};
  const std::size_t pieces[] = {1000, 1, 333, 2048, 7, 1000};
  for (const std::size_t limit : limits) {
    SCOPED_TRACE(limit);
    BodyBuffer body(limit);
    std::string expected;
    for (std::size_t i = 0;; ++i) {
      const std::string piece(pieces[i % std::size(pieces)], static_cast<char>('a' + i % 26));
      if (!body.append(piece)) {
        EXPECT_GT(expected.size() + piece.size(), limit);
        break;
      }
      expected += piece;
      ASSERT_LE(body.capacity(), limit);
    }
    // What did not fit is not kept, and what fits still does.
    EXPECT_EQ(body.size(), expected.size());
    const std::string rest(limit - expected.size(), 'z');
    EXPECT_TRUE(body.append(rest));
    EXPECT_FALSE(body.append("!"));
    EXPECT_EQ(body.capacity(), limit);
    EXPECT_EQ(body.take(), expected + rest);
  }
}

// An unannounced 20 MB answer in curl's 16 KiB pieces is copied no more often than a string
// that grows by itself would copy it.
TEST(BodyBuffer, GrowsNoMoreOftenThanAStringWouldForAnUnannouncedBody) {
  constexpr std::size_t k_piece = 16384;
  constexpr std::size_t k_body = 20'000'000;
  const std::string piece(k_piece, 'p');
  const std::size_t limits[] = {std::size_t{1} << 30, 25'000'000, (std::size_t{1} << 30) - 1};
  for (const std::size_t limit : limits) {
    SCOPED_TRACE(limit);
    BodyBuffer body(limit);
    std::string plain;
    int body_growths = 0;
    int plain_growths = 0;
    for (std::size_t sent = 0; sent < k_body; sent += k_piece) {
      const auto before = body.capacity();
      const auto plain_before = plain.capacity();
      ASSERT_TRUE(body.append(piece));
      plain.append(piece);
      body_growths += static_cast<int>(body.capacity() != before);
      plain_growths += static_cast<int>(plain.capacity() != plain_before);
    }
    EXPECT_LE(body_growths, plain_growths);
    EXPECT_LE(body.capacity(), limit);
  }
}

TEST(BodyBuffer, GrowthStepsHalveDownFromTheLimit) {
  struct Case {
    std::size_t capacity;
    std::size_t needed;
    std::size_t limit;
    std::size_t grown;
  };
  const Case cases[] = {
      {15, 16384, std::size_t{1} << 30, 16384},
      {16384, 16385, std::size_t{1} << 30, 32768},
      {(std::size_t{1} << 29),
       (std::size_t{1} << 29) + 1,
       std::size_t{1} << 30,
       std::size_t{1} << 30},
      // Rounded up, so that the last doubling meets the limit and passes it by nothing.
      {15, 16384, 1'000'001, 31251},
      {31251, 31252, 1'000'001, 62501},
      {500001, 500002, 1'000'001, 1'000'001},
      // A capacity off the steps (an announced length that came short) still grows by half.
      {1000, 1001, 4096, 2048},
      {3000, 3001, 4096, 4096},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.capacity);
    EXPECT_EQ(grown_body_capacity(c.capacity, c.needed, c.limit), c.grown);
  }
}

} // namespace
} // namespace platform::http
