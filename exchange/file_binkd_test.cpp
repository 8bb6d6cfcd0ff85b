// Files over a real binkp session: an attach exported here reaches a boss's
// binkd with its netmail, byte for byte, and a file request is answered in the
// same call by a request processor that the boss's binkd runs. binkd runs on
// 127.0.0.1 and a free port, and the boss's binkd is ended by its PID.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "exchange/export.h"
#include "exchange/testing/child_run.h"
#include "exchange/testing/exchange_point.h"
#include "exchange/testing/loopback_server.h"
#include "msgbase/message_index.h"

namespace exchange {
namespace {

using namespace exchange::testing;
using platform::testing::readHostFile;
using platform::testing::writeHostFile;
namespace fs = std::filesystem;

class FileSession : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists("/usr/sbin/binkd")) GTEST_SKIP() << "binkd is not installed (scripts/deps.sh installs it)";
    makePoint(base);
    base.out = base.err = stderr;
    home = fs::current_path().string();
    boss = home + "/boss";
    for (const char* d : {"boss/in", "boss/insecure", "boss/out", "boss/tmp", "tmp", "attach"})
      fs::create_directories(d);
    port = freeLoopbackPort();
    writeBossBinkdConfig(boss, port, kSessionPassword);
    writePointBinkdConfig(home, port, kSessionPassword);
  }
  // One call of the boss; the point's binkd log.
  std::string poll() {
    {
      Server server(boss, {"/usr/sbin/binkd", "-s", boss + "/binkd.cfg"});
      EXPECT_TRUE(listening(port)) << "the boss's binkd does not listen";
      EXPECT_EQ(runIn(home, {"/usr/sbin/binkd", "-p", "-P", "2:332/100", home + "/point-binkd.cfg"}).exitCode, 0);
    }
    return readHostFile(home + "/point-binkd.log");
  }

  platform::testing::ScratchDir scratch;
  msgbase::Base base;
  std::string home, boss;
  int port = 0;
};

std::string someBytes(size_t size) {
  std::string bytes(size, '\0');
  uint32_t x = 12345;
  for (char& c : bytes) c = char((x = x * 1103515245 + 12345) >> 23);
  return bytes + "\r\n\n\x1a";
}

TEST_F(FileSession, AnAttachReachesTheBossWithItsNetmailByteForByte) {
  const std::string kept = someBytes(200000), sentOnce = someBytes(777);
  writeHostFile("attach/Photo.bin", kept);
  writeHostFile("once.txt", sentOnce);
  postAtPoint(base, 0, "Ti mando la foto\n", "photo.bin ^./once.txt", "Boss Sysop", kBoss,
              msgbase::kAttrPrivate | msgbase::kAttrFileAttached);
  ASSERT_EQ(exportSummaryText(exportMail(base, {})), "areas 1, messages out 1, packets 1, unrouted 0, failed 0");

  const std::string log = poll();
  ASSERT_NE(log.find("done (to 2:332/100@fidonet, OK"), std::string::npos) << log;
  EXPECT_EQ(readHostFile(boss + "/in/Photo.bin"), kept);
  EXPECT_EQ(readHostFile(boss + "/in/once.txt"), sentOnce);
  std::vector<PackedMessage> mail;
  for (const auto& e : fs::directory_iterator(boss + "/in"))
    if (e.path().extension() == ".pkt") mail = readPacket(readHostFile(e.path().string()));
  ASSERT_EQ(mail.size(), 1u);
  EXPECT_EQ(mail[0].subject, "Photo.bin once.txt");
  EXPECT_TRUE(mail[0].attributes & msgbase::kAttrFileAttached);
  // Only the file the subject marked goes once sent; the flow file is done.
  EXPECT_EQ(readHostFile("attach/Photo.bin"), kept);
  EXPECT_FALSE(fs::exists("once.txt"));
  EXPECT_FALSE(fs::exists("out/014c0064.flo"));
  EXPECT_TRUE(fs::is_empty(boss + "/insecure"));
}

// The boss's request processor: each name of the request list (its first
// word, the password checked) that lies in boss/files goes back; binkd reads
// the response list while the session runs.
constexpr const char* kRequestProcessor = R"(#!/bin/sh
requests=$(sed -n 's/^RequestList //p' "$1" | tr -d '\r')
responses=$(sed -n 's/^ResponseList //p' "$1" | tr -d '\r')
files=$(dirname "$0")/files
cp "$requests" "$(dirname "$0")/request.copy"
tr -d '\r' < "$requests" | while read -r name password rest; do
  [ "$password" = "!Sesamo" ] && [ -f "$files/$name" ] && echo "+$files/$name" >> "$responses"
done
exit 0
)";

TEST_F(FileSession, ARequestIsAnsweredInTheSameCall) {
  fs::create_directories(boss + "/files");
  const std::string wanted = someBytes(50000);
  writeHostFile(boss + "/files/NODELIST.ZIP", wanted);
  writeHostFile(boss + "/files/OTHER.ZIP", "not asked for");
  writeHostFile(boss + "/freq.sh", kRequestProcessor);
  std::ofstream(boss + "/binkd.cfg", std::ios::app) << "exec \"!/bin/sh " << boss << "/freq.sh *S\" *.req\n";
  postAtPoint(base, 0, "", "NODELIST.ZIP !Sesamo MISSING.ZIP !Sesamo", "Boss Sysop", kBoss,
              msgbase::kAttrPrivate | msgbase::kAttrFileRequest);
  ASSERT_EQ(exportSummaryText(exportMail(base, {})), "areas 1, messages out 1, packets 0, unrouted 0, failed 0");
  EXPECT_TRUE(storedMessage(base, 0, 0).status & msgbase::kStatusSent);

  const std::string log = poll();
  ASSERT_NE(log.find("done (to 2:332/100@fidonet, OK"), std::string::npos) << log;
  EXPECT_EQ(readHostFile(boss + "/request.copy"), "NODELIST.ZIP !Sesamo\nMISSING.ZIP !Sesamo\n");
  EXPECT_EQ(readHostFile("in/NODELIST.ZIP"), wanted);
  EXPECT_FALSE(fs::exists("in/OTHER.ZIP"));
  EXPECT_FALSE(fs::exists("out/014c0064.req"));
}

}  // namespace
}  // namespace exchange
