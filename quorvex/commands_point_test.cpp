/*
 * Runs binkdconfig and poll as typed command lines in a directory that the exchange tests' helper
 * has set up as a point. The first test is one chain: it writes binkd.cfg with a host, changes the
 * session password, then rewrites the file without naming a host, so each step needs what the step
 * before left on disk. Refused commands come back from programExitOf as a pair of exit code and
 * message.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "exchange/testing/exchange_point.h"
#include "msgbase/testing/program_exit_of.h"
#include "quorvex/command.h"
#include "quorvex/command_line_fixture.h"

namespace quorvex {
namespace {

using platform::testing::readHostFile;

// The exchange tests' point in place of the sample base.
class BinkdConfigCommandTest : public testing::CommandLineTest {
 protected:
  void SetUp() override {
    msgbase::Base base;
    exchange::testing::makePoint(base);
  }
};

TEST_F(BinkdConfigCommandTest, WritesTheFileWithoutShowingThePasswordAndRewritesItWithItsHost) {
  EXPECT_EQ(msgbase::testing::programExitOf([&] { run({"binkdconfig"}); }),
            std::pair(1, std::string("quorvex binkdconfig: name the boss's binkp host: quorvex binkdconfig "
                                     "HOST[:PORT]\n")));
  EXPECT_EQ(run({"binkdconfig", "bbs.example.org:24555"}), 0);
  EXPECT_EQ(out.text(),
            "Writing binkd.cfg...\n"
            "quorvex binkdconfig: 2:332/100.7@fidonet calls its boss 2:332/100@fidonet at bbs.example.org:24555, "
            "with the session password\n");
  EXPECT_EQ(readHostFile("point.log").find(exchange::testing::kSessionPassword), std::string::npos);
  struct stat info {};
  ASSERT_EQ(::stat("binkd.cfg", &info), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for others, because the file holds the password in clear.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_TRUE(std::filesystem::is_directory("in/.binkd"));

  // A new password, and the file written again with the host it names.
  ASSERT_EQ(run({"setsession", "0", "N3wpass"}), 0);
  EXPECT_EQ(run({"binkdconfig"}), 0);
  // The line ends on both sides pin the whole node line, so a host or password with anything added
  // would not match.
  EXPECT_NE(readHostFile("binkd.cfg").find("\nnode 2:332/100@fidonet bbs.example.org:24555 N3wpass\n"),
            std::string::npos);
  EXPECT_EQ(out.text().find("N3wpass"), std::string::npos);

  // A malformed host ends with code 2, where a missing one gave 1, and the earlier host must still
  // be in the file afterwards.
  EXPECT_EQ(msgbase::testing::programExitOf([&] { run({"binkdconfig", "bbs;reboot"}); }).first, 2);
  EXPECT_NE(readHostFile("binkd.cfg").find("bbs.example.org:24555"), std::string::npos);
}

TEST_F(BinkdConfigCommandTest, PollNeedsTheFile) {
  EXPECT_EQ(msgbase::testing::programExitOf([&] { run({"poll"}); }),
            std::pair(1, std::string("quorvex poll: there is no binkd.cfg here: write it with quorvex binkdconfig "
                                     "HOST[:PORT]\n")));
}

}  // namespace
}  // namespace quorvex
