/*
 * Tests a purge from its rules up to the files it leaves. The first tests work on values alone:
 * date texts, the fate of single messages and of a list, and the new numbers of links and
 * pointers. The PurgeTest ones start from a written base that SetUp opens as `base`, run purgeBase
 * on it and compare files, index records and pointers with what was there before. Where a purge
 * has to stop or be disturbed midway, a file operation watch acts from inside it; the stops happen
 * in a forked child, so the parent can look at what is left.
 */
#include "msgbase/purge.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>

#include "msgbase/base_check.h"
#include "msgbase/base_lock.h"
#include "msgbase/message_date.h"
#include "msgbase/pointers.h"
#include "msgbase/purge_commit.h"
#include "msgbase/purge_rules.h"
#include "msgbase/testing/purge_base.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/le_bytes.h"
#include "platform/testing/file_faults.h"

namespace msgbase {
namespace {

using platform::testing::readHostFile;
using platform::testing::writeHostFile;

TEST(MessageDay, ReadsTheDatesOfThisSystemAndOfOthers) {
  // Three spellings have to give this one day: with a time, with a weekday in front, and with a
  // four-digit year and a small-letter month. Two-digit years fall in two centuries: 94 is 1994,
  // but 00 and 79 are 2000 and 2079.
  const long march7 = daysFromCivil(1994, 3, 7);
  struct Case {
    const char* text;
    std::optional<long> day;
  } cases[] = {
      {"07 Mar 94  14:03:59", march7},
      {"Mon  7 Mar 94 14:03", march7},
      {"7 mar 1994", march7},
      {"01 Jan 00  00:00:00", daysFromCivil(2000, 1, 1)},
      {"31 Dec 79  23:59:59", daysFromCivil(2079, 12, 31)},
      {"29 Feb 96  10:00:00", daysFromCivil(1996, 2, 29)},
      {"29 Feb 95  10:00:00", std::nullopt},
      {"32 Jan 95", std::nullopt},
      {"07 Foo 94", std::nullopt},
      {"", std::nullopt},
      {"yesterday", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(messageDay(c.text), c.day) << c.text;
  // The expected days above come from daysFromCivil itself, so a shift in it could pass unseen;
  // this pins day 0 of the count.
  EXPECT_EQ(daysFromCivil(1970, 1, 1), 0);
}

// The default day is 100, the `today` of the rule tests, so a candidate is zero days old unless a
// case says otherwise. Status (index) and attributes (header) are set apart because a rule may
// look at either.
PurgeCandidate candidate(uint16_t status, uint16_t attributes = 0, std::optional<long> day = 100) {
  PurgeCandidate c;
  c.index.status = status;
  c.attributes = attributes;
  c.day = day;
  return c;
}

TEST(PurgeRules, EachMessageMeetsTheFirstRuleThatFitsIt) {
  using enum Removal;
  // With a limit of 30 days, day 70 is exactly 30 days old and stays; day 69 is 31 days old and
  // goes.
  const long today = 100;
  struct Case {
    const char* what;
    PurgeCandidate message;
    // In the order maxMessages, maxDays, killReceived, sendsMail: {0, 30, false, true} is a 30-day
    // limit in an area that sends mail.
    PurgeLimits limits;
    Removal fate;
  } cases[] = {
      {"recent", candidate(0), {0, 30, true, false}, kept},
      {"deleted", candidate(kStatusDeleted), {}, deleted},
      {"deleted but locked", candidate(kStatusDeleted | kStatusLocked), {}, kept},
      {"locked in the header only", candidate(kStatusDeleted, kAttrLocked), {}, kept},
      {"received, area kills received", candidate(kStatusReceived), {0, 0, true, false}, received},
      {"received, area keeps received", candidate(kStatusReceived), {0, 0, false, false}, kept},
      {"31 days old, limit 30", candidate(0, 0, 69), {0, 30, false, false}, old},
      {"30 days old, limit 30", candidate(0, 0, 70), {0, 30, false, false}, kept},
      {"old, no day limit", candidate(0, 0, 1), {0, 0, false, false}, kept},
      {"old, negative day limit", candidate(0, 0, 1), {0, -1, false, false}, kept},
      {"date unreadable", candidate(0, 0, std::nullopt), {0, 30, false, false}, kept},
      {"from the future", candidate(0, 0, 500), {0, 30, false, false}, kept},
      {"old, written here, not sent", candidate(0, kAttrLocal, 1), {0, 30, false, true}, kept},
      {"old, written here, sent", candidate(kStatusSent, kAttrLocal, 1), {0, 30, false, true}, old},
      {"old, written here, area sends nothing", candidate(0, kAttrLocal, 1), {0, 30, false, false}, old},
      {"deleted, written here, not sent", candidate(kStatusDeleted, kAttrLocal), {0, 0, false, true}, deleted},
  };
  // Each list holds one message and no case sets a count limit, so overCount cannot hide the rule
  // under test.
  for (const Case& c : cases) EXPECT_EQ(choosePurge({c.message}, c.limits, today)[0], c.fate) << c.what;
}

TEST(PurgeRules, TheCountLimitTakesTheOldestThatMayGo) {
  using enum Removal;
  // Message 0 is exempt as locked and message 2 as written here and unsent, since the limits below
  // say the area sends mail.
  std::vector<PurgeCandidate> messages = {candidate(kStatusLocked), candidate(0), candidate(0, kAttrLocal),
                                          candidate(kStatusDeleted), candidate(0), candidate(0)};
  // Five remain once message 3 is gone, two over the limit of 3. Going up from the oldest, 0 is
  // exempt, 1 goes, 2 is exempt and 4 goes, which leaves 0, 2 and 5.
  EXPECT_EQ(choosePurge(messages, {3, 0, false, true}, 100),
            (std::vector<Removal>{kept, overCount, kept, deleted, overCount, kept}));
  EXPECT_EQ(choosePurge(messages, {0, 0, false, true}, 100),
            (std::vector<Removal>{kept, kept, kept, deleted, kept, kept}));
  // Only exempt messages left: the limit cannot be met, nothing more goes.
  EXPECT_EQ(choosePurge(messages, {1, 0, false, true}, 100),
            (std::vector<Removal>{kept, overCount, kept, deleted, overCount, overCount}));
}

TEST(Renumbering, LinksAndPointersFollowTheKeptMessages) {
  using enum Removal;
  //                       0     1        2     3     4        5
  Renumbering r(std::vector<Removal>{deleted, kept, old, kept, overCount, kept});
  // Old messages 1, 3 and 5 are kept and become 0, 1 and 2.
  EXPECT_EQ(r.newCount(), 3);
  EXPECT_EQ(r.of(1), 0);
  EXPECT_EQ(r.of(3), 1);
  EXPECT_EQ(r.of(5), 2);
  EXPECT_EQ(r.of(2), std::nullopt);
  // 6 is the old count, so it is the first number outside the area.
  EXPECT_EQ(r.of(6), std::nullopt);
  EXPECT_EQ(r.of(-1), std::nullopt);
  struct Case {
    // `before` is an old number, the other two are what it becomes as a link and as a last-read
    // pointer. Old 4 is removed: the link drops to 0, the pointer falls back to old 3, now 1. Old
    // 9 lies 3 past the old end of 6, so the pointer becomes 3 + 3 = 6.
    int16_t before, link, lastRead;
  } cases[] = {
      {0, 0, 0},     // "none" / the first message, removed, none before it
      {1, 0, 0},     // becomes message 0, which no link can name
      {2, 0, 0},     // removed: the kept message before it
      {3, 1, 1},
      {4, 0, 1},
      {5, 2, 2},
      {6, 0, 3},     // one past the end stays one past the end
      {9, 0, 6},
      {-1, 0, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(r.link(c.before), c.link) << c.before;
    EXPECT_EQ(r.lastRead(c.before), c.lastRead) << c.before;
  }
}

class PurgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::writePurgeBase();
    base.out = out.stream();
    base.err = err.stream();
    // Age is counted back from today, so the time is set here; otherwise the day of the test run
    // would decide which messages are too old.
    base.now = testing::sampleTime;
    openBase(base, kWholeBase);
  }
  // Runs after a failed ASSERT as well, so no test has to close `base` itself.
  void TearDown() override { closeAreaTable(base); }

  std::string file(const std::string& dosName) { return readHostFile(platform::hostPath(dosName)); }

  // Members are destroyed in reverse order: `base` goes before the streams it was given, and the
  // scratch directory goes last.
  platform::testing::ScratchDir scratch;
  testing::CapturedStream out, err;
  Base base;
};

TEST_F(PurgeTest, RemovesByTheLimitsAndCompactsRenumbersAndFixesThePointers) {
  std::vector<testing::TestMessage> m = testing::purgeAreaOneMessages();
  // Taken before the purge, to show later that an area with nothing to remove keeps both its files
  // byte for byte.
  const std::string areaTwoText = file(textFileName(base, 2));
  const std::string areaTwoIndex = file(indexFileName(base, 2));

  PurgeSummary summary = purgeBase(base, {});
  // The message after << is evaluated only when the assertion fails, that is when there is a
  // failure to dereference.
  ASSERT_FALSE(summary.failure) << *summary.failure;
  // The 11 messages are the 8 of area 1 and 3 elsewhere; all 3 removed are from area 1. Area 3
  // counts as the second area although it loses no message, because its text file shrinks.
  EXPECT_EQ(purgeSummaryText(summary),
            "areas 2, messages 11, removed 3, kept 8, bytes freed " + std::to_string(summary.bytesFreed()) +
                ", left as they are 0");
  ASSERT_EQ(summary.areas.size(), 2u);
  const AreaPurge& one = summary.areas[0];
  EXPECT_EQ(areaPurgeText(one),
            "area 1 IT.CHAT: messages 8, removed 3 (deleted 1, received 0, old 1, over the limit 1), bytes freed " +
                std::to_string(one.bytesBefore - one.bytesAfter));

  // The kept records, byte for byte, in message order; the closing zeros after them.
  std::string text;
  // Old messages 0 to 2 go, so each kept one has its old number less 3.
  for (int n : {3, 4, 5, 6, 7}) text += testing::testRecordBytes(m[size_t(n)]);
  EXPECT_EQ(file(textFileName(base, 1)), text + std::string(2, '\0'));
  // The one surviving pair is old 4 and old 6, now 1 and 3, which name each other. A link to a
  // removed message, or to the one that is now 0, has to read 0.
  struct Expected {
    int16_t replyTo, nextReply;
  } links[] = {{0, 0}, {0, 3}, {0, 0}, {1, 0}, {0, 0}};
  for (int n = 0; n < 5; ++n) {
    IndexRecord record = readIndexRecord(base, 1, n);
    EXPECT_EQ(record.replyTo, links[n].replyTo) << n;
    EXPECT_EQ(record.nextReply, links[n].nextReply) << n;
  }
  EXPECT_EQ(messageCountOf(base, 1), 5);
  EXPECT_TRUE(readIndexRecord(base, 1, 0).status & kStatusLocked);

  // Area 2 had nothing to lose; area 3 loses the record nothing pointed at.
  EXPECT_EQ(file(textFileName(base, 2)), areaTwoText);
  EXPECT_EQ(file(indexFileName(base, 2)), areaTwoIndex);
  testing::TestMessage note;
  note.date = "06 Mar 94  09:00:00";
  note.attributes = kAttrSent | kAttrLocal;
  note.subject = "Note";
  EXPECT_EQ(file(textFileName(base, 3)), testing::testRecordBytes(note) + std::string(2, '\0'));
  // The kept record now starts the text file, so its index has to say 0.
  EXPECT_EQ(readIndexRecord(base, 3, 0).textOffset, 0);

  auto entry = [&](int user, int area) { return readLastReadEntry(base, user, area); };
  // This pointer was 6, and old message 6 is now 3. The next one is 5, the new count: it still
  // stands just past the last message.
  EXPECT_EQ(entry(0, 1), 3);
  EXPECT_EQ(entry(1, 1), 5);
  EXPECT_EQ(entry(2, 1), 0);
  EXPECT_EQ(entry(0, 2), 1);
  std::vector<std::pair<int, int>> journal;
  DestPtrReader reader(base);
  // The pairs are area and message in file order, so a lost, extra or reordered journal record
  // fails the comparison too.
  for (DestPtrRecord r; reader.next(r);) journal.push_back({r.area, r.message});
  EXPECT_EQ(journal, (std::vector<std::pair<int, int>>{{1, 1}, {2, 0}, {1, 4}, {3, 0}}));

  for (const char* left : {"msg/Purge.Vyn", "msg/Purge.Tmp", "msg/MPKT0001.NEW", "msg/MPTR0001.NEW",
                           "msg/LastRead.NEW", "msg/DestPtr.NEW"})
    EXPECT_FALSE(platform::fileExists(left)) << left;

  // A second purge finds nothing to do.
  PurgeSummary again = purgeBase(base, {});
  EXPECT_TRUE(again.areas.empty());
  // Areas with nothing to do are not listed, but their messages still count: 11 less the 3
  // removed.
  EXPECT_EQ(again.messagesBefore, 8);
}

TEST_F(PurgeTest, APurgeWaitsForAWriterAndIsRefusedWhileItHoldsAnArea) {
  using namespace std::chrono_literals;
  const testing::BaseView before = testing::viewOfBase();
  Base other;  // another program on the same base, writing in area 1
  openBase(other, kWholeBase);
  {
    // Holds area 1 until the end of this block, so the last purge below finds it free.
    Result<BaseLock> writing = lockArea(other, 1);
    ASSERT_TRUE(writing);
    // Keeps the wait for the lock short, since the writer does not let go while this purge runs.
    base.locks.wait = 100ms;
    PurgeSummary refused = purgeBase(base, {});
    ASSERT_TRUE(refused.failure);
    EXPECT_NE(refused.failure->find("try again"), std::string::npos) << *refused.failure;
    EXPECT_EQ(testing::viewOfBase(), before);
    // A dry run reads without the lock.
    PurgeSettings dryRun;
    dryRun.dryRun = true;
    EXPECT_FALSE(purgeBase(base, dryRun).failure);
  }
  // Once the writer is done the purge goes through.
  EXPECT_FALSE(purgeBase(base, {}).failure);
}

TEST_F(PurgeTest, ADryRunCountsTheSameAndChangesNothing) {
  const testing::BaseView before = testing::viewOfBase();
  const std::string areaOneText = file(textFileName(base, 1));
  PurgeSettings dryRun;
  dryRun.dryRun = true;
  PurgeSummary dry = purgeBase(base, dryRun);
  EXPECT_EQ(testing::viewOfBase(), before);
  // A real purge first puts a copy behind the old records, where the old index names nothing. The
  // view need not show such bytes, so the file itself is compared.
  EXPECT_EQ(file(textFileName(base, 1)), areaOneText);
  EXPECT_FALSE(platform::fileExists("msg/MPKT0001.NEW"));
  PurgeSummary real = purgeBase(base, {});
  EXPECT_EQ(purgeSummaryText(dry), purgeSummaryText(real));
}

TEST_F(PurgeTest, AnAreaWithAMessageThatCannotBeReadThroughIsLeftAsItIs) {
  // Message 7 of area 1 points past the end of its text file.
  std::string index = file(indexFileName(base, 1));
  // The text position is the first field of an index record, so this changes nothing else in
  // record 7, the last of the area. 1 << 20 is 1048576, far past the end of the text.
  platform::storeI32(reinterpret_cast<uint8_t*>(index.data()) + 7 * kIndexRecordSize, 1 << 20);
  writeHostFile(platform::hostPath(indexFileName(base, 1)), index);

  PurgeSummary summary = purgeBase(base, {});
  // A damaged area is reported in the summary and is no failure of the purge as a whole.
  ASSERT_FALSE(summary.failure);
  EXPECT_EQ(summary.damagedAreas(), 1);
  EXPECT_EQ(areaPurgeText(summary.areas[0]),
            "area 1 IT.CHAT: messages 8, left as it is: a message it keeps cannot be read through");
  EXPECT_EQ(file(indexFileName(base, 1)), index);
  // The area keeps its old numbers, so the pointer has to stay 6; a purge of the area would have
  // made it 3.
  EXPECT_EQ(readLastReadEntry(base, 0, 1), 6);
  EXPECT_EQ(summary.areas[1].area, 3);  // the others are purged all the same
}

// Every file of the base directory by name, for comparing a base with itself.
std::map<std::string, std::string> baseFiles() {
  // Keyed by name, so the order in which the directory is read does not matter, and a stray or
  // missing file shows as a difference.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator("msg"))
    files[entry.path().filename().string()] = readHostFile(entry.path().string());
  return files;
}

TEST_F(PurgeTest, AFileOfTheBaseThatCannotBeReadStopsThePurgeWithNothingChanged) {
  const std::map<std::string, std::string> before = baseFiles();
  for (const std::string& name : {indexFileName(base, 1), textFileName(base, 1), textFileName(base, 3),
                                 lastReadFileName(base), destPtrFileName(base)}) {
    SCOPED_TRACE(name);
    // A directory in the file's place: it is there, and it cannot be read.
    const std::string host = platform::hostPath(name);
    std::filesystem::rename(host, host + ".away");
    std::filesystem::create_directory(host);
    PurgeSummary summary = purgeBase(base, {});
    ASSERT_TRUE(summary.failure);
    EXPECT_EQ(*summary.failure, "cannot read " + name + ": Is a directory");
    std::filesystem::remove(host);
    std::filesystem::rename(host + ".away", host);
    // Compared once the real file is back, as the snapshot was taken with it in place. Equality
    // also means that no replacement or plan was left behind.
    EXPECT_EQ(baseFiles(), before);
  }
}

TEST_F(PurgeTest, AnAreaOfDeletedMessagesWithoutItsTextFileEndsEmpty) {
  std::string index(3 * kIndexRecordSize, '\0');
  for (int n = 0; n < 3; ++n) {
    IndexRecord record;
    record.status = kStatusDeleted;
    record.store(reinterpret_cast<uint8_t*>(index.data()) + n * kIndexRecordSize);
  }
  // Every record of the new index is deleted, so no text has to be read and the missing file must
  // not stop the purge.
  platform::removeFile(textFileName(base, 2));
  writeHostFile(platform::hostPath(indexFileName(base, 2)), index);
  PurgeSummary summary = purgeBase(base, {});
  ASSERT_FALSE(summary.failure) << *summary.failure;
  EXPECT_EQ(messageCountOf(base, 2), 0);
  // An empty area still has a text file, holding just the two closing zeros.
  EXPECT_EQ(file(textFileName(base, 2)), std::string(2, '\0'));
}

TEST_F(PurgeTest, ABaseChangedWhileThePurgeRunsIsLeftAsItWas) {
  // Another program posts once the purge has written the new files of area 1.
  bool written = false;
  platform::testing::FileOperationWatch watch([&](platform::FileOperation) {
    if (written || !std::filesystem::exists("msg/MPTR0001.NEW")) return;
    // Set before the message is posted: posting does file operations of its own, and a nested call
    // of this watch must return at once and not post again.
    written = true;
    testing::TestMessage late;
    late.subject = "Arrived during the purge";
    testing::appendTestMessage(base, 1, late);
  });
  PurgeSummary summary = purgeBase(base, {});
  ASSERT_TRUE(summary.failure);
  EXPECT_EQ(*summary.failure,
            "the base was changed by another program during the purge; nothing was changed, run it again");
  // The 8 old messages and the late one: neither the removals nor the other program's message may
  // be lost or half done.
  EXPECT_EQ(messageCountOf(base, 1), 9);
  for (const char* left : {"msg/Purge.Vyn", "msg/MPKT0001.NEW", "msg/MPTR0001.NEW", "msg/MPTR0003.NEW",
                           "msg/LastRead.NEW", "msg/DestPtr.NEW"})
    EXPECT_FALSE(platform::fileExists(left)) << left;
}

TEST_F(PurgeTest, TheCheckSaysOnceThatAStoppedPurgeIsPending) {
  // Killed during its renames: area 1's middle index in place, its new text waiting.
  std::fflush(nullptr);
  // The child leaves through _exit, which runs no destructors, so it does not tear down the
  // scratch directory or the open base that the parent goes on using.
  const pid_t child = ::fork();
  if (child == 0) {
    int renames = 0;
    platform::testing::FileOperationWatch watch([&](platform::FileOperation operation) {
      // The plan's own rename is not counted, because Purge.Vyn does not exist until it is done.
      // The first rename counted puts the middle index in place; the child exits at the second,
      // before it happens.
      if (operation == platform::FileOperation::rename && std::filesystem::exists("msg/Purge.Vyn") && ++renames == 2)
        ::_exit(0);
    });
    purgeBase(base, {});
    ::_exit(1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // Exit code 0 comes from the watch alone; a purge that ran through to its end gives 1, and the
  // test would prove nothing.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(platform::fileExists("msg/MPTR0001.VYN") && platform::fileExists("msg/MPTR0001.NEW"));
  // `base` was opened before the purge began, so the check sees the stopped state; opening the
  // base anew would finish the purge first.
  std::vector<std::string> findings;
  for (const CheckFinding& finding : checkBase(base)) findings.push_back(describeFinding(finding));
  EXPECT_EQ(findings, std::vector<std::string>{"Purge.Vyn: a purge or repair was stopped before all its files were "
                                               "in place; the next program to open the base finishes it"});
  repairBase(base);
  EXPECT_TRUE(checkBase(base).empty());
  // 5 and not 8: the repair carries the purge through, it does not undo it.
  EXPECT_EQ(messageCountOf(base, 1), 5);
}

TEST_F(PurgeTest, OpeningTheBaseFinishesACommittedPurge) {
  // A purge killed right after its commit, before any replacement was renamed
  // into place.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    platform::testing::FileOperationWatch watch([](platform::FileOperation) {
      // Any file operation will do here, not just a rename: the first one after the plan has its
      // name ends the child.
      if (std::filesystem::exists("msg/Purge.Vyn")) ::_exit(0);
    });
    purgeBase(base, {});
    ::_exit(1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(platform::fileExists("msg/Purge.Vyn"));
  ASSERT_TRUE(platform::fileExists("msg/MPTR0001.NEW"));
  ASSERT_TRUE(platform::fileExists("msg/MPKT0001.NEW"));

  // This opens the base afresh from the disk, and that opening is what finishes the purge.
  testing::BaseView finished = testing::viewOfBase();
  EXPECT_FALSE(platform::fileExists("msg/Purge.Vyn"));
  EXPECT_FALSE(platform::fileExists("msg/MPTR0001.NEW"));
  EXPECT_EQ(messageCountOf(base, 1), 5);
  // The pointer file went in together with the areas: old 6 is now 3, in step with the 5 messages
  // left in area 1.
  EXPECT_EQ(readLastReadEntry(base, 0, 1), 3);
  EXPECT_EQ(finished.messages.size(), 8u);
}

}  // namespace
}  // namespace msgbase
