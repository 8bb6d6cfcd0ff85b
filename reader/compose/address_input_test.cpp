/*
 * Runs parseAddress over a table of typed texts with one default address, comparing the result,
 * the destination and the Internet address each time, then checks the length limit separately.
 */
#include "reader/compose/address_input.h"

#include <gtest/gtest.h>

namespace reader {
namespace {

TEST(AddressInput, PartsFromTheDefaultAddress) {
  // Four different numbers, none equal to those in `before`, so a part taken from the wrong place
  // shows in the result.
  const msgbase::NetAddress defaults{9, 8, 7, 3};
  const msgbase::NetAddress before{1, 1, 1, 1};
  struct Case {
    const char* typed;
    msgbase::NetAddress destination;
    const char* internet;
    int result;
  } cases[] = {
      {".5", {9, 8, 7, 5}, "", 0},
      {"100", {9, 8, 100, 0}, "", 0},
      {"100.2", {9, 8, 100, 2}, "", 0},
      {"9:9/5", {9, 9, 5, 0}, "", 0},
      {"9/5.2", {9, 9, 5, 2}, "", 0},
      {"2:332/100.7", {2, 332, 100, 7}, "", 0},
      {" 3:4/5 ", {3, 4, 5, 0}, "", 0},
      {"2:5", {2, 8, 5, 0}, "", 0},
      {"john@example.org", before, "john@example.org", 0},
      {"", before, "", 1},
      {"   ", before, "", 1},
  };
  for (const Case& c : cases) {
    msgbase::NetAddress destination = before;
    // Starts filled, so the cases that expect an empty text prove that it is cleared, even when
    // nothing was typed.
    std::string internet = "old";
    EXPECT_EQ(parseAddress(c.typed, defaults, destination, internet), c.result) << c.typed;
    EXPECT_EQ(destination, c.destination) << c.typed;
    EXPECT_EQ(internet, c.internet) << c.typed;
  }
  msgbase::NetAddress destination;
  std::string internet;
  // 100 characters go in and 79 must remain.
  parseAddress(std::string(100, 'x'), defaults, destination, internet);
  EXPECT_EQ(internet.size(), kMaxInternetAddress);
}

}  // namespace
}  // namespace reader
