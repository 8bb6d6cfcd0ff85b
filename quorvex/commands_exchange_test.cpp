/*
 * Runs the program through the shell on a small exchange point in a scratch directory and checks
 * exit codes, summary lines and the log. The steps share that directory, so each one starts from
 * the mail and files the last one left.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "exchange/testing/exchange_point.h"
#include "msgbase/testing/friend_table.h"

namespace quorvex {
namespace {

using platform::testing::readHostFile;
using platform::testing::writeHostFile;

// The arguments go to the shell unquoted and are split at spaces. Both files are overwritten, so
// they hold the last run alone.
int quorvex(const std::string& arguments) {
  int status = std::system((QUORVEX_PROGRAM " " + arguments + " >out.txt 2>err.txt").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The exit codes and the one-line summaries a script sees.
TEST(ExchangeCommandsProgram, ImportAndExportSayWhatTheyDidAndFailWhenSomethingWasLeft) {
  platform::testing::ScratchDir scratch;
  {
    // The block ends this Base before the program opens the same files.
    msgbase::Base base;
    exchange::testing::makePoint(base);
  }
  writeHostFile("in/00000001.pkt", exchange::testing::packetBytes({exchange::testing::echomailFrom("IT.CHAT", "a\r")}));
  writeHostFile("in/00000002.pkt", exchange::testing::packetBytes({exchange::testing::echomailFrom("IT.CHAT", "b\r")},
                                                                  "wrong"));
  EXPECT_EQ(quorvex("import"), 3);
  EXPECT_EQ(readHostFile("out.txt"), "quorvex import: areas 1, messages in 1, dupes 0, bad 0, packets 1, aside 1\n");
  EXPECT_EQ(readHostFile("err.txt"),
            "quorvex import: 00000002.pkt set aside as 00000002.pkt.bad: wrong packet password\n");
  EXPECT_NE(readHostFile("point.log").find("import: areas 1, messages in 1"), std::string::npos);
  // The first packet was removed and the second renamed, so nothing is left to toss and the code
  // is 0.
  EXPECT_EQ(quorvex("TOSS"), 0);
  EXPECT_EQ(readHostFile("out.txt"), "quorvex import: areas 0, messages in 0, dupes 0, bad 0, packets 0, aside 0\n");

  writeHostFile("body.txt", "hello\n");
  EXPECT_EQ(quorvex("post 2 body.txt 0 All Hi 0 0 0 0"), 0);
  EXPECT_EQ(quorvex("export"), 0);
  EXPECT_EQ(readHostFile("out.txt"), "quorvex export: areas 1, messages out 1, packets 1, unrouted 0, failed 0\n");
  // With no friends left, not even a boss can take the netmail to 1:1/1, so it counts as unrouted.
  msgbase::testing::writeFriendTable({});
  EXPECT_EQ(quorvex("post 0 body.txt 0 Someone Hi 1 1 1 0"), 0);
  EXPECT_EQ(quorvex("export"), 3);
  EXPECT_EQ(readHostFile("out.txt"), "quorvex export: areas 0, messages out 0, packets 0, unrouted 1, failed 0\n");
}

}  // namespace
}  // namespace quorvex
