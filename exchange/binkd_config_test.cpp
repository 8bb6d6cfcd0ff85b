/*
 * Checks the host parser, the configuration built from a base and the reading of binkd's log,
 * without running binkd. The fixture makes a point anew for each of its tests and works on real
 * files, while the log tests need only text. Expected paths are put together from the current
 * directory, so they hold wherever the tests run.
 */
#include "exchange/binkd_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "exchange/binkd_call.h"
#include "exchange/testing/exchange_point.h"
#include "msgbase/friends.h"

namespace exchange {
namespace {

using platform::testing::readHostFile;
using platform::testing::writeHostFile;

// Each text is paired with the host it should give; nullopt means a refusal. The port limits are
// tried on both sides, 1 and 65535 against 0 and 65536.
TEST(BinkpHost, TakesNamesAddressesAndPortsAndNothingElse) {
  struct Case {
    const char* text;
    std::optional<BinkpHost> host;
  } cases[] = {
      {"bbs.example.org", BinkpHost{"bbs.example.org", 24554}},
      {"f100.n332.z2.binkp.net:24555", BinkpHost{"f100.n332.z2.binkp.net", 24555}},
      {"127.0.0.1:1", BinkpHost{"127.0.0.1", 1}},
      {"[::1]:65535", BinkpHost{"[::1]", 65535}},
      {"[2001:db8::7]", BinkpHost{"[2001:db8::7]", 24554}},
      {"", std::nullopt},
      {"bbs example", std::nullopt},
      {"bbs;touch x", std::nullopt},
      {"bbs#x", std::nullopt},
      {"-P", std::nullopt},
      {"bbs:0", std::nullopt},
      {"bbs:65536", std::nullopt},
      {"bbs:24a", std::nullopt},
      {"bbs:", std::nullopt},
      {"[::1", std::nullopt},
      {"[::1]x", std::nullopt},
      {"[::g]", std::nullopt},
  };
  for (const Case& c : cases) {
    auto parsed = parseBinkpHost(c.text);
    EXPECT_EQ(parsed.ok(), c.host.has_value()) << c.text;
    // Both sides are tested before being dereferenced, so a wrong outcome is reported above and
    // the loop goes on with the next case.
    if (parsed && c.host) {
      EXPECT_EQ(*parsed, *c.host) << c.text;
    }
  }
}

class BinkdConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::makePoint(base);
    base.out = out.stream();
    home = std::filesystem::current_path().string();
  }
  // Declared first, so it is destroyed last, after the base and the stream.
  platform::testing::ScratchDir scratch;
  msgbase::testing::CapturedStream out;
  msgbase::Base base;
  std::string home;
};

TEST_F(BinkdConfigTest, IsWrittenFromTheBaseForTheOwnerOnly) {
  // The quotes around "best" each become a blank next to the one already there, hence the double
  // blanks in the expected sysname; the "\r" must not reach it.
  writeHostFile("Binkley.Cfg", "Port 1\r\nSystem Mario's \"best\" point\r\nSysop Mario Rossi\r\n");
  auto setup = binkdSetupOf(base, {"bbs.example.org", 24555});
  ASSERT_TRUE(setup) << setup.refusal().text;
  EXPECT_EQ(binkdConfigText(*setup),
            "# binkd configuration of the point 2:332/100.7@fidonet, written by quorvex binkdconfig\n"
            "# from its base; run quorvex binkdconfig again after changing the base.\n"
            "domain fidonet " + home + "/out 2\n"
            "address 2:332/100.7@fidonet\n"
            "sysname \"Mario's  best  point\"\n"
            "sysop \"Mario Rossi\"\n"
            "location \"Somewhere\"\n"
            "nodeinfo 115200,TCP,BINKP\n"
            "inbound " + home + "/in\n"
            "temp-inbound " + home + "/in/.binkd\n"
            "log " + home + "/binkd.log\n"
            "loglevel 4\n"
            "pid-file " + home + "/binkd.pid\n"
            "try 0\n"
            "node 2:332/100@fidonet bbs.example.org:24555 SeCrEt99x\n");

  const std::string path = home + "/binkd.cfg";
  writeHostFile(path, "old");
  ::chmod(path.c_str(), 0644);
  ASSERT_TRUE(writeBinkdConfig(path, binkdConfigText(*setup)));
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(bossHostIn(readHostFile(path), testing::kBoss), (BinkpHost{"bbs.example.org", 24555}));
  // Another node of the same net must not be taken for the boss.
  EXPECT_EQ(bossHostIn(readHostFile(path), {2, 332, 101, 0}), std::nullopt);
  EXPECT_EQ(binkdLogOf(readHostFile(path)), home + "/binkd.log");
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}

