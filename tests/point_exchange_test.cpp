// A working point end to end: the installer makes it in tmux, a boss made of
// binkd and crashmail on 127.0.0.1 writes it netmail and echomail, quorvex
// poll brings them in, the reader shows them, and a reply goes out with the
// next poll and lands at the boss byte for byte. Calls that fail (a wrong
// password, the boss down) are reported and leave the outbound as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "msgbase/open_area.h"
#include "exchange/testing/child_run.h"
#include "exchange/testing/exchange_point.h"
#include "exchange/testing/loopback_server.h"
#include "installer_script.h"
#include "msgbase/base.h"
#include "platform/testing/scratch_dir.h"
#include "tmux_session.h"

namespace vellumor_tests {
namespace {

namespace fs = std::filesystem;
using exchange::testing::runIn;
using platform::testing::readHostFile;
using platform::testing::writeHostFile;

// The session password: the installer gets it for the point, and startBoss gives it to the boss's
// binkd. The tests also search quorvex's output for it, so it has to be a string that no ordinary
// message would contain.
constexpr const char* kPassword = "SECRET12";

// Every file of a directory tree with its bytes.
std::map<std::string, std::string> filesUnder(const std::string& dir) {
  // The keys are full paths and the values whole contents, so two maps of one directory are equal
  // only when no file was added, removed, renamed or changed. Directories are not recorded: a tree
  // of empty folders gives an empty map.
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files[e.path().string()] = readHostFile(e.path().string());
  return files;
}

class PointExchange : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp and keeps the test body from running, so the paths and the
    // port below may stay unset on a machine without these programs.
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    if (!fs::exists("/usr/sbin/binkd") || !fs::exists("/usr/bin/crashmail"))
      GTEST_SKIP() << "binkd and crashmail are not installed (scripts/deps.sh installs them)";
    home = fs::current_path().string();
    point = home + "/package";
    boss = home + "/boss";
    // The port is chosen before the installer runs, because its number goes into the installer's
    // answers and startBoss must later listen on the same one. It stays fixed for the whole test,
    // so the boss can go down and come back at the address the point knows.
    port = exchange::testing::freeLoopbackPort();
    unpackPackage();
  }

  // quorvex in the point's directory; its output in `output`.
  int quorvex(const std::vector<std::string>& words, const std::string& output) {
    // The program is named by its full path and runs inside the point's directory, so file
    // arguments such as reply.txt are relative to the point. The output goes to home, outside the
    // directories the tests inspect.
    std::vector<std::string> argv = {point + "/quorvex"};
    argv.insert(argv.end(), words.begin(), words.end());
    return runIn(point, argv, home + "/" + output).exitCode;
  }
  int crashmail(const std::vector<std::string>& words) {
    std::vector<std::string> argv = {"/usr/bin/crashmail", "SETTINGS", boss + "/prefs"};
    argv.insert(argv.end(), words.begin(), words.end());
    return runIn(boss, argv, boss + "/run.log").exitCode;
  }
  std::unique_ptr<exchange::testing::Server> startBoss(const std::string& password) {
    // The configuration is written again at each start, so one test can bring the boss up with
    // different passwords. The caller owns the server, and the blocks around it in the tests end
    // its life before the next step.
    exchange::testing::writeBossBinkdConfig(boss, port, password);
    auto server = std::make_unique<exchange::testing::Server>(
        boss, std::vector<std::string>{"/usr/sbin/binkd", "-s", boss + "/binkd.cfg"});
    // An EXPECT, since the ASSERT macros return without a value and compile only in functions
    // returning void.
    EXPECT_TRUE(exchange::testing::listening(port)) << "the boss's binkd does not listen";
    return server;
  }
  // crashmail at the boss, with `packetPassword` for the point, holds an
  // echomail message of LINUX.ITA for it (and the netmail too, when given).
  void bossWritesToThePoint(const std::string& packetPassword, bool netmail) {
    // The ASSERTs here leave only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well. The packet password is crashmail's and may differ from the one given
    // to startBoss.
    exchange::testing::makeCrashmailSystem(boss, "2:332/100.0", "2:332/100.7", "ZIP", packetPassword, "MSG", 6,
                                           "LINUX.ITA", "2:332/100.7");
    writeHostFile(boss + "/net.txt", "Benvenuto sulla rete, Mario.\r");
    writeHostFile(boss + "/echo.txt", "Ciao a tutti da parte del boss.\r");
    if (netmail) {
      ASSERT_EQ(runIn(boss, {"/usr/bin/crashwrite", "DIR", boss + "/w", "FROMNAME", "Boss Sysop", "FROMADDR",
                             "2:332/100", "TONAME", "Mario Rossi", "TOADDR", "2:332/100.7", "SUBJECT", "Benvenuto",
                             "TEXT", boss + "/net.txt"})
                    .exitCode,
                0);
    }
    // Echomail is addressed by AREA and carries an ORIGIN, where the netmail above names a person
    // and an address.
    ASSERT_EQ(runIn(boss, {"/usr/bin/crashwrite", "DIR", boss + "/w", "FROMNAME", "Boss Sysop", "FROMADDR", "2:332/100",
                           "AREA", "LINUX.ITA", "ORIGIN", "Boss BBS", "SUBJECT", "Linux al boss", "TEXT",
                           boss + "/echo.txt"})
                  .exitCode,
              0);
    // crashwrite only leaves its work in w; this toss makes it mail for the point, so it must come
    // before the poll.
    ASSERT_EQ(crashmail({"TOSSDIR", boss + "/w", "NOSECURITY"}), 0);
  }

