/*
 * Checks the directories and names outboundPlace gives, and that the .bsy file of a destination
 * has one holder at a time. Each test works in its own scratch directory, with paths relative to
 * it.
 */
#include "exchange/outbound.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "exchange/testing/exchange_point.h"

namespace exchange {
namespace {

TEST(Outbound, ZonesAndPointsHaveTheirOwnDirectoriesAndNames) {
  platform::testing::ScratchDir scratch;
  msgbase::Base base;
  testing::makePoint(base);
  struct Case {
    msgbase::NetAddress to;
    const char* directory;
    const char* stem;
  };
  // Zone 2 is the station's own here and gets no extension. Zone 4096 is 0x1000, which needs four
  // digits, and net -1 must come out as "ffff".
  for (Case c : {Case{{2, 332, 100, 0}, "out/", "014c0064"}, Case{{3, 1, 2, 0}, "out.003/", "00010002"},
                 Case{{2, 332, 100, 5}, "out/014c0064.pnt/", "00000005"},
                 Case{{4096, 1, 1, 0}, "out.1000/", "00010001"}, Case{{2, -1, 65, 0}, "out/", "ffff0041"}}) {
    auto place = outboundPlace(base, c.to);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->directory, c.directory);
    EXPECT_EQ(place->stem, c.stem);
    EXPECT_TRUE(std::filesystem::is_directory(place->directory));
  }
}

TEST(Outbound, BusyFlagIsHeldByOneAtATime) {
  platform::testing::ScratchDir scratch;
  msgbase::Base base;
  testing::makePoint(base);
  auto place = outboundPlace(base, {2, 332, 100, 0});
  ASSERT_TRUE(place);
  {
    BusyFlag first(*place, 0);
    EXPECT_TRUE(first.held());
    EXPECT_TRUE(std::filesystem::exists("out/014c0064.bsy"));
    // A second flag on the same place must fail while the first lives; leaving the block destroys
    // both, and the file must then be gone.
    BusyFlag second(*place, 0);
    EXPECT_FALSE(second.held());
  }
  EXPECT_FALSE(std::filesystem::exists("out/014c0064.bsy"));
}

}  // namespace
}  // namespace exchange
