/*
 * Tests the binkd configuration and the poll, the latter against a real binkd that plays the boss
 * on the loopback interface. The first fixture gives each test a fresh point and looks at the file
 * written, at its permissions and at where the password may appear. The second makes a point,
 * exports its mail and copies the whole directory, so that the copy still names the original's
 * paths until it polls. The commands work in the current directory, so these tests depend on the
 * chdir calls made before each run.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "exchange/testing/child_run.h"
#include "exchange/testing/exchange_point.h"
#include "exchange/testing/loopback_server.h"
#include "msgbase/testing/program_exit_of.h"
#include "quorvex/command.h"
#include "quorvex/command_line_fixture.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;
using platform::testing::readHostFile;

// The exchange tests' point in place of the sample base.
class BinkdConfigCommandTest : public testing::CommandLineTest {
 protected:
  void SetUp() override {
    // The base is local to SetUp and gone when it returns, so the commands under test open the
    // point from disk themselves.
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
  // The log gets the same line as the output, so it is searched for the password as well.
  EXPECT_EQ(readHostFile("point.log").find(exchange::testing::kSessionPassword), std::string::npos);
  struct stat info {};
  ASSERT_EQ(::stat("binkd.cfg", &info), 0);
  // The mask keeps the permission bits alone; 0600 lets the owner read and write and gives the
  // others nothing.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_TRUE(std::filesystem::is_directory("in/.binkd"));

  // A new password, and the file written again with the host it names.
  ASSERT_EQ(run({"setsession", "0", "N3wpass"}), 0);
  EXPECT_EQ(run({"binkdconfig"}), 0);
  // The newlines at both ends make this match a whole line: the host and port come from the old
  // file, the password from the base.
  EXPECT_NE(readHostFile("binkd.cfg").find("\nnode 2:332/100@fidonet bbs.example.org:24555 N3wpass\n"),
            std::string::npos);
  // The output holds the lines of all the runs so far, so this covers the confirmation of
  // setsession too.
  EXPECT_EQ(out.text().find("N3wpass"), std::string::npos);

  // A host with a semicolon is refused while it is parsed, before anything is written, so the file
  // keeps the host it had.
  EXPECT_EQ(msgbase::testing::programExitOf([&] { run({"binkdconfig", "bbs;reboot"}); }).first, 2);
  EXPECT_NE(readHostFile("binkd.cfg").find("bbs.example.org:24555"), std::string::npos);
}

TEST_F(BinkdConfigCommandTest, PollNeedsTheFile) {
  EXPECT_EQ(msgbase::testing::programExitOf([&] { run({"poll"}); }),
            std::pair(1, std::string("quorvex poll: there is no binkd.cfg here: write it with quorvex binkdconfig "
                                     "HOST[:PORT]\n")));
}

// A point made in "original", its mail exported, then copied with cp -a.
class CopiedPointTest : public testing::CommandLineTest {
 protected:
  // The order is fixed: binkdconfig and export run inside "original", so that binkd.cfg and the
  // flow file carry that directory's absolute path, and only then is it copied. Making the copy
  // first would leave nothing for the poll to rewrite.
  void SetUp() override {
    if (!fs::exists("/usr/sbin/binkd")) GTEST_SKIP() << "binkd is not installed (scripts/deps.sh installs it)";
    home = fs::current_path().string();
    fs::create_directories("original");
    ASSERT_EQ(::chdir("original"), 0);
    {
      // The inner block closes this base before the commands below open the same point.
      msgbase::Base base;
      exchange::testing::makePoint(base, {.packer = "ZIP"});
      exchange::testing::postAtPoint(base, 1, "Dalla copia\n", "Copia");
    }
    ASSERT_EQ(run({"binkdconfig", "127.0.0.1:" + std::to_string(port)}), 0);
    ASSERT_EQ(run({"export"}), 0);
    // Back to the common parent, so that each test can enter the copy by its relative name.
    ASSERT_EQ(::chdir(home.c_str()), 0);
    ASSERT_EQ(exchange::testing::runIn(home, {"/bin/cp", "-a", "original", "copy"}).exitCode, 0);
    for (const char* d : {"in", "insecure", "out", "tmp"}) fs::create_directories(home + "/boss/" + d);
    exchange::testing::writeBossBinkdConfig(home + "/boss", port, exchange::testing::kSessionPassword);
  }

  std::string home;
  // Chosen when the fixture is constructed, before SetUp runs, because the point's configuration
  // and the boss's must name the same port.
  int port = exchange::testing::freeLoopbackPort();
};

TEST_F(CopiedPointTest, ACopyPollsFromItsOwnDirectoryAndSaysWhatItRewrote) {
  // The name is the boss's net and node as four hexadecimal digits each: for 2:332/100, net 332 is
  // 014c and node 100 is 0064.
  const std::string flow = "/out/014c0064.flo";
  // Makes sure of the starting point: the copied flow file still names the original's outbound.
  // Otherwise the poll could succeed without having changed anything.
  ASSERT_NE(readHostFile(home + "/copy" + flow).find(home + "/original/out/"), std::string::npos);
  const std::string originalFlow = readHostFile(home + "/original" + flow);
  ASSERT_EQ(::chdir("copy"), 0);
  {
    exchange::testing::Server boss(home + "/boss", {"/usr/sbin/binkd", "-s", home + "/boss/binkd.cfg"});
    // The server needs a moment to open its port; a poll before that would fail for want of an
    // answer.
    ASSERT_TRUE(exchange::testing::listening(port));
    EXPECT_EQ(run({"poll"}), 0) << out.text();
  }
  EXPECT_NE(out.text().find("quorvex poll: binkd's paths now follow " + home + "/copy (they named " + home +
                            "/original): binkd.cfg and 1 flow file written anew\n"),
            std::string::npos)
      << out.text();
  EXPECT_NE(out.text().find("quorvex poll: call OK"), std::string::npos) << out.text();
  // The copy's bundle went and was deleted; the original's mail waits where it was.
  EXPECT_FALSE(fs::exists(home + "/copy" + flow));
  EXPECT_EQ(readHostFile(home + "/original" + flow), originalFlow);
  int received = 0;
  // Adds one for each regular file and nothing for directories, so the sum of 1 means that just
  // the one bundle arrived.
  for (const auto& e : fs::directory_iterator(home + "/boss/in")) received += e.is_regular_file();
  EXPECT_EQ(received, 1);
  EXPECT_TRUE(fs::exists(home + "/copy/binkd.log"));
  EXPECT_FALSE(fs::exists(home + "/original/binkd.log"));
  struct stat info {};
  // The working directory is still the copy, so this is the rewritten file, which must be as
  // closed to others as a newly written one.
  ASSERT_EQ(::stat("binkd.cfg", &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // Once they follow, a poll has nothing to say of them.
  const size_t said = out.text().size();
  // The boss ran only within the block above, so this call finds nobody and ends with 4. That
  // suits the test, which looks only for a message about paths in the text added since `said`.
  EXPECT_EQ(run({"poll"}), 4);
  EXPECT_EQ(out.text().substr(said).find("paths"), std::string::npos) << out.text();
}

}  // namespace
}  // namespace quorvex