TEST_F(BinkdConfigTest, AVeryLongSystemNameIsCutToWhatBinkdTakes) {
  writeHostFile("Binkley.Cfg", "System " + std::string(5000, 'x') + "\r\n");
  auto setup = binkdSetupOf(base, {"bbs", 24554});
  ASSERT_TRUE(setup);
  // The closing quote directly after the 60 characters proves the cut; without it a longer name
  // would match as well.
  EXPECT_NE(binkdConfigText(*setup).find("sysname \"" + std::string(kSystemNameMax, 'x') + "\"\n"), std::string::npos);
}

TEST_F(BinkdConfigTest, RefusesWhatTheFileCannotCarry) {
  // Replaces the friend table with a boss holding this password and builds the setup anew, so the
  // cases differ in the password alone.
  auto withPassword = [&](const std::string& password) {
    msgbase::FriendRecord boss = msgbase::testing::definedFriend(testing::kBoss);
    boss.sessionPassword.assign(password);
    msgbase::testing::writeFriendTable({boss});
    return binkdSetupOf(base, {"bbs", 24554});
  };
  EXPECT_TRUE(withPassword("abc"));
  auto none = withPassword("");
  ASSERT_TRUE(none);
  EXPECT_NE(binkdConfigText(*none).find("node 2:332/100@fidonet bbs:24554 -\n"), std::string::npos);
  // The first four would break the word in the node line; "-" is refused because it already stands
  // for no password, as the case above shows.
  for (const char* bad : {"a b", "a#b", "a,b", "a\"b", "-"})
    EXPECT_EQ(withPassword(bad).status(), msgbase::Status::unusableSetting) << bad;
  msgbase::testing::writeFriendTable({});
  EXPECT_EQ(binkdSetupOf(base, {"bbs", 24554}).refusal().text,
            "the boss is not defined: set it as friend 0 with quorvex setfriend 0");
}

// The reason comes from the last problem line, or from a stock text when there is none. One case
// has a good session with node 101, which must not count for node 100; another quotes the secret
// in different letter case and must still be masked.
TEST(BinkdLog, TellsAGoodSessionFromAFailedOne) {
  const std::string boss = "2:332/100@fidonet";
  struct Case {
    const char* lines;
    bool ok;
    const char* reason;
    int sent, received;
  } cases[] = {
      {"+ 20 Dec 07:34:38 [432] call to 2:332/100@fidonet\n"
       "+ 20 Dec 07:34:38 [432] done (to 2:332/100@fidonet, OK, S/R: 1/2 (6/90 bytes))\n",
       true, "", 1, 2},
      {"? 20 Dec 07:34:42 [593] rerror: Bad password\n"
       "+ 20 Dec 07:34:42 [593] done (to 2:332/100@fidonet, failed, S/R: 0/0 (0/0 bytes))\n",
       false, "rerror: Bad password", 0, 0},
      {"? 20 Dec 07:34:56 [1104] connection to 2:332/100@fidonet failed: Connection refused\n", false,
       "connection to 2:332/100@fidonet failed: Connection refused", 0, 0},
      {"? 20 Dec 07:34:56 [1104] unexpected password from the remote: `sEcReT99x'\n", false,
       "unexpected password from the remote: `********'", 0, 0},
      {"+ 20 Dec 07:34:38 [432] done (to 2:332/101@fidonet, OK, S/R: 1/2 (6/90 bytes))\n", false,
       "binkd made no session with 2:332/100@fidonet", 0, 0},
      {"", false, "binkd made no session with 2:332/100@fidonet", 0, 0},
      // The remote's own words, with controls and a DOS line end: one plain line.
      {"? 20 Dec 07:34:42 [593] rerror: \x1B]0;owned\x07 Bad\r\n", false, "rerror:  ]0;owned  Bad", 0, 0},
  };
  for (const Case& c : cases) {
    CallResult r = readSessionLog(c.lines, boss, "SeCrEt99x");
    EXPECT_EQ(r.ok, c.ok) << c.lines;
    EXPECT_EQ(r.reason, c.reason) << c.lines;
    EXPECT_EQ(r.filesSent, c.sent) << c.lines;
    EXPECT_EQ(r.filesReceived, c.received) << c.lines;
  }
}

// A secret that its own mask holds is masked once, not for ever.
TEST(BinkdLog, MasksASecretOfAsterisks) {
  // The text has no "done" line, so the call counts as failed and its reason goes through the
  // masking.
  EXPECT_EQ(readSessionLog("? 20 Dec 07:34:42 [593] wrong ** given\n", "2:332/100", "**").reason,
            "wrong ******** given");
}

}  // namespace
}  // namespace exchange
