/*
 * Puts the locks of a base under real contention and checks what gets through, what is refused and
 * what ends up on disk. The competitors are a second Base in the same process, threads that take
 * and drop locks in a loop, and two child processes posting into one area. The fixture sets a
 * short wait, so that an expected refusal comes quickly; tests that must outlast a holder raise
 * it. Final table contents are read through a freshly opened Base, so that they come from the
 * files and not from a writer's memory.
 */
#include "msgbase/base_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <thread>

#include "msgbase/area_table.h"
#include "msgbase/message_index.h"
#include "msgbase/message_writer.h"
#include "msgbase/open_area.h"
#include "msgbase/pointers.h"
#include "msgbase/testing/program_exit_of.h"
#include "msgbase/testing/test_base.h"
#include "platform/testing/scratch_dir.h"

namespace msgbase {
namespace {

using namespace std::chrono_literals;
using platform::testing::writeHostFile;
using testing::programExitOf;

// Another program on the same base: a Base of its own, opened from the disk.
struct OtherProgram {
  OtherProgram() {
    openBase(base, kWholeBase);
    base.locks.wait = 100ms;
  }
  Base base;
};

class BaseLockTest : public testing::SampleBaseTest {
 protected:
  void SetUp() override {
    SampleBaseTest::SetUp();
    // The refusal text prints this wait in seconds: 100 / 1000 gives the "0.1 seconds" expected
    // below.
    base.locks.wait = 100ms;
  }
  Result<int> post(Base& on, int area, const std::string& body, const std::string& file = "body.txt") {
    writeHostFile(file, body);
    MessageToWrite m;
    m.area = area;
    m.textFile = file;
    m.fromName = "Mario Rossi";
    m.toName = "All";
    m.subject = "Prova";
    m.quiet = true;
    return storeMessage(on, m, -1);
  }
};

TEST_F(BaseLockTest, EachPartExcludesItsOwnWritersAndTheWholeBaseExcludesAll) {
  OtherProgram other;
  Result<BaseLock> area1 = lockArea(other.base, 1);
  ASSERT_TRUE(area1);
  // A lock returned into EXPECT_TRUE is a temporary and is let go at the end of the statement, so
  // these three never pile up in base.
  EXPECT_TRUE(lockArea(base, 2));
  EXPECT_TRUE(lockTables(base));
  EXPECT_TRUE(lockPointers(base));
  Result<BaseLock> refused = lockArea(base, 1);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.status(), Status::busy);
  EXPECT_EQ(refused.refusal().text,
            "another program is changing area 1; nothing was written, try again in a moment (waited 0.1 seconds)");
  // Area 1 is byte 2 + 1 = 3, which lies inside bytes 0 to 32769 of the whole base, so one held
  // area is enough to refuse it.
  EXPECT_EQ(lockWholeBase(base).status(), Status::busy);

  area1->release();
  Result<BaseLock> whole = lockWholeBase(base);
  ASSERT_TRUE(whole);
  EXPECT_TRUE(lockArea(base, 1));  // covered by the whole base: taken again for free
  EXPECT_EQ(lockArea(other.base, 40).status(), Status::busy);
  EXPECT_EQ(lockTables(other.base).status(), Status::busy);
  EXPECT_EQ(lockPointers(other.base).status(), Status::busy);
}

TEST_F(BaseLockTest, AWriterWaitsForALockLetGoWithinTheWait) {
  OtherProgram other;
  // Must exceed the 150 ms the holder sleeps; with the 100 ms of the fixture the post would be
  // refused.
  base.locks.wait = 5000ms;
  Result<BaseLock> whole = lockWholeBase(other.base);
  ASSERT_TRUE(whole);
  std::thread release([&] {
    std::this_thread::sleep_for(150ms);
    whole->release();
  });
  Result<int> stored = post(base, 1, "after the purge\n");
  // Joined before the assertion: a failed ASSERT returns at once, and destroying a thread still
  // joinable would terminate the test program.
  release.join();
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, 0);
}

