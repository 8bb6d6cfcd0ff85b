#include "exchange/outbound.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "exchange/control_lines.h"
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

TEST(ControlLines, AddressesInTheirShortAndLongForms) {
  const msgbase::NetAddress base{2, 332, 100, 0};
  struct Case {
    const char* text;
    std::optional<msgbase::NetAddress> address;
  };
  for (Case c : {Case{"2:332/100.7@fidonet", msgbase::NetAddress{2, 332, 100, 7}},
                 Case{"1:123/4", msgbase::NetAddress{1, 123, 4, 0}}, Case{"333/1", msgbase::NetAddress{2, 333, 1, 0}},
                 Case{"101", msgbase::NetAddress{2, 332, 101, 0}}, Case{".5", msgbase::NetAddress{2, 332, 100, 5}},
                 Case{"", std::nullopt}, Case{"2:", std::nullopt}, Case{"2:332", std::nullopt},
                 Case{"99999:1/1", std::nullopt}}) {
    EXPECT_EQ(parseAddress(c.text, base), c.address) << c.text;
  }
  EXPECT_EQ(originAddress("x\r * Origin: a (b) (2:332/100.7)\r"), (msgbase::NetAddress{2, 332, 100, 7}));
  EXPECT_EQ(controlValue("a\r\x01MSGID:  1:2/3 abc \r\x01MSGID: second\r", "MSGID:"),
            std::optional<std::string_view>("1:2/3 abc"));
  EXPECT_EQ(controlValue("MSGID: not a control line\r", "MSGID:"), std::nullopt);
  auto area = splitAreaLine("AREA: it.chat \rbody");
  ASSERT_TRUE(area);
  EXPECT_EQ(area->tag, "IT.CHAT");
  EXPECT_EQ(area->rest, "body");
}

}  // namespace
}  // namespace exchange
