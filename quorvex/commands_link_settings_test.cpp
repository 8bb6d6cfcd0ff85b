// The per-link settings: the packet header style and the passwords, set by
// their commands and used by the export.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "exchange/testing/exchange_point.h"
#include "msgbase/link_settings.h"
#include "msgbase/message_fetch.h"
#include "msgbase/testing/program_exit_of.h"
#include "platform/le_bytes.h"
#include "quorvex/command.h"
#include "quorvex/command_line_fixture.h"

namespace quorvex {
namespace {

using platform::testing::readHostFile;

// Gives each test a newly made point and a way to look at the packet header an export produces. A
// Base opened in these tests gets closeAreaTable before it goes out of scope; keep that pairing in
// new ones.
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
    // The name is the boss's net and node in hexadecimal, four digits each: 332 is 014c and 100 is
    // 0064.
    std::string packet = readHostFile("out/014c0064.out");
    // Removed so that the next call reads the packet of its own export and not one left from
    // before.
    std::filesystem::remove("out/014c0064.out");
    // A missing or short packet gives a shorter string here; the caller checks the size before it
    // reads at fixed offsets.
    return packet.substr(0, exchange::kPacketHeaderSize);
  }
};

// The rows run on one point and build on each other: the row without a style must stay first,
// since a style once set remains. The two styles alternate, so each later row has to change the
// header, and they are spelled with and without prefix, zeros and capitals.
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
    // Between the styles the net moves from one field to the other: 332 and 0 become -1 and 332.
    // The values at 50 and 44 stay the same in both.
    EXPECT_EQ(platform::loadI16(p + 20), c.origNet) << (c.style.empty() ? "default" : c.style[0]);
    EXPECT_EQ(platform::loadI16(p + 38), c.auxNet);
    EXPECT_EQ(platform::loadI16(p + 50), 7);
    EXPECT_EQ(platform::loadU16(p + 44), 1);
  }
  // The last style set was 0039, yet this line is found, because out gathers the text of all the
  // runs so far.
  EXPECT_NE(out.text().find("Friend#0 (2:332/100.0) gets packet headers with origNet -1 and auxNet (FSC-0048)\n"),
            std::string::npos)
      << out.text();
  struct stat info {};
  ASSERT_EQ(::stat("msg/LinkSet.Vyn", &info), 0);
  // The mask drops the file type bits. The link settings hold passwords, so they are for the owner
  // alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  EXPECT_EQ(msgbase::testing::programExitOf([&] { run({"setpktheader", "0", "47"}); }).first, 1);
  // The style is a valid one here, so the refusal is about the friend: number 5 has no entry,
  // which gives 2 where an unknown style gives 1.
  EXPECT_EQ(msgbase::testing::programExitOf([&] { run({"setpktheader", "5", "39"}); }),
            std::pair(2, std::string("Friend#5 is not defined; please run QUORVEX SETFRIEND\a\n")));
}

