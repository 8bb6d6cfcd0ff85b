/*
 * Checks what a move of the point's directory does to two texts: flow file lines and the binkd
 * configuration. Both tests work on strings in memory, so no file is read and no mailer runs. The
 * second makes its old configuration with binkdConfigText, then rewrites it and reads the
 * directory back.
 */
#include "exchange/binkd_paths.h"

#include <gtest/gtest.h>

namespace exchange {
namespace {

TEST(BinkdPaths, FlowLinesUnderTheOldDirectoryMoveWithTheirMarks) {
  struct Case {
    const char* flow;
    const char* moved;
  } cases[] = {
      {"^/old/p/out/0000abcd.su0\n", "^/new/p/out/0000abcd.su0\n"},
      {"#/old/p/out/a\r\n/old/p/files/b\n~/old/p/c", "#/new/p/out/a\r\n/new/p/files/b\n~/new/p/c"},
      // Files elsewhere stay, and so does a directory that only begins alike.
      {"^/srv/files/x\n^/old/pp/out/y\n^/old/p\n", "^/srv/files/x\n^/old/pp/out/y\n^/old/p\n"},
      {"", ""},
  };
  // The old directory counts only when a slash follows it, so "/old/pp/out/y" and a bare "/old/p"
  // stay. Line ends are kept as they were, as is a last line without one.
  for (const Case& c : cases) EXPECT_EQ(flowTextMoved(c.flow, "/old/p", "/new/p"), c.moved) << c.flow;
}

TEST(BinkdPaths, OnlyThePathLinesOfTheConfigurationAreWrittenAnew) {
  BinkdSetup setup;
  setup.point = {2, 332, 100, 7};
  setup.boss = {2, 332, 100, 0};
  setup.domain = "fidonet";
  setup.pointDirectory = "/new/p";
  setup.inbound = "/new/p/in";
  setup.outbound = "/new/p/out";
  setup.sessionPassword = "PW";
  BinkdSetup before = setup;
  before.sessionPassword = "PW";
  before.pointDirectory = "/old/p";
  before.inbound = "/old/p/in";
  before.outbound = "/old/p/out";
  // Only the old setup is given a host, so the node line expected below has to survive from the
  // old text.
  before.host = {"bbs.example.org", 24555};
  const std::string old = binkdConfigText(before) +
                          "# my own\nrescan-delay 60\n";
  EXPECT_EQ(pointDirectoryOf(old), "/old/p");
  const std::string now = withSetupPaths(old, setup);
  EXPECT_EQ(pointDirectoryOf(now), "/new/p");
  for (const char* line : {"\ndomain fidonet /new/p/out 2\n", "\ninbound /new/p/in\n", "\ntemp-inbound /new/p/in/.binkd\n",
                           "\nlog /new/p/binkd.log\n", "\npid-file /new/p/binkd.pid\n",
                           "\nnode 2:332/100@fidonet bbs.example.org:24555 PW\n", "\n# my own\nrescan-delay 60\n"})
    EXPECT_NE(now.find(line), std::string::npos) << line << now;
  EXPECT_EQ(now.find("/old/"), std::string::npos) << now;
  // A second rewrite with the same setup changes nothing.
  EXPECT_EQ(withSetupPaths(now, setup), now);
}

}  // namespace
}  // namespace exchange
