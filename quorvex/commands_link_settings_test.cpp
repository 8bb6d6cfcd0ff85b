// The per-link settings: the packet header style and the passwords, set by
// their commands and used by the export.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "exchange/testing/exchange_point.h"
#include "msgbase/testing/program_exit_of.h"
#include "platform/le_bytes.h"
#include "quorvex/command.h"
#include "quorvex/command_line_fixture.h"

namespace quorvex {
namespace {

using platform::testing::readHostFile;

class LinkSettingsTest : public testing::CommandLineTest {
 protected:
  void SetUp() override {
    msgbase::Base base;
    exchange::testing::makePoint(base);
    msgbase::closeAreaTable(base);
  }

  // The header of the raw packet that the export of one new message writes for the boss.
  std::string exportedHeader() {
    {
      msgbase::Base base;
      msgbase::openBase(base, msgbase::kWholeBase);
      exchange::testing::postAtPoint(base, 1, "Prova\n");
      msgbase::closeAreaTable(base);
    }
    EXPECT_EQ(run({"export"}), 0);
    std::string packet = readHostFile("out/014c0064.out");
    std::filesystem::remove("out/014c0064.out");
    return packet.substr(0, exchange::kPacketHeaderSize);
  }
};

TEST_F(LinkSettingsTest, TheHeaderStyleOfTheBossIsTheOrigPointOneUntilSetOtherwise) {
  struct Case {
    std::vector<std::string> style;  // empty: never set
    int16_t origNet, auxNet;
  } cases[] = {
      {{}, 332, 0},
      {{"FSC-0048"}, -1, 332},
      {{"39"}, 332, 0},
      {{"fsc0048"}, -1, 332},
      {{"0039"}, 332, 0},
  };
  for (const Case& c : cases) {
    if (!c.style.empty()) {
      ASSERT_EQ(run({"setpktheader", "0", c.style[0]}), 0);
    }
    const std::string h = exportedHeader();
    ASSERT_EQ(h.size(), exchange::kPacketHeaderSize);
    const auto* p = reinterpret_cast<const uint8_t*>(h.data());
    EXPECT_EQ(platform::loadI16(p + 20), c.origNet) << (c.style.empty() ? "default" : c.style[0]);
    EXPECT_EQ(platform::loadI16(p + 38), c.auxNet);
    EXPECT_EQ(platform::loadI16(p + 50), 7);
    EXPECT_EQ(platform::loadU16(p + 44), 1);
  }
  EXPECT_NE(out.text().find("Friend#0 (2:332/100.0) gets packet headers with origNet -1 and auxNet (FSC-0048)\n"),
            std::string::npos)
      << out.text();
  struct stat info {};
  ASSERT_EQ(::stat("msg/LinkSet.Vyn", &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  EXPECT_EQ(msgbase::testing::programExitOf([&] { run({"setpktheader", "0", "47"}); }).first, 1);
  EXPECT_EQ(msgbase::testing::programExitOf([&] { run({"setpktheader", "5", "39"}); }),
            std::pair(2, std::string("Friend#5 is not defined; please run QUORVEX SETFRIEND\a\n")));
}

}  // namespace
}  // namespace quorvex
