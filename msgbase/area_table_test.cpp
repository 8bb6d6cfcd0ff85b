/*
 * Exercises the area table through its public calls while looking at, or altering, the file behind
 * its back. The helpers bypass the window, so a test can tell what is in memory from what has
 * reached the disk. The cases cover window moves, nested look-ups, closing, creation of a missing
 * table, area kinds and the exits on failure.
 */
#include "msgbase/area_table.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "msgbase/base.h"
#include "msgbase/testing/test_base.h"
#include "platform/dos_file.h"
#include "platform/program_exit.h"

namespace msgbase {
namespace {

using platform::testing::readHostFile;
using platform::testing::writeHostFile;
using testing::SampleBaseTest;

// The description stored on disk for an area, read straight from the file.
std::string descriptionOnDisk(int area) {
  std::string table = readHostFile("msg/BaseDesc.Vyn");
  // The conversion from a char pointer stops at the first zero byte, which cuts the description
  // out of its field.
  return std::string(table.c_str() + size_t(area) * kAreaRecordSize);
}

// The terminating zero is written too, so a shorter text hides the rest of a longer old one. The
// file closes on return, before the test looks at the table again.
void setDescriptionOnDisk(int area, const std::string& text) {
  platform::File f = platform::File::open("MSG\\BASEDESC.VYN", platform::FileMode::update);
  ASSERT_TRUE(f.seek(int64_t(area) * int64_t(kAreaRecordSize)));
  ASSERT_TRUE(f.write(text.c_str(), text.size() + 1));
}

class LargeBaseTest : public SampleBaseTest {
 protected:
  // 4096 areas make 64 windows, enough to move between distant ones; 4095 is the last area.
  LargeBaseTest() : SampleBaseTest(4096) {}
};

TEST_F(LargeBaseTest, WindowMovesReadAndWriteTheirOwnPositions) {
  for (int area : {64, 300, 1000, 4095}) setDescriptionOnDisk(area, "area " + std::to_string(area));

  EXPECT_EQ(areaRecord(base, 63).description.str(), "Bad Messages");
  // Area 64 is the first one outside the window 0-63, so this look-up moves it.
  EXPECT_EQ(areaRecord(base, 64).description.str(), "area 64");
  EXPECT_EQ(base.areas.windowFirst, 64);
  EXPECT_EQ(base.areas.windowLast, 127);

  // Going back to 63 re-reads the window 0-63 from the file.
  setDescriptionOnDisk(63, "changed behind our back");
  EXPECT_EQ(areaRecord(base, 63).description.str(), "changed behind our back");

  // A change to area 5 is written at position 5 * 256 when the window moves to 256-319.
  changeAreaRecord(base, 5, [&](AreaRecord& r) { r.description.assign("five"); });
  // 300 / 64 is 4, so the window starts at 4 * 64 = 256. The changed window 0-63 must be written
  // before it is replaced, which is what the checks on area 5 rely on.
  EXPECT_EQ(areaRecord(base, 300).description.str(), "area 300");
  EXPECT_EQ(base.areas.windowFirst, 256);
  EXPECT_EQ(descriptionOnDisk(5), "five");
  EXPECT_FALSE(base.areas.areaDirty);

  // Area 1000 lies at byte 256000.
  changeAreaRecord(base, 1000, [&](AreaRecord& r) { r.description.assign("thousand"); });
  saveAreaTable(base, false);
  // Nine bytes are the eight letters and the terminating zero.
  EXPECT_EQ(readHostFile("msg/BaseDesc.Vyn").substr(256000, 9), std::string("thousand\0", 9));
  EXPECT_EQ(areaRecord(base, 4095).description.str(), "area 4095");
  // One line only: the write caused by the window move for area 5 printed nothing, unlike the save
  // that was not quiet.
  EXPECT_EQ(out.text(), "Writing MSG\\BaseDesc.Vyn...\n");
}

TEST_F(LargeBaseTest, AChangeLandsOnItsAreaWhateverItLooksUp) {
  setDescriptionOnDisk(1000, "area 1000");
  const AreaRecord held = areaRecord(base, 1);
  changeAreaRecord(base, 1, [&](AreaRecord& r) {
    // A look-up inside the change moves the window to 960-1023.
    r.notes.assign(areaRecord(base, 1000).description.str());
  });
  // changeAreaRecord looks area 1 up again after the callback, which brings window 0-63 back
  // before the copy is stored. A reference kept across the callback would have put the notes into
  // a record of the window 960-1023.
  EXPECT_EQ(areaRecord(base, 1).notes.str(), "area 1000");
  EXPECT_EQ(areaRecord(base, 1000).notes.str(), "");
  EXPECT_EQ(held.notes.str(), "");  // a copy taken before stays what it was
  saveAreaTable(base, true);
  // Area 1 starts at byte 256 and its notes 87 bytes further on, at 343.
  EXPECT_EQ(readHostFile("msg/BaseDesc.Vyn").substr(kAreaRecordSize + 87, 10), std::string("area 1000\0", 10));
}

TEST_F(SampleBaseTest, CloseWritesOnlyAChangedWindow) {
  setDescriptionOnDisk(2, "edited by the mail processor");
  closeAreaTable(base);  // clean window: nothing written
  EXPECT_EQ(descriptionOnDisk(2), "edited by the mail processor");

  // Opening again loads the description edited on disk, so the later write of the whole window has
  // to carry it along.
  openBase(base, kAreaTableOnly);
  changeAreaRecord(base, 2, [&](AreaRecord& r) { r.notes.assign("SV:EXPORT.TXT"); });
  closeAreaTable(base);
  AreaRecord reread;
  // The temporary string lives until the end of this statement, long enough for load to copy the
  // fields out.
  reread.load(reinterpret_cast<const uint8_t*>(readHostFile("msg/BaseDesc.Vyn").data()) + 2 * kAreaRecordSize);
  EXPECT_EQ(reread.notes.str(), "SV:EXPORT.TXT");
  EXPECT_EQ(reread.description.str(), "edited by the mail processor");
}

TEST_F(SampleBaseTest, MissingTableIsCreatedEmpty) {
  closeAreaTable(base);
  ASSERT_EQ(::unlink("msg/BaseDesc.Vyn"), 0);
  openBase(base, kAreaTableOnly);
  // 64 empty records are exactly one window, so the read that follows creation finds all it needs.
  EXPECT_EQ(readHostFile("msg/BaseDesc.Vyn"), std::string(64 * kAreaRecordSize, '\0'));
  EXPECT_FALSE(areaExists(base, 0));
}

TEST_F(SampleBaseTest, KindsOfAreaByTag) {
  EXPECT_TRUE(areaRecord(base, 0).isNetmail());
  EXPECT_TRUE(areaRecord(base, 1).isEchomail());
  EXPECT_TRUE(areaRecord(base, 3).isLocal());
  EXPECT_FALSE(areaRecord(base, 63).isNetmail());
  // The lower-case tag shows that the comparison ignores case.
  changeAreaRecord(base, 4, [&](AreaRecord& r) { r.tag.assign("#netmail"); });
  EXPECT_TRUE(areaRecord(base, 4).isNetmail());

  AreaRecord area = areaRecord(base, 1);
  // The numbers take the first bit, one in the second byte and the last bit: 255 is bit 7 of byte
  // 31, hence 0x80. Only the local copy changes, not the table.
  area.setFriendLink(0, true);
  area.setFriendLink(9, true);
  area.setFriendLink(255, true);
  EXPECT_EQ(area.friendLinks[0], 0x01);
  EXPECT_EQ(area.friendLinks[1], 0x02);
  EXPECT_EQ(area.friendLinks[31], 0x80);
  area.setFriendLink(9, false);
  EXPECT_FALSE(area.friendLinked(9));
  EXPECT_TRUE(area.friendLinked(255));
}

using AreaTableDeathTest = SampleBaseTest;

TEST_F(AreaTableDeathTest, ShortTableAndFailedWritesEndTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // EXPECT_EXIT needs a process that ends, so the body runs under runProgram and its result
  // becomes the exit code.
  auto run = [&](auto body) {
    std::exit(platform::runProgram([&] {
      body();
      return 0;
    }));
  };
  // The table holds 64 records but the configuration claims more areas.
  base.node.areaCount = 256;
  // Area 100 needs the window 64-127, which starts at byte 16384, just where the 64-record table
  // ends.
  EXPECT_EXIT(run([&] { areaRecord(base, 100); }), ::testing::ExitedWithCode(16),
              "^Error in reading area datas\a\n$");

  // A window that cannot be written back is not reported as saved.
  closeAreaTable(base);
  ASSERT_EQ(::unlink("msg/BaseDesc.Vyn"), 0);
  // /dev/full reads as zeros but refuses writes for lack of space, so opening and loading succeed
  // and the failure comes only at the save.
  ASSERT_EQ(::symlink("/dev/full", "msg/BaseDesc.Vyn"), 0);
  base.node.areaCount = 64;
  EXPECT_EXIT(run([&] {
                openBase(base, kAreaTableOnly);
                changeAreaRecord(base, 5, [&](AreaRecord& r) { r.description.assign("lost?"); });
                saveAreaTable(base, true);
              }),
              ::testing::ExitedWithCode(15), "^Error in area management\a\n$");
}

}  // namespace
}  // namespace msgbase
