/*
 * Runs setlinks inside the test process on a sample base and checks its output, its refusals and
 * the index records it rewrites.
 */
#include <gtest/gtest.h>

#include "msgbase/message_index.h"
#include "msgbase/testing/test_base.h"
#include "platform/program_exit.h"
#include "quorvex/command.h"

namespace quorvex {
namespace {

class LinkCommandTest : public msgbase::testing::SampleBaseTest {
 protected:
  // The exit code of a command line; refusals give their code.
  int run(const Arguments& words) {
    // A refusal arrives as a ProgramExit exception; turning it into its code lets one comparison
    // serve both outcomes.
    try {
      return runCommandLine(base, words);
    } catch (const platform::ProgramExit& exit) {
      return exit.exitCode();
    }
  }
};

TEST_F(LinkCommandTest, SetsBothLinksOrRefusesWithoutChange) {
  // The three messages are numbers 0 to 2, so 3 is the first number that does not exist.
  for (int i = 0; i < 3; ++i) msgbase::testing::appendTestMessage(base, 1, {});
  EXPECT_EQ(run({"setlinks", "1", "2", "1", "0"}), 0);
  EXPECT_EQ(run({"setlinks", "1", "1", "0", "2"}), 0);
  EXPECT_EQ(out.text(), "message 2 in area 1: reply to 1, next reply 0\nmessage 1 in area 1: reply to 0, next reply 2\n");
  const msgbase::IndexRecord linked = msgbase::readIndexRecord(base, 1, 1);
  // In turn: a link equal to the message count, a negative link, a missing message and an
  // undefined area.
  for (const Arguments& refused : {Arguments{"setlinks", "1", "1", "3", "0"}, Arguments{"setlinks", "1", "1", "0", "-1"},
                                   Arguments{"setlinks", "1", "3", "0", "0"}, Arguments{"setlinks", "5", "0", "0", "0"}})
    EXPECT_EQ(run(refused), 1) << refused[2] << " " << refused[3] << " " << refused[4];
  EXPECT_EQ(msgbase::readIndexRecord(base, 1, 1), linked);
  EXPECT_EQ(linked.nextReply, 2);
  EXPECT_EQ(msgbase::readIndexRecord(base, 1, 2).replyTo, 1);
}

}  // namespace
}  // namespace quorvex
