// The reader and the mail exchange on one base at once: an import runs in a
// process of its own while the reader, on a headless screen, replies in the
// same area, and the screens follow the mail that arrives.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>

#include "exchange/testing/exchange_point.h"
#include "exchange/import.h"
#include "msgbase/base_lock.h"
#include "msgbase/log.h"
#include "msgbase/open_area.h"
#include "msgbase/pointers.h"
#include "platform/dos_path.h"
#include "platform/headless.h"
#include "reader/compose/compose_commands.h"
#include "reader/compose/compose_test_fixture.h"
#include "reader/reading/viewer.h"
#include "msgbase/testing/program_exit_of.h"
#include "reader/spine/main_loop.h"
#include "reader/spine/startup.h"

namespace reader {
namespace {

using platform::testing::writeHostFile;

class ConcurrentBaseTest : public testing::ComposeTest {
 protected:
  // makePoint works on the fixture's base, so the fixture has to be set up first.
  void SetUp() override {
    ComposeTest::SetUp();
    exchange::testing::makePoint(base);
  }

  // Packets of `count` echomail messages each for IT.CHAT in the inbound.
  static void writePackets(int packets, int count) {
    // The number runs on across packets: 4 packets of 500 hold "import 0" to "import 1999". No two
    // bodies are alike, which the count of distinct bodies relies on.
    int n = 0;
    for (int p = 0; p < packets; ++p) {
      std::vector<exchange::PackedMessage> messages;
      for (int i = 0; i < count; ++i, ++n)
        messages.push_back(exchange::testing::echomailFrom("IT.CHAT", "import " + std::to_string(n) + "\r"));
      char name[16];
      std::snprintf(name, sizeof name, "in/%08x.pkt", p + 1);
      writeHostFile(name, exchange::testing::packetBytes(messages));
    }
  }

  // Runs quorvex's import in a process of its own; its exit code is 0 when it stored every message.
  static pid_t importInChild(int expected) {
    // Output still buffered at the fork would be copied into the child and could be written twice.
    std::fflush(nullptr);
    pid_t pid = ::fork();
    // The parent returns here with the child's id and has to wait for it; everything below runs in
    // the child alone.
    if (pid != 0) return pid;
    // The child opens the base through a Base of its own instead of using the parent's copy, so
    // its locks compete with the reader's as another program's would.
    msgbase::Base run;
    run.locks.wait = std::chrono::milliseconds(10000);
    msgbase::openBase(run, msgbase::kWholeBase);
    msgbase::openLog(run);
    exchange::ImportSettings settings;
    exchange::ImportSummary summary = exchange::importMail(run, settings);
    // The log is closed by hand because _exit runs no destructors. The child must end with _exit,
    // or it would return into the test and carry on as a second test program.
    msgbase::closeLog(run);
    ::_exit(summary.messages == expected && summary.failed == 0 ? 0 : 1);
  }