  // The text of a message of the point's base, as it is stored.
  std::string storedText(int area, int message) {
    // openBase is given no path and works from the current directory, which belongs to the whole
    // process. It has to be put back, since the tmux commands use the relative path "cd package".
    // The inner block ends the base's life before the return.
    const std::string back = fs::current_path().string();
    EXPECT_EQ(::chdir(point.c_str()), 0);
    std::string text;
    {
      msgbase::Base base;
      msgbase::openBase(base, msgbase::kWholeBase);
      // An area that does not open or a message that is not there leaves the text empty. Callers
      // must check for that, because searching for an empty string succeeds in any text.
      if (auto open = msgbase::OpenArea::open(base, area))
        if (auto m = open->storedMessage(message)) text = m->text;
      msgbase::closeAreaTable(base);
    }
    EXPECT_EQ(::chdir(back.c_str()), 0);
    return text;
  }

  platform::testing::ScratchDir scratch;
  std::string home, point, boss;
  int port = 0;
};

TEST_F(PointExchange, MailComesInWithThePollAndTheReplyReachesTheBoss) {
  {
    // The sleep keeps the session open after the installer ends, so its last lines and the EXIT
    // code can still be read from the screen.
    TmuxSession session("cd package && ./vellumor-install; echo EXIT=$?; sleep 60");
    ASSERT_NO_FATAL_FAILURE(install(session, {false, "mario rossi", "Mario Rossi", "Mario's point in Milan",
                                              "Mario's point", kPassword, "127.0.0.1:" + std::to_string(port)}));
  }
  ASSERT_TRUE(fs::exists(point + "/binkd.cfg"));
  // The mode must be exactly 0600: one more bit, as in 0640, fails the comparison.
  EXPECT_EQ(fs::status(point + "/binkd.cfg").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  // The boss writes the point a netmail and an echomail message.
  ASSERT_NO_FATAL_FAILURE(bossWritesToThePoint(kPassword, true));

  {
    auto server = startBoss(kPassword);
    ASSERT_EQ(quorvex({"poll"}, "poll1.txt"), 0) << readHostFile(home + "/poll1.txt");
  }
  const std::string first = readHostFile(home + "/poll1.txt");
  EXPECT_NE(first.find("quorvex poll: call to 2:332/100@fidonet OK"), std::string::npos) << first;
  // The two messages in are the netmail and the echomail written above.
  EXPECT_NE(first.find("quorvex poll: call OK; messages out 0, in 2, aside 0\n"), std::string::npos) << first;
  EXPECT_EQ(first.find(kPassword), std::string::npos) << first;

  // The reader shows both.
  {
    TmuxSession reader("cd package && ./vellumor; echo FINISHED; sleep 60");
    ASSERT_SHOWN(reader, "5: Linux in italiano");
    // The list opens on area 0, as the next session shows by pressing Enter at once, so five Downs
    // reach area 5.
    reader.sendKeys({"Down", "Down", "Down", "Down", "Down", "Enter"});
    ASSERT_SHOWN(reader, "Linux al boss");
    EXPECT_SHOWN(reader, "Ciao a tutti da parte del boss.");
    EXPECT_SHOWN(reader, "Boss Sysop");
    reader.sendText("s");
    ASSERT_SHOWN(reader, "FINISHED");
  }
  {
    TmuxSession reader("cd package && ./vellumor; echo FINISHED; sleep 60");
    ASSERT_SHOWN(reader, "0: Matrix (or Netmail)");
    reader.sendKeys({"Enter"});
    // The installation left two netmails of its own in area 0, so the boss's is the third and
    // takes two "n" keys.
    ASSERT_SHOWN(reader, "installation succesful");
    reader.sendText("n");
    ASSERT_SHOWN(reader, "Areafix");
    reader.sendText("n");
    ASSERT_SHOWN(reader, "Benvenuto sulla rete, Mario.");
    reader.sendText("s");
    ASSERT_SHOWN(reader, "FINISHED");
  }

  // A reply goes out with the next poll; crashmail stores it whole at the boss.
  writeHostFile(point + "/reply.txt", "Grazie, boss: citt\x85 e perch\x82 arrivano intere.\n");
  ASSERT_EQ(quorvex({"post", "5", "reply.txt", "0", "Boss Sysop", "Re: Linux al boss", "0", "0", "0", "0"}, "post.txt"),
            0);
  {
    auto server = startBoss(kPassword);
    ASSERT_EQ(quorvex({"poll"}, "poll2.txt"), 0) << readHostFile(home + "/poll2.txt");
  }
  EXPECT_NE(readHostFile(home + "/poll2.txt").find("quorvex poll: call OK; messages out 1, in 0, aside 0\n"),
            std::string::npos)
      << readHostFile(home + "/poll2.txt");
  // The poll only delivers files to the boss; this toss stores them as messages under msg, where
  // the loop below looks.
  ASSERT_EQ(crashmail({"TOSS"}), 0);
  // Message 0 of area 5 is the boss's, so the reply is message 1. Its bytes 0x85 and 0x82 lie
  // outside ASCII, so a character conversion anywhere on the way would make the search below fail.
  const std::string ours = storedText(5, 1);
  // This guards the count below: an empty text would be found in every file.
  ASSERT_NE(ours.find("Grazie, boss"), std::string::npos) << ours;
  int stored = 0;
  for (const auto& e : fs::directory_iterator(boss + "/msg/itchat"))
    if (readHostFile(e.path().string()).find(ours) != std::string::npos) ++stored;
  // Exactly one, so the reply was neither lost nor stored twice.
  EXPECT_EQ(stored, 1) << readHostFile(boss + "/crashmail.log");
}

TEST_F(PointExchange, ABossWithAPacketPasswordOfItsOwnExchangesMailBothWays) {
  // It differs from the session password, so using one in place of the other shows up as a
  // failure; in the test above both are the same.
  const std::string packetPassword = "PkTw0rd9";
  {
    TmuxSession session("cd package && ./vellumor-install; echo EXIT=$?; sleep 60");
    Answers answers{false, "mario rossi", "Mario Rossi", "Mario's point in Milan", "Mario's point", kPassword,
                    "127.0.0.1:" + std::to_string(port)};
    answers.packetPassword = packetPassword;
    ASSERT_NO_FATAL_FAILURE(install(session, answers));
  }
  // binkd at the boss knows the session password, crashmail the packet password.
  ASSERT_NO_FATAL_FAILURE(bossWritesToThePoint(packetPassword, false));
  {
    auto server = startBoss(kPassword);
    ASSERT_EQ(quorvex({"poll"}, "poll1.txt"), 0) << readHostFile(home + "/poll1.txt");
  }
  const std::string first = readHostFile(home + "/poll1.txt");
  // One message in, as the helper was told to write no netmail.
  EXPECT_NE(first.find("quorvex poll: call OK; messages out 0, in 1, aside 0\n"), std::string::npos) << first;
  EXPECT_NE(storedText(5, 0).find("Ciao a tutti da parte del boss."), std::string::npos);

  // What the point sends carries the packet password: crashmail takes it, it renames nothing ".bad".
  writeHostFile(point + "/reply.txt", "Grazie, boss.\n");
  ASSERT_EQ(quorvex({"post", "5", "reply.txt", "0", "Boss Sysop", "Re: Linux al boss", "0", "0", "0", "0"}, "post.txt"),
            0);
  {
    auto server = startBoss(kPassword);
    ASSERT_EQ(quorvex({"poll"}, "poll2.txt"), 0) << readHostFile(home + "/poll2.txt");
  }
  ASSERT_EQ(crashmail({"TOSS"}), 0);
  // An empty inbound would pass this loop too; the count of stored messages after it shows that
  // the reply arrived.
  for (const auto& e : fs::recursive_directory_iterator(boss + "/in"))
    EXPECT_FALSE(e.path().string().ends_with(".bad")) << e.path() << readHostFile(boss + "/crashmail.log");
  int stored = 0;
  for (const auto& e : fs::directory_iterator(boss + "/msg/itchat"))
    if (readHostFile(e.path().string()).find("Grazie, boss.") != std::string::npos) ++stored;
  EXPECT_EQ(stored, 1) << readHostFile(boss + "/crashmail.log");
  for (const std::string& said : {first, readHostFile(home + "/poll2.txt"), readHostFile(point + "/point.log")}) {
    EXPECT_EQ(said.find(packetPassword), std::string::npos) << said;
    EXPECT_EQ(said.find(kPassword), std::string::npos) << said;
  }
}

TEST_F(PointExchange, AFailedCallIsReportedAndTheOutboundWaitsForTheNext) {
  {
    TmuxSession session("cd package && ./vellumor-install; echo EXIT=$?; sleep 60");
    ASSERT_NO_FATAL_FAILURE(install(session, {false, "mario rossi", "Mario Rossi", "Mario's point in Milan",
                                              "Mario's point", kPassword, "127.0.0.1:" + std::to_string(port)}));
  }
  fs::create_directories(boss);
  // This test never sets up crashmail at the boss, so the folders are made by hand.
  for (const char* d : {"in", "insecure", "out", "tmp"}) fs::create_directories(boss + "/" + d);
  // What the installation exported waits in the outbound.
  const auto outbound = filesUnder(point + "/out");
  // With an empty outbound, finding it unchanged after a failed call would prove nothing.
  ASSERT_FALSE(outbound.empty());

  struct Case {
    const char* what;
    const char* bossPassword;  // nullptr: the boss is down
    const char* reason;
  } cases[] = {
      {"wrong password", "WRONG123", "failed: rerror: Bad password"},
      {"boss down", nullptr, "failed: connection to 2:332/100@fidonet failed: Connection refused"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<exchange::testing::Server> server;
    // With no password no server starts, nothing listens on the port and the connection is
    // refused.
    if (c.bossPassword) server = startBoss(c.bossPassword);
    EXPECT_EQ(quorvex({"poll"}, "failed.txt"), 4) << c.what;
    // The boss is down before its effects are checked; for the case that started none this does
    // nothing.
    server.reset();
    const std::string said = readHostFile(home + "/failed.txt");
    EXPECT_NE(said.find(std::string("quorvex poll: call to 2:332/100@fidonet ") + c.reason), std::string::npos)
        << c.what << "\n" << said;
    EXPECT_NE(said.find("quorvex poll: call FAILED; messages out 0, in 0, aside 0; the outbound is kept for the next "
                        "poll\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find(kPassword), std::string::npos) << said;
    // Names and bytes are both compared, so a packet that was cut, renamed or removed by the
    // failed call is noticed.
    EXPECT_EQ(filesUnder(point + "/out"), outbound) << c.what;
    fs::remove(home + "/failed.txt");
  }
  EXPECT_TRUE(fs::is_empty(boss + "/in"));

  // The next good call sends it all.
  {
    auto server = startBoss(kPassword);
    ASSERT_EQ(quorvex({"poll"}, "good.txt"), 0) << readHostFile(home + "/good.txt");
  }
  // Only files count here, so folders left in the outbound do not matter. The boss's inbound,
  // empty before this call, must now hold something.
  EXPECT_TRUE(filesUnder(point + "/out").empty());
  EXPECT_FALSE(fs::is_empty(boss + "/in"));
}

}  // namespace
}  // namespace vellumor_tests
