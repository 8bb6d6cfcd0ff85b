// End to end over a real binkp session: the point's outbound, as our export
// writes it, goes to a boss through binkd, which also brings back what
// crashmail at the boss wrote for the point; both sides then toss. binkd runs
// on 127.0.0.1 and a free port, and the boss's binkd is ended by its PID.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "exchange/export.h"
#include "exchange/testing/child_run.h"
#include "exchange/testing/exchange_point.h"
#include "exchange/testing/loopback_server.h"
#include "exchange/import.h"
#include "msgbase/message_fetch.h"

namespace exchange {
namespace {

using namespace exchange::testing;
using platform::testing::readHostFile;
using platform::testing::writeHostFile;
namespace fs = std::filesystem;

TEST(BinkdSession, OurOutboundReachesTheBossAndItsMailReachesUs) {
  if (!fs::exists("/usr/sbin/binkd") || !fs::exists("/usr/bin/crashmail"))
    GTEST_SKIP() << "binkd and crashmail are not installed (scripts/deps.sh installs them)";
  platform::testing::ScratchDir scratch;
  msgbase::Base base;
  makePoint(base, {.packer = "ZIP"});
  base.out = base.err = stderr;
  const std::string home = fs::current_path().string();
  const std::string boss = home + "/boss";
  const int port = freeLoopbackPort();

  // Our side: one echomail message, exported.
  postAtPoint(base, 1, "Andata via binkp\n", "Via binkd");
  ASSERT_EQ(exportMail(base, {}).packets, 1);

  // The boss's side: crashmail with a message for the point waiting in the outbound.
  makeCrashmailSystem(boss, "2:332/100.0", "2:332/100.7", "ZIP", kSessionPassword);
  writeHostFile(boss + "/text.txt", "Ritorno via binkp\r");
  ASSERT_EQ(runIn(boss, {"/usr/bin/crashwrite", "DIR", boss + "/w", "FROMNAME", "Boss Sysop", "FROMADDR", "2:332/100",
                         "AREA", "IT.CHAT", "ORIGIN", "Boss BBS", "SUBJECT", "Ritorno", "TEXT", boss + "/text.txt"})
                .exitCode,
            0);
  ASSERT_EQ(runIn(boss, {"/usr/bin/crashmail", "SETTINGS", boss + "/prefs", "TOSSDIR", boss + "/w", "NOSECURITY"})
                .exitCode,
            0);
  ASSERT_TRUE(fs::exists(boss + "/out/014c0064.pnt/00000007.flo"));

  writeBossBinkdConfig(boss, port, kSessionPassword);
  writePointBinkdConfig(home, port, kSessionPassword);
  fs::create_directories(home + "/tmp");
  {
    Server server(boss, {"/usr/sbin/binkd", "-s", boss + "/binkd.cfg"});
    ASSERT_TRUE(listening(port)) << "the boss's binkd does not listen";
    ASSERT_EQ(runIn(home, {"/usr/sbin/binkd", "-p", "-P", "2:332/100", home + "/point-binkd.cfg"}).exitCode, 0);
  }
  std::string log = readHostFile(home + "/point-binkd.log");
  ASSERT_NE(log.find("done (to 2:332/100@fidonet, OK"), std::string::npos) << log;
  // Sent and deleted, as the flow file asked; nothing in the insecure inbound.
  EXPECT_FALSE(fs::exists("out/014c0064.flo"));
  EXPECT_TRUE(fs::is_empty(boss + "/insecure"));

  ASSERT_EQ(runIn(boss, {"/usr/bin/crashmail", "SETTINGS", boss + "/prefs", "TOSS"}).exitCode, 0);
  int atBoss = 0;
  for (const auto& e : fs::directory_iterator(boss + "/msg/itchat"))
    if (e.path().filename() != "1.msg" && readHostFile(e.path().string()).find("Andata via binkp") != std::string::npos)
      ++atBoss;
  EXPECT_EQ(atBoss, 1) << readHostFile(boss + "/crashmail.log");

  ImportSummary s = importMail(base, {});
  EXPECT_EQ(s.aside, 0);
  ASSERT_EQ(msgbase::messageCountOf(base, 1), 2);  // ours, and the boss's
  msgbase::FetchedMessage back = msgbase::fetchMessage(base, 1, 1);
  EXPECT_EQ(back.subject, "Ritorno");
  EXPECT_NE(back.text.find("Ritorno via binkp\r"), std::string::npos);
}

}  // namespace
}  // namespace exchange