  // Reads the area afresh and gives each reply a numbered body, so that every reply can be told
  // apart when the messages are counted.
  void reply(int number) {
    readArea(1, 0);
    typedInEditor = "reply " + std::to_string(number) + "\n";
    queue({{"\r"}});
    composeMessage(session, screens, ComposeKind::reply);
  }
};

TEST_F(ConcurrentBaseTest, AnImportWhileTheReaderRepliesInTheSameAreaKeepsEveryMessageOnce) {
  constexpr int kPackets = 4, kPerPacket = 500;
  exchange::testing::postAtPoint(base, 1, "first\n");
  writePackets(kPackets, kPerPacket);
  // The reader gets the same long lock wait as the importer, so that either can wait for the
  // other's writes to finish.
  base.locks.wait = std::chrono::milliseconds(10000);

  pid_t importer = importInChild(kPackets * kPerPacket);
  int replies = 0, status = 0;
  bool importDone = false;
  // Goes on until the import has ended and at least 20 replies are made, so even a very quick
  // import is followed by enough of them. WNOHANG only asks after the child, and the asking stops
  // once it is reaped, which keeps its exit status in `status`.
  while (!importDone || replies < 20) {
    reply(replies++);
    if (!importDone && ::waitpid(importer, &status, WNOHANG) == importer) importDone = true;
    ASSERT_LT(replies, 5000) << "the import does not end";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  msgbase::Result<msgbase::OpenArea> area = msgbase::OpenArea::open(base, 1);
  ASSERT_TRUE(area);
  // The first message, 2000 imports and the replies: with 20 replies, 2021.
  const int total = 1 + kPackets * kPerPacket + replies;
  ASSERT_EQ(area->messageCount(), total);
  std::map<std::string, int> bodies;
  std::map<int32_t, int> offsets;
  int firstReply = -1, lastImport = -1;
  for (int n = 0; n < total; ++n) {
    msgbase::Result<msgbase::FetchedMessage> m = area->fetch(n);
    ASSERT_TRUE(m) << n;
    const std::string& text = m->text;
    // The numbered line is searched for anywhere in a reply's text and cut at its carriage return,
    // so "reply 7\r" counts as "reply 7". The other bodies are taken from the start of the text.
    const size_t reply = text.find("reply ");
    if (reply != std::string::npos) {
      ++bodies[text.substr(reply, text.find('\r', reply) - reply)];
      if (firstReply < 0) firstReply = n;
    } else {
      ++bodies[text.substr(0, text.find('\r'))];
      if (text.rfind("import ", 0) == 0) lastImport = n;
    }
    // Two index records that point at the same text would share a key and leave fewer offsets than
    // messages.
    ++offsets[area->indexRecord(n)->textOffset];
  }
  EXPECT_EQ(bodies.size(), size_t(total));  // each import, each reply and the first message once
  EXPECT_EQ(bodies.count("import 1999"), 1u);
  EXPECT_EQ(bodies.count("reply 0"), 1u);
  EXPECT_EQ(offsets.size(), size_t(total));
  EXPECT_LT(firstReply, lastImport) << "the replies went in while the import ran";
}

TEST_F(ConcurrentBaseTest, TheViewerAndTheAreaListCountMailThatArrivedMeanwhile) {
  exchange::testing::postAtPoint(base, 1, "first\n");
  readArea(1, 0);
  screens.viewMessage = viewMessage;
  queue({{"S"}});
  runMainLoop(session, screens);
  EXPECT_TRUE(screenShows("msg#0/1"));

  writePackets(1, 2);
  int status = 0;
  // Without WNOHANG this blocks until the import has ended, so both messages are stored before the
  // viewer runs again.
  ASSERT_EQ(::waitpid(importInChild(2), &status, 0) > 0 && WIFEXITED(status), true);
  EXPECT_EQ(WEXITSTATUS(status), 0);

  // The "S" of the first run left the request to quit set; it is cleared so that the loop can run
  // again.
  session.state.quitRequested = false;
  queue({{"S"}});
  runMainLoop(session, screens);
  EXPECT_TRUE(screenShows("msg#0/3"));
  EXPECT_EQ(session.state.messageCount, 3);

  // Esc is queued beforehand, so the list draws itself once and then ends.
  queue({{"\x1b"}});
  selectArea(session, false, false, 0);
  EXPECT_TRUE(screenShows("    1: Italian chat                       2 new IT.CHAT"));
}

TEST_F(ConcurrentBaseTest, AChangeOnABusyAreaIsToldAndNotMadeAndTheRunGoesOn) {
  exchange::testing::postAtPoint(base, 1, "first\n");
  readArea(1, 0);
  screens.viewMessage = viewMessage;
  // A short wait, since every refused command below has to sit it out before it is told busy.
  base.locks.wait = std::chrono::milliseconds(100);
  msgbase::Base purge;  // another program holding the whole base
  msgbase::openBase(purge, msgbase::kWholeBase);
  msgbase::Result<msgbase::BaseLock> held = msgbase::lockWholeBase(purge);
  ASSERT_TRUE(held);

  // Each blank answers the "press any key" of the refusal before it. Stopping is refused its write
  // as well, yet still ends the loop.
  queue({{"D"}, {" "}, {"K"}, {" "}, {"S"}, {" "}});  // delete, lock, stop: each told busy
  runMainLoop(session, screens);
  EXPECT_TRUE(screenShows("Another program is writing the base - nothing changed - press any key"));
  EXPECT_TRUE(session.state.quitRequested);
  // The stored flag alone: neither the delete nor the lock command left a mark on the record.
  EXPECT_EQ(msgbase::readIndexRecord(base, 1, 0).status, msgbase::kStatusStored);
  // With the lock gone the same delete goes through, which ties the refusals above to the lock.
  held->release();
  performCommand(session, screens, Command::deleteMessage);
  EXPECT_EQ(msgbase::readIndexRecord(base, 1, 0).status, msgbase::kStatusStored | msgbase::kStatusDeleted);
}

TEST_F(ConcurrentBaseTest, ALockFileThatCannotBeMadeIsNotToldAsAnotherProgram) {
  exchange::testing::postAtPoint(base, 1, "first\n");
  readArea(1, 0);
  screens.viewMessage = viewMessage;
  // The lock file replaced by a directory, as a program starting now finds it.
  const std::string lockFile = platform::hostPath(msgbase::lockFileName(base));
  // A lock file that is already open stays usable after the unlink. Fresh lock state makes the
  // reader open the name again, where it now meets a directory.
  base.locks = msgbase::BaseLocks{};
  ASSERT_EQ(::unlink(lockFile.c_str()), 0);
  ASSERT_EQ(::mkdir(lockFile.c_str(), 0755), 0);
  queue({{"D"}, {" "}, {"S"}, {" "}});
  runMainLoop(session, screens);
  EXPECT_TRUE(screenShows("The base cannot be locked for writing - nothing changed - press any key"));
  EXPECT_FALSE(screenShows("Another program"));
  EXPECT_EQ(msgbase::readIndexRecord(base, 1, 0).status, msgbase::kStatusStored);
}

TEST_F(ConcurrentBaseTest, AnExitWithAChangedAreaTableOnABusyBaseSaysSoAndWritesNothing) {
  readArea(1, 0);
  base.locks.wait = std::chrono::milliseconds(100);
  // Gives the exit a changed area table to write; the lock on the tables taken below then stands
  // in its way.
  msgbase::changeAreaRecord(base, 1, [](msgbase::AreaRecord& r) { r.originIndex = 2; });
  msgbase::Base quorvex;
  msgbase::openBase(quorvex, msgbase::kWholeBase);
  msgbase::Result<msgbase::BaseLock> held = msgbase::lockTables(quorvex);
  ASSERT_TRUE(held);
  // Read after the change and before the exit, so the comparison at the end covers just what the
  // exit itself does to the file.
  const std::string table = platform::testing::readHostFile("msg/BaseDesc.Vyn");

  queue({{" "}});
  // programExitOf hands back the exit code and text of the ending program, so the test can go on
  // and check them.
  auto [code, text] = msgbase::testing::programExitOf([&] { orderlyExit(session); });
  EXPECT_TRUE(screenShows("Another program is writing the base - nothing changed - press any key"));
  EXPECT_EQ(code, 1);
  EXPECT_NE(text.find("another program is changing the tables of the base"), std::string::npos) << text;
  EXPECT_EQ(platform::testing::readHostFile("msg/BaseDesc.Vyn"), table);
}

}  // namespace
}  // namespace reader
