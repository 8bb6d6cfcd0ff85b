/*
 * Runs the built program as a script would and checks its exit codes, its printed lines and the
 * files it leaves. Each test first makes a point in a scratch directory, in a block of its own so
 * that its Base is gone before the program starts. From then on state passes from one command to
 * the next through the files alone, so the order of the commands matters: later expectations build
 * on what earlier runs stored, set aside or sent.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "exchange/testing/exchange_point.h"
#include "msgbase/testing/friend_table.h"

namespace quorvex {
namespace {

using platform::testing::readHostFile;
using platform::testing::writeHostFile;

// Goes through the shell, so a quoted part such as "a -m" arrives as one argument. Both output
// files are written anew by each call and must be read before the next one. Returns the exit code,
// or -1 when the command did not end by itself, as after a signal.
int quorvex(const std::string& arguments) {
  int status = std::system((QUORVEX_PROGRAM " " + arguments + " >out.txt 2>err.txt").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The exit codes and the one-line summaries a script sees.
TEST(ExchangeCommandsProgram, ImportAndExportSayWhatTheyDidAndFailWhenSomethingWasLeft) {
  platform::testing::ScratchDir scratch;
  {
    msgbase::Base base;
    exchange::testing::makePoint(base);
  }
  writeHostFile("in/00000001.pkt", exchange::testing::packetBytes({exchange::testing::echomailFrom("IT.CHAT", "a\r")}));
  // Differs from the first packet in its text and its password, so one run shows a packet accepted
  // and one refused.
  writeHostFile("in/00000002.pkt", exchange::testing::packetBytes({exchange::testing::echomailFrom("IT.CHAT", "b\r")},
                                                                  "wrong"));
  EXPECT_EQ(quorvex("import"), 3);
  EXPECT_EQ(readHostFile("out.txt"), "quorvex import: areas 1, messages in 1, dupes 0, bad 0, packets 1, aside 1; "
                                     "1 packet set aside: wrong packet password (from 2:332/100)\n");
  // Compared whole, so this also shows that no progress is written when the error stream is a
  // file.
  EXPECT_EQ(readHostFile("err.txt"),
            "quorvex import: 00000002.pkt set aside as 00000002.pkt.bad: wrong packet password (from 2:332/100)\n");
  EXPECT_NE(readHostFile("point.log").find("import: areas 1, messages in 1"), std::string::npos);
  // The command name is found in any case. The first packet is gone from the inbound and the .bad
  // file is not taken up without --retry, so all counts are 0 and the earlier refusal does not
  // raise the exit code again.
  EXPECT_EQ(quorvex("TOSS"), 0);
  EXPECT_EQ(readHostFile("out.txt"), "quorvex import: areas 0, messages in 0, dupes 0, bad 0, packets 0, aside 0\n");
  // Once the boss's packet password is known, the packet set aside comes back in, once.
  EXPECT_EQ(quorvex("setpktpass 0 wrong"), 0) << readHostFile("err.txt");
  EXPECT_EQ(quorvex("import --retry"), 0) << readHostFile("err.txt");
  EXPECT_EQ(readHostFile("out.txt"), "quorvex import: areas 1, messages in 1, dupes 0, bad 0, packets 1, aside 0\n");
  EXPECT_FALSE(std::filesystem::exists("in/00000002.pkt.bad"));
  // The first retry stored the packet and removed the .bad file, so a second finds nothing.
  EXPECT_EQ(quorvex("import --retry"), 0);
  EXPECT_EQ(readHostFile("out.txt"), "quorvex import: areas 0, messages in 0, dupes 0, bad 0, packets 0, aside 0\n");
  EXPECT_EQ(quorvex("import --again"), 1);

  writeHostFile("body.txt", "hello\n");
  EXPECT_EQ(quorvex("post 2 body.txt 0 All Hi 0 0 0 0"), 0);
  EXPECT_EQ(quorvex("export"), 0);
  EXPECT_EQ(readHostFile("out.txt"), "quorvex export: areas 1, messages out 1, packets 1, unrouted 0, failed 0\n");
  // With an empty friend table there is not even a boss to fall back on, so the netmail posted
  // next counts as unrouted and the export ends with 3.
  msgbase::testing::writeFriendTable({});
  EXPECT_EQ(quorvex("post 0 body.txt 0 Someone Hi 1 1 1 0"), 0);
  EXPECT_EQ(quorvex("export"), 3);
  EXPECT_EQ(readHostFile("out.txt"), "quorvex export: areas 0, messages out 0, packets 0, unrouted 1, failed 0\n");
}

// Files that hold or carry a password are the user's alone: the friend table
// made by setfriend and what the export puts in the outbound; the check warns
// of one that others can read, and its exit code stays that of the base.
TEST(ExchangeCommandsProgram, SecretsAreMadeForTheUserAloneAndTheCheckWarnsOfOthers) {
  namespace fs = std::filesystem;
  platform::testing::ScratchDir scratch;
  {
    msgbase::Base base;
    exchange::testing::makePoint(base);
  }
  ::umask(022);
  // The point came with a friend table; it is removed so that setfriend has to create the file,
  // and with it choose its permissions.
  fs::remove("msg/FriendNd.Vyn");
  EXPECT_EQ(quorvex("setfriend 0 2 332 100 0 ARJ.EXE \"a -m\""), 0) << readHostFile("err.txt");
  EXPECT_EQ(quorvex("setsession 0 SeCrEt99"), 0) << readHostFile("err.txt");
  writeHostFile("body.txt", "hello\n");
  EXPECT_EQ(quorvex("post 1 body.txt 0 All Hi 0 0 0 0"), 0);
  EXPECT_EQ(quorvex("export"), 0) << readHostFile("err.txt");
  std::vector<std::string> secrets = {"msg/FriendNd.Vyn"};
  // Flow files and .sent files are passed over; whatever else lies under out is held to the strict
  // permissions.
  for (const auto& entry : fs::recursive_directory_iterator("out"))
    if (entry.is_regular_file() && entry.path().extension() != ".flo" && entry.path().extension() != ".sent")
      secrets.push_back(entry.path().string());
  // Stops here if the export wrote nothing to look at: the loop would pass on the friend table
  // alone, and secrets[1] is used below.
  ASSERT_GE(secrets.size(), 2u);
  // Under the umask 022 set above, a file created with the common mode 0666 would end as 0644, so
  // this equality holds only if the program itself asks for less.
  for (const std::string& file : secrets)
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write) << file;

  // The code is kept rather than expected to be 0: what matters is that the warnings do not change
  // it.
  const int verdict = quorvex("check");
  const std::string findings = readHostFile("out.txt");
  EXPECT_EQ(findings.find("Warning"), std::string::npos) << findings;
  std::string warnings;
  for (const std::string& file : {secrets[0], secrets[1]}) {
    // Adds to the owner's bits instead of replacing them: 0600 becomes 0644.
    fs::permissions(file, fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
    warnings += "Warning: " + file + " holds or carries a password and others can read it (chmod 600 it)\n";
  }
  EXPECT_EQ(quorvex("check"), verdict);
  // The warnings come before the findings of the base, the friend table's first, and the findings
  // themselves stay the same.
  EXPECT_EQ(readHostFile("out.txt"), warnings + findings);
}

}  // namespace
}  // namespace quorvex