TEST_F(BaseLockTest, ABusyAreaRefusesEveryWriteAndLeavesItsFilesAsTheyWere) {
  // Gives both files of the area some content, so that the comparison after the refused writes has
  // something to compare.
  ASSERT_TRUE(post(base, 1, "first\n"));
  const std::string index = platform::testing::readHostFile("msg/MPTR0001.VYN");
  const std::string text = platform::testing::readHostFile("msg/MPKT0001.VYN");
  OtherProgram other;
  Result<BaseLock> held = lockArea(other.base, 1);
  ASSERT_TRUE(held);

  EXPECT_EQ(post(base, 1, "second\n").status(), Status::busy);
  EXPECT_EQ(rewriteIndexRecord(base, 1, 0, IndexRecord{}).status(), Status::busy);
  // This writer reports a busy area by ending the program instead of returning a status, hence the
  // check of exit code and message.
  auto [code, message] = programExitOf([&] { markDeleted(base, 1, 0, true); });
  EXPECT_EQ(code, 1);
  EXPECT_NE(message.find("another program is changing area 1"), std::string::npos);
  EXPECT_EQ(platform::testing::readHostFile("msg/MPTR0001.VYN"), index);
  EXPECT_EQ(platform::testing::readHostFile("msg/MPKT0001.VYN"), text);
  EXPECT_TRUE(post(base, 2, "another area\n"));  // only area 1 is held

  Result<BaseLock> pointers = lockPointers(other.base);
  ASSERT_TRUE(pointers);
  EXPECT_EQ(post(base, 2, "journal busy\n").status(), Status::busy);
  EXPECT_EQ(messageCountOf(base, 2), 1);  // refused before its text was written
}

TEST_F(BaseLockTest, TheAreaTableGoesBackWithOnlyTheFieldsThisProgramChanged) {
  OtherProgram other;
  // The reader changes the origin of area 1; meanwhile quorvex changes the
  // notes of area 1 and the description of area 2, and writes them back.
  changeAreaRecord(base, 1, [](AreaRecord& r) { r.originIndex = 7; });
  changeAreaRecord(other.base, 1, [](AreaRecord& r) { r.notes.assign("SV:NEWS.TXT"); });
  changeAreaRecord(other.base, 2, [](AreaRecord& r) { r.description.assign("Linux"); });
  saveAreaTable(other.base, true);
  // The stale side writes last. If it wrote whole records, the old notes of area 1 would come back
  // over those just saved.
  closeAreaTable(base);

  Base after;
  openBase(after, kWholeBase);
  EXPECT_EQ(areaRecord(after, 1).originIndex, 7);
  EXPECT_EQ(areaRecord(after, 1).notes.str(), "SV:NEWS.TXT");
  EXPECT_EQ(areaRecord(after, 2).description.str(), "Linux");
  EXPECT_EQ(areaRecord(after, 3).tag.str(), "#NOTES");
}

TEST_F(BaseLockTest, ARefreshShowsOtherProgramsChangesAndKeepsThisOnesUnwritten) {
  OtherProgram other;
  changeAreaRecord(base, 1, [](AreaRecord& r) { r.originIndex = 9; });
  changeAreaRecord(other.base, 5, [](AreaRecord& r) {
    r.description.assign("New area");
    r.tag.assign("NEW.AREA");
  });
  // Clashes with the unwritten change on originIndex (9 here, 3 on disk) but not on akaIndex, so
  // the refresh has to merge field by field.
  changeAreaRecord(other.base, 1, [](AreaRecord& r) { r.originIndex = 3; r.akaIndex = 2; });
  saveAreaTable(other.base, true);

  refreshAreaTable(base);
  EXPECT_TRUE(areaExists(base, 5));
  EXPECT_EQ(areaRecord(base, 1).originIndex, 9);  // this program's change wins its field
  EXPECT_EQ(areaRecord(base, 1).akaIndex, 2);
  // The 9 is not on disk yet; without the dirty mark the close below would have no reason to write
  // it.
  EXPECT_TRUE(base.areas.areaDirty);
  closeAreaTable(base);
  Base after;
  openBase(after, kWholeBase);
  EXPECT_EQ(areaRecord(after, 1).originIndex, 9);
  EXPECT_EQ(areaRecord(after, 5).tag.str(), "NEW.AREA");
}

TEST_F(BaseLockTest, AWriterThatTakesTheLockAgainAndAgainLetsAWaitingOneHaveItsTurn) {
  // One waiting for the same area, and one waiting for the whole base (a purge).
  for (bool wholeBase : {false, true}) {
    SCOPED_TRACE(wholeBase ? "the whole base" : "the same area");
    OtherProgram importer;
    std::atomic<bool> stop = false;
    std::thread appends([&] {
      while (!stop) {
        // Let go at the end of each pass and wanted again at once, which leaves a waiter almost no
        // gap unless the taker looks at the wait byte first, here 65536 + 3 = 65539. A waiter for
        // the whole base shares that byte too.
        Result<BaseLock> held = lockArea(importer.base, 1);
        std::this_thread::sleep_for(std::chrono::microseconds(200));  // one append
      }
    });
    std::this_thread::sleep_for(20ms);
    base.locks.wait = 1000ms;
    for (int turn = 0; turn < 5; ++turn) EXPECT_TRUE(wholeBase ? lockWholeBase(base) : lockArea(base, 1)) << turn;
    stop = true;
    appends.join();
  }
}

