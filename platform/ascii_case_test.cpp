#include "platform/ascii_case.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(AsciiCase, OnlyAsciiLettersFold) {
  struct Case {
    std::string_view a, b;
    bool equal;
  } cases[] = {
      {"#netmail", "#NETMAIL", true},
      {"Mario Rossi", "MARIO ROSSI", true},
      {"", "", true},
      {"UUCP", "UUC", false},
      {"citt\x85", "CITT\x85", true},          // the accented letter stands as it is on both sides
      {"\x82t\x82", "\x90T\x90", false},      // e-acute and E-acute of the code page are not folded
      {"[", "{", false},                       // 0x5B and 0x7B are not letters
  };
  for (const Case& c : cases) EXPECT_EQ(equalIgnoringAsciiCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
  EXPECT_TRUE(startsWithIgnoringAsciiCase("Luca,Luca Bianchi", "LUCA"));
  EXPECT_FALSE(startsWithIgnoringAsciiCase("Lu", "LUCA"));
}

}  // namespace
}  // namespace platform
