/*
 * Checks that a fixed-width field reads within its bounds, keeps the bytes behind its terminator
 * and cuts text that is too long.
 */
#include "platform/fixed_text.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(FixedText, ReadsSafelyAndKeepsTailBytes) {
  FixedText<5> field;
  const uint8_t unterminated[5] = {'A', 'B', 'C', 'D', 'E'};
  field.load(unterminated);
  EXPECT_EQ(field.str(), "ABCDE");  // no terminator: the field's bytes, no more

  const uint8_t withTail[5] = {'h', 'i', 0, 'x', 'y'};
  field.load(withTail);
  EXPECT_EQ(field.str(), "hi");
  field.assign("a");
  uint8_t out[5];
  field.store(out);
  // Only "h" and "i" were overwritten, by "a" and its zero.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 5), std::string("a\0\0xy", 5));

  field.assign("too long text");
  // Five bytes hold four characters and the zero.
  EXPECT_EQ(field.str(), "too ");
  EXPECT_FALSE(field.empty());
  field.assign("");
  EXPECT_TRUE(field.empty());
}

}  // namespace
}  // namespace platform
