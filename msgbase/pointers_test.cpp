/*
 * Runs the pointer functions on sample bases in scratch directories and checks the files on disk
 * as well as the returned values, which pins the stored layout. The last-read tests start from a
 * zero-filled file, since setLastRead neither creates nor extends one. The journal tests write
 * through postMessage, appendDestPtr or raw stored records and read back through DestPtrReader,
 * with partial records, a full disk and a journal of several blocks among the cases.
 */
#include "msgbase/pointers.h"

#include <gtest/gtest.h>

#include <functional>

#include "msgbase/base.h"
#include "msgbase/log.h"
#include "msgbase/message_writer.h"
#include "msgbase/testing/program_exit_of.h"
#include "msgbase/testing/test_base.h"
#include "platform/program_exit.h"
#include "platform/testing/file_faults.h"
#include "platform/testing/scratch_dir.h"

namespace msgbase {
namespace {

using platform::testing::readHostFile;
using platform::testing::writeHostFile;
using testing::programExitOf;

// The expected bytes are worked out by hand from 2 * (user * areaCount + area). 65536 is the first
// offset that needs more than 16 bits, and 1022 is the very last entry of a 64-area file: 2 * (7 *
// 64 + 63), with 1024 bytes in all.
TEST(LastRead, EntriesLieAtTheirPositionsInEveryBaseSize) {
  struct Case {
    uint16_t areaCount;
    int user, area;
    size_t byte;
  } cases[] = {
      {256, 2, 10, 1044},
      {32768, 1, 0, 65536},
      {32768, 0, 0, 0},
      {64, 7, 63, 1022},
  };
  for (const Case& c : cases) {
    platform::testing::ScratchDir scratch;
    testing::writeSampleBase(testing::sampleNodeConfig(c.areaCount), {{c.area, "Area", "TAG"}});
    // Eight users with two bytes each make 16 bytes per area.
    const std::string zeros(16 * size_t(c.areaCount), '\0');
    writeHostFile("msg/LastRead.Vyn", zeros);
    Base base;
    testing::CapturedStream out;
    base.out = out.stream();
    openBase(base, kWholeBase);

    // The two bytes of 0x1234 differ, so a swapped byte order would show. Comparing the whole file
    // afterwards also catches a write to a wrong place.
    EXPECT_TRUE(setLastRead(base, c.user, c.area, 0x1234, true));
    std::string expected = zeros;
    expected[c.byte] = 0x34;
    expected[c.byte + 1] = 0x12;
    EXPECT_EQ(readHostFile("msg/LastRead.Vyn"), expected) << c.areaCount << " " << c.user << " " << c.area;
    EXPECT_EQ(getLastRead(base, c.user, c.area), 0x1234);
    closeAreaTable(base);
  }
}

class PointersTest : public testing::SampleBaseTest {
 protected:
  // 16 * 64 bytes hold the eight users of a 64-area base. Without this file each setLastRead would
  // return false.
  void SetUp() override {
    SampleBaseTest::SetUp();
    writeHostFile("msg/LastRead.Vyn", std::string(16 * 64, '\0'));
  }
};

TEST_F(PointersTest, SetAndGetReportTheUserAreaAndMessage) {
  base.node.logFile.assign("POINT.LOG");
  openLog(base);
  EXPECT_TRUE(setLastRead(base, 0, 1, 4, false));
  // Quiet, so the "2/6" line expected on the output comes from the getLastRead that follows, which
  // has no quiet mode.
  EXPECT_TRUE(setLastRead(base, 0, 2, 6, true));
  EXPECT_EQ(getLastRead(base, 0, 2), 6);
  EXPECT_EQ(getLastRead(base, 9, 1), 0);  // no such user: nothing there, named by its number
  EXPECT_EQ(out.text(),
            "Lastread for Mario Rossi is set to 1/4\n"
            "Lastread for Mario Rossi is set to 2/6\n"
            "Lastread for 9 is set to 1/0\n");
  closeLog(base);
  std::string log = readHostFile("POINT.LOG");
  for (const char* line : {"  14:03:59 Lastread for Mario Rossi is set to 1/4\n",
                           "  14:03:59 Lastread for Mario Rossi is set to 2/6\n",  // quiet, still logged
                           "  14:03:59 Lastread for 9 is set to 1/0\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(PointersTest, EntriesTheFileDoesNotHoldAreNeitherStoredNorClaimed) {
  // The entry would lie at byte 2 * (8 * 64 + 1) = 1026, past the 1024 bytes of the file.
  EXPECT_FALSE(setLastRead(base, 8, 1, 4, false));  // beyond the eight users: the file would grow
  EXPECT_EQ(readHostFile("msg/LastRead.Vyn"), std::string(16 * 64, '\0'));
  platform::removeFile("msg/LastRead.Vyn");
  EXPECT_FALSE(setLastRead(base, 0, 1, 4, false));
  EXPECT_FALSE(platform::fileExists("msg/LastRead.Vyn"));
  // Must come before the getLastRead below, which prints even when it finds no entry.
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(getLastRead(base, 0, 1), 0);

  // Areas outside the base, a negative one included (it would reach another
  // user's entries), end the program.
  for (int area : {64, -1})
    EXPECT_EQ(programExitOf([&] { setLastRead(base, 1, area, 4, true); }),
              std::make_pair(1, std::to_string(area) + " is not a valid area number\a\n"));
  // Reading is guarded like writing: area 64 of user 0 would be byte 128, the entry of user 1 for
  // area 0.
  EXPECT_EQ(programExitOf([&] { getLastRead(base, 0, 64); }), std::make_pair(1, std::string("64 is not a valid area number\a\n")));
}

TEST_F(PointersTest, TheJournalKeepsTheOrderOfWriting) {
  writeHostFile("body.txt", "Ciao\n");
  MessageToWrite message;
  message.textFile = "body.txt";
  message.toName = "Mario Rossi";
  message.quiet = true;
  // Area 3 comes twice with area 1 in between, to show that message numbers count per area (0,
  // then 1) while the journal keeps one common order.
  for (int area : {3, 1, 3}) {
    message.area = area;
    postMessage(base, message);
  }
  std::vector<std::tuple<std::string, int, int>> records;
  DestPtrReader reader(base);
  for (DestPtrRecord record; reader.next(record);)
    records.emplace_back(record.toName.str(), record.area, record.message);
  EXPECT_EQ(records, (std::vector<std::tuple<std::string, int, int>>{
                         {"Mario Rossi", 3, 0}, {"Mario Rossi", 1, 0}, {"Mario Rossi", 3, 1}}));
}

TEST_F(PointersTest, AJournalStaysWholeRecordsAfterAFailedAppend) {
  appendDestPtr(base, "Anna", 1, 0);
  // A partial record left by an earlier failure is written over, not followed.
  writeHostFile("msg/DestPtr.Vyn", readHostFile("msg/DestPtr.Vyn") + "Luc");
  // The file is 44 + 3 bytes long here. The new record goes to byte 44, over "Luc", which gives 88
  // bytes; appending at the very end would give 91.
  appendDestPtr(base, "Luca", 1, 1);
  EXPECT_EQ(readHostFile("msg/DestPtr.Vyn").size(), 2 * kDestPtrRecordSize);
  {
    // A full disk takes part of the next record; the journal is cut back.
    platform::testing::FileFaults disk(platform::testing::FaultPlan::fullDisk(10));
    EXPECT_EQ(programExitOf([&] { appendDestPtr(base, "Mario", 1, 2); }).first, 1);
  }
  std::vector<std::string> names;
  DestPtrReader reader(base);
  for (DestPtrRecord record; reader.next(record);) names.push_back(record.toName.str());
  EXPECT_EQ(names, (std::vector<std::string>{"Anna", "Luca"}));
  // The names alone would not prove the cut, because the reader skips a partial last record; the
  // size does.
  EXPECT_EQ(readHostFile("msg/DestPtr.Vyn").size(), 2 * kDestPtrRecordSize);
}

TEST_F(PointersTest, TheReaderCrossesBlocksAndIgnoresAPartialLastRecord) {
  // Spans three blocks of the reader, with 4096, 4096 and 1808 records, and still fits int16, so
  // each message number can serve as the record's place in the journal.
  const int count = 10000;
  std::string journal(count * kDestPtrRecordSize, '\0');
  for (int i = 0; i < count; ++i) {
    DestPtrRecord record;
    record.toName.assign("User " + std::to_string(i % 7));
    record.area = int16_t(i % 64);
    record.message = int16_t(i);
    record.store(reinterpret_cast<uint8_t*>(journal.data()) + i * kDestPtrRecordSize);
  }
  // The 20 extra bytes are less than one record and arrive with the third block, where the reader
  // must round them away.
  writeHostFile("msg/DestPtr.Vyn", journal + std::string(20, 'x'));
  DestPtrReader reader(base);
  DestPtrRecord record;
  int read = 0;
  for (; reader.next(record); ++read) {
    ASSERT_EQ(record.message, read);
    ASSERT_EQ(record.area, read % 64);
    ASSERT_EQ(record.toName.str(), "User " + std::to_string(read % 7));
  }
  EXPECT_EQ(read, count);
  // Asking again after the end must stay false and not return a record of the last block once
  // more.
  EXPECT_FALSE(reader.next(record));

  platform::removeFile("msg/DestPtr.Vyn");
  EXPECT_FALSE(DestPtrReader(base).next(record));
}

}  // namespace
}  // namespace msgbase