TEST_F(BaseLockTest, ARunLockKeepsItsAreasInOrderAndLetsThemGoAfterItsTurn) {
  OtherProgram other;
  // Each refusal below costs the other program its full 100 ms. Two of them pass before area 3 is
  // asked for, so a turn under 200 ms would run out there and let area 2 go as well.
  AreaRunLock run(300ms);
  ASSERT_TRUE(run.hold(base, 2));
  ASSERT_TRUE(run.hold(base, 5));
  const uint64_t taken = base.locks.taken;
  for (int area : {2, 5, 2}) ASSERT_TRUE(run.hold(base, area));
  EXPECT_EQ(base.locks.taken, taken);  // kept, not taken again
  EXPECT_FALSE(lockArea(other.base, 2));
  EXPECT_FALSE(lockArea(other.base, 5));
  // An area below the held ones: those above it are let go first.
  ASSERT_TRUE(run.hold(base, 3));
  EXPECT_FALSE(lockArea(other.base, 2));
  EXPECT_FALSE(lockArea(other.base, 3));
  // Asking for 3 dropped 5 from the end of the ascending list and kept 2, leaving 2 and 3 held.
  EXPECT_TRUE(lockArea(other.base, 5));
  run.release();
  for (int area : {2, 3}) EXPECT_TRUE(lockArea(other.base, area));

  // Held message after message, it is let go after its turn for one that waits.
  std::atomic<bool> stop = false;
  std::thread importer([&] {
    // The turn is checked only inside hold(), so the lock goes at the first call after 20 ms, and
    // the retake then gives way to the waiter. This thread uses base while the main one uses
    // other.base, so no Base is shared between them.
    AreaRunLock held(20ms);
    while (!stop) {
      EXPECT_TRUE(held.hold(base, 1));
      std::this_thread::sleep_for(std::chrono::microseconds(200));  // one message
    }
  });
  std::this_thread::sleep_for(20ms);
  other.base.locks.wait = 1000ms;
  for (int turn = 0; turn < 3; ++turn) EXPECT_TRUE(lockArea(other.base, 1)) << turn;
  stop = true;
  importer.join();
}

// Posts `count` messages into area 1 from a child process; its exit code 0
// when every post was stored.
pid_t postInChild(int child, int count) {
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  Base base;
  // Opened after the fork, so each child works through its own Base and not the fixture's.
  openBase(base, kWholeBase);
  base.locks.wait = 10000ms;
  // One body file per child; with a shared one a writer could store the other's text.
  const std::string file = "body" + std::to_string(child) + ".txt";
  for (int i = 0; i < count; ++i) {
    writeHostFile(file, "writer " + std::to_string(child) + " message " + std::to_string(i) + "\n");
    MessageToWrite m;
    m.area = 1;
    m.textFile = file;
    m.fromName = "Writer " + std::to_string(child);
    m.toName = "Mario Rossi";
    m.subject = "Prova";
    m.quiet = true;
    // Leaves without running the destructors and exit handlers inherited from the test program.
    if (!storeMessage(base, m, -1)) ::_exit(1);
  }
  ::_exit(0);
}

TEST_F(BaseLockTest, TwoProcessesPostingIntoOneAreaLeaveEveryMessageWholeAndIndexedOnce) {
  constexpr int kPosts = 2000;
  // Output still buffered at the fork would be copied into both children.
  std::fflush(nullptr);
  // Both children are started before either is waited for, so that their posts overlap.
  pid_t first = postInChild(0, kPosts), second = postInChild(1, kPosts);
  for (pid_t pid : {first, second}) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  Result<OpenArea> area = OpenArea::open(base, 1);
  ASSERT_TRUE(area);
  ASSERT_EQ(area->messageCount(), 2 * kPosts);
  std::map<std::string, int> seen;
  std::map<int32_t, int> offsets;
  for (int n = 0; n < 2 * kPosts; ++n) {
    Result<FetchedMessage> m = area->fetch(n);
    ASSERT_TRUE(m) << n;
    const std::string body = m->text.substr(0, m->text.find('\r'));
    // In "writer 0 message 12" the character at position 7 is the child's number, so sender and
    // text must come from the same post. This holds for one-digit numbers.
    ASSERT_EQ(m->fromName, "Writer " + body.substr(7, 1)) << n;
    ++seen[body];
    ++offsets[area->indexRecord(n)->textOffset];
  }
  EXPECT_EQ(seen.size(), size_t(2 * kPosts));  // every body once
  // Two index records naming the same text offset would share a key and leave fewer than 4000.
  EXPECT_EQ(offsets.size(), size_t(2 * kPosts));  // no two index records on one text record

  DestPtrReader journal(base);
  DestPtrRecord record;
  std::map<int, int> journalled;
  while (journal.next(record)) ++journalled[record.message];
  // Counts distinct message numbers, so a journal record lost or written with another message's
  // number shows up as a smaller size.
  EXPECT_EQ(journalled.size(), size_t(2 * kPosts));
}

}  // namespace
}  // namespace msgbase
