#include "platform/cli/text.hpp"

#include <gtest/gtest.h>

namespace platform::cli::text {
namespace {

TEST(Escape, KeepsMessagesOnOneLineAndPrintable) {
  EXPECT_EQ(escape("a\nb\r\tc\x01\x7f"), "a\\nb\\r\\tc\\u{1}\\u{7f}");
  EXPECT_EQ(escape("caf\xc3\xa9 \xff!"), "caf\xc3\xa9 \\xFF!");
  EXPECT_EQ(escape("x\xe2\x82"), "x\\xE2\\x82"); // truncated sequence at the end
  EXPECT_EQ(escape(""), "");
}

} // namespace
} // namespace platform::cli::text