TEST_F(LinkSettingsTest, EachPasswordHasItsCommandAndFallsBackToTheSessionPassword) {
  const std::string friends = readHostFile("msg/FriendNd.Vyn");
  // Opens the base anew at each call, so it sees what the commands wrote to the files. The
  // fallback to the session password is made by the two ...PasswordOf functions from the friend's
  // record and the link's record together.
  auto link = [&] {
    msgbase::Base base;
    msgbase::openBase(base, msgbase::kWholeBase);
    platform::File file = platform::File::open(msgbase::friendFileName(base), platform::FileMode::read);
    const msgbase::FriendRecord boss = *msgbase::readFriend(file, 0);
    const msgbase::LinkRecord settings = msgbase::readLink(base, 0);
    msgbase::closeAreaTable(base);
    return std::pair(msgbase::packetPasswordOf(boss, settings), msgbase::areafixPasswordOf(boss, settings));
  };
  // A base without the file: the session password, the packet's cut to 8.
  EXPECT_EQ(link(), std::pair(std::string("SeCrEt99"), std::string(exchange::testing::kSessionPassword)));

  EXPECT_EQ(run({"setpktpass", "0", "Pk7pass"}), 0);
  EXPECT_EQ(run({"setareafixpass", "0", "Fix-it-please"}), 0);
  EXPECT_EQ(link(), std::pair(std::string("Pk7pass"), std::string("Fix-it-please")));
  // Passwords of 7 and 13 characters both show as eight asterisks, so not even the length can be
  // read from the output.
  EXPECT_EQ(out.text(),
            "Friend#0 (2:332/100.0) has packet password ********\n"
            "Friend#0 (2:332/100.0) has Areafix password ********\n");
  EXPECT_EQ(run({"setpktpass", "0", ""}), 0);
  // The two passwords are independent: the packet password is the session one again, while the
  // Areafix password set before remains.
  EXPECT_EQ(link(), std::pair(std::string("SeCrEt99"), std::string("Fix-it-please")));
  EXPECT_NE(out.text().find("Friend#0 (2:332/100.0) takes the session password as packet password\n"),
            std::string::npos);

  // Taken before the refused commands below, to show that they leave the file as it was. Its size
  // is one record, as settings were made for friend 0 alone.
  const std::string settings = readHostFile("msg/LinkSet.Vyn");
  EXPECT_EQ(settings.size(), msgbase::kLinkRecordSize);
  // Nine characters, one more than a packet password may have; it is refused and not cut, unlike
  // the session password when it stands in.
  EXPECT_EQ(msgbase::testing::programExitOf([&] { run({"setpktpass", "0", "NINECHARS"}); }),
            std::pair(2, std::string("Packet password too long (at most 8 characters)\a\n")));
  EXPECT_EQ(msgbase::testing::programExitOf([&] { run({"setareafixpass", "1", "pw"}); }).first, 2);
  EXPECT_EQ(readHostFile("msg/LinkSet.Vyn"), settings);
  // The friend table the other programs read keeps its bytes.
  EXPECT_EQ(readHostFile("msg/FriendNd.Vyn"), friends);
  EXPECT_EQ(readHostFile("point.log").find("Pk7pass"), std::string::npos);
}

TEST_F(LinkSettingsTest, AnAreafixRequestCarriesTheAreafixPasswordAndNeverShowsIt) {
  platform::testing::writeHostFile("request.txt", "+LINUX.ITA\n%LIST\n");
  struct Case {
    const char* password;  // nullptr: none set
    const char* subject;
  } cases[] = {{nullptr, "SeCrEt99x -l"}, {"Fix-it", "Fix-it -l"}};
  // The number of the next message in area 0. Each pass adds one request, so the first pass reads
  // message 0 and the second message 1.
  int message = 0;
  for (const Case& c : cases) {
    if (c.password) {
      ASSERT_EQ(run({"setareafixpass", "0", c.password}), 0);
    }
    ASSERT_EQ(run({"areafix", "0", "0", "request.txt", "-l"}), 0) << err.text();
    msgbase::Base base;
    msgbase::openBase(base, msgbase::kWholeBase);
    const msgbase::FetchedMessage m = msgbase::fetchMessage(base, 0, message++);
    msgbase::closeAreaTable(base);
    EXPECT_EQ(m.toName, "Areafix");
    // The subject is the password, a blank and the option. The session password appears with all
    // nine characters, not cut to eight as for packets.
    EXPECT_EQ(m.subject, c.subject);
    EXPECT_EQ(m.toAddress.address, (msgbase::NetAddress{2, 332, 100, 0}));
    // The line ends of the request file are stored as carriage returns.
    EXPECT_NE(m.text.find("+LINUX.ITA\r%LIST\r"), std::string::npos) << m.text;
  }
  EXPECT_EQ(msgbase::testing::programExitOf([&] { run({"areafix", "0", "4", "request.txt"}); }).first, 2);
  const auto tooLong = msgbase::testing::programExitOf(
      [&] { run({"areafix", "0", "0", "request.txt", std::string(70, 'x')}); });
  EXPECT_EQ(tooLong.first, 1);
  // Looks at all that was said, the text of the refused command included. SeCrEt99 is the
  // beginning of the session password, so the search finds both the whole and the cut form.
  for (const std::string& said : {out.text(), err.text(), tooLong.second, readHostFile("point.log")}) {
    EXPECT_EQ(said.find("Fix-it"), std::string::npos) << said;
    EXPECT_EQ(said.find("SeCrEt99"), std::string::npos) << said;
  }
}

}  // namespace
}  // namespace quorvex
