/*
 * Runs the purge command through runCommandLine on a base in a scratch directory and compares
 * printed lines, exit codes and the bytes of a message file. One test does a dry run and then the
 * real purge on the same base; the other holds the import lock, or leaves a packet in the toss
 * directory, and expects a refusal. The captured streams belong to the fixture and keep growing
 * over the runs of a test.
 */
#include <gtest/gtest.h>

#include "exchange/testing/exchange_point.h"
#include "exchange/import.h"
#include "msgbase/testing/program_exit_of.h"
#include "msgbase/testing/purge_base.h"
#include "platform/dos_path.h"
#include "quorvex/command.h"

namespace quorvex {
namespace {

using platform::testing::readHostFile;

class PurgeCommandTest : public ::testing::Test {
 protected:
  // Each run gets a new Base, as a new start of the program would, with a fixed time so that age
  // limits do not depend on the day.
  int run(const Arguments& words) {
    msgbase::Base base;
    base.out = out.stream();
    base.err = err.stream();
    base.now = msgbase::testing::sampleTime;
    return runCommandLine(base, words);
  }
  platform::testing::ScratchDir scratch;
  msgbase::testing::CapturedStream out, err;
};

TEST_F(PurgeCommandTest, SaysWhatItWouldDoThenDoesIt) {
  msgbase::testing::writePurgeBase();
  const std::string areaOne = readHostFile("msg/MPKT0001.VYN");
  EXPECT_EQ(run({"purge", "--dry-run"}), 0);
  EXPECT_EQ(readHostFile("msg/MPKT0001.VYN"), areaOne);
  const std::string dry = out.text();
  // The two areas listed hold 8 + 1 = 9 of the 11 messages; the other 2 lie where nothing changes
  // and get no line. The bytes freed add up: 234 + 74 = 308.
  EXPECT_EQ(dry,
            "area 1 IT.CHAT: messages 8, removed 3 (deleted 1, received 0, old 1, over the limit 1), bytes freed 234\n"
            "area 3 #NOTES: messages 1, removed 0 (deleted 0, received 0, old 0, over the limit 0), bytes freed 74\n"
            "quorvex purge --dry-run: areas 2, messages 11, removed 3, kept 8, bytes freed 308, left as they are 0\n");

  EXPECT_EQ(run({"PURGE"}), 0);
  const std::string real = out.text().substr(dry.size());
  EXPECT_EQ(real.substr(real.find("quorvex purge:")),
            "quorvex purge: areas 2, messages 11, removed 3, kept 8, bytes freed 308, left as they are 0\n");
  EXPECT_LT(readHostFile("msg/MPKT0001.VYN").size(), areaOne.size());

  EXPECT_EQ(msgbase::testing::programExitOf([&] { run({"purge", "--force"}); }),
            std::pair(1, std::string("usage: quorvex purge [--dry-run]\n")));
}

TEST_F(PurgeCommandTest, WaitsForAnImportThatRunsOrWasStopped) {
  {
    msgbase::Base base;
    exchange::testing::makePoint(base);
    std::optional<platform::File> running = exchange::holdImportLock(base);
    ASSERT_TRUE(running);
    EXPECT_EQ(run({"purge"}), 1);
    EXPECT_EQ(err.text(), "quorvex purge: an import is running; try again when it has ended\n");
  }
  // The block above has ended and released the lock, so the same command now goes through.
  EXPECT_EQ(run({"purge"}), 0);
  platform::testing::makeHostDir("in/.toss");
  platform::testing::writeHostFile("in/.toss/0001-00000001.pkt", "half");
  EXPECT_EQ(run({"purge"}), 1);
  EXPECT_NE(err.text().find("quorvex purge: an import was stopped half-way; run quorvex import first\n"),
            std::string::npos);
}

}  // namespace
}  // namespace quorvex
