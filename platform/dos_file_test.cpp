/*
 * Runs File and the name-based functions against real files in a scratch directory, then again
 * with injected faults. Most cases write through File and read the result back by host name, often
 * after an inner block has ended, because the File's destructor is what flushes and closes the
 * stream. The fault cases keep a FileFaults object in scope for as long as its plan should apply.
 */
#include "platform/dos_file.h"

#include <gtest/gtest.h>

#include "platform/testing/file_faults.h"
#include "platform/testing/scratch_dir.h"

namespace platform {
namespace {

using testing::makeHostDir;
using testing::readHostFile;
using testing::ScratchDir;
using testing::writeHostFile;

TEST(DosFile, ModesReadUpdateCreateAppend) {
  ScratchDir scratch;
  makeHostDir("msg");
  writeHostFile("msg/data.bin", "abcdef");

  {
    File f = File::open("MSG\\DATA.BIN", FileMode::read);
    ASSERT_TRUE(f);
    char buf[8] = {};
    // Asks for more than the file holds: the short count is the end of the file.
    EXPECT_EQ(f.read(buf, 8), 6u);
    EXPECT_EQ(std::string(buf, 6), "abcdef");
    EXPECT_EQ(f.size(), 6);
  }
  {
    File f = File::open("msg\\Data.Bin", FileMode::update);  // no truncation
    ASSERT_TRUE(f);
    ASSERT_TRUE(f.seek(2));
    ASSERT_TRUE(f.write("XY", 2));
    // Refused before the stream is touched, so the write above stays intact.
    EXPECT_FALSE(f.seek(-10));
  }
  EXPECT_EQ(readHostFile("msg/data.bin"), "abXYef");
  {
    File f = File::open("MSG\\DATA.BIN", FileMode::append);
    ASSERT_TRUE(f.write("++", 2));
  }
  EXPECT_EQ(readHostFile("msg/data.bin"), "abXYef++");
  {
    File f = File::open("MSG\\New.Vyn", FileMode::createUpdate);
    ASSERT_TRUE(f.write("12", 2));
    // Besides going back, the seek is what C stdio requires between writing and reading on one
    // stream.
    ASSERT_TRUE(f.seek(0));
    EXPECT_EQ(f.getByte(), '1');
  }
  // A new file keeps the spelling it was created with.
  EXPECT_EQ(readHostFile("msg/New.Vyn"), "12");
  EXPECT_FALSE(File::open("MISSING.BIN", FileMode::read));
  EXPECT_FALSE(File::open("MISSING.BIN", FileMode::update));
  EXPECT_FALSE(File::open("MSG", FileMode::read));  // a directory is not a file
}

TEST(DosFile, DirectoryOperations) {
  ScratchDir scratch;
  ASSERT_TRUE(makeDirectory("Inbound"));
  EXPECT_TRUE(directoryExists("INBOUND"));
  EXPECT_TRUE(directoryExists("inbound\\"));
  // Answered from the name alone, without looking at the disk.
  EXPECT_TRUE(directoryExists("C:"));  // a bare drive counts as existing
  EXPECT_FALSE(directoryExists("OUTBOUND"));

  writeHostFile("Route.Vyn", "0123456789");
  EXPECT_TRUE(fileExists("ROUTE.VYN"));
  EXPECT_FALSE(fileExists("INBOUND"));
  EXPECT_EQ(fileSize("route.vyn"), 10);
  EXPECT_FALSE(fileSize("nothing"));

  // The old name is matched whatever its case, while the new one is used as spelled.
  ASSERT_TRUE(renameFile("ROUTE.VYN", "Route.Vy2"));
  EXPECT_EQ(readHostFile("Route.Vy2"), "0123456789");
  ASSERT_TRUE(removeFile("ROUTE.VY2"));
  EXPECT_FALSE(fileExists("Route.Vy2"));
  EXPECT_FALSE(removeFile("ROUTE.VY2"));
}

// Positional reads and writes go past the stream's buffer, both ways, and
// leave the stream where it was.
TEST(DosFile, PositionalReadsAndWritesPassTheStreamBuffer) {
  ScratchDir scratch;
  writeHostFile("data.bin", "abcdef");
  File f = File::open("data.bin", FileMode::update);
  ASSERT_TRUE(f);
  EXPECT_EQ(f.getByte(), 'a');  // the stream has buffered the whole file
  // Replaces "ef" and adds one byte, so the file is now "abcdXYZ", 7 bytes long.
  ASSERT_TRUE(f.writeAt(4, "XYZ", 3));
  ASSERT_TRUE(f.seek(2));
  ASSERT_TRUE(f.write("12", 2));  // buffered: written out before the next positional step
  char bytes[16] = {};
  EXPECT_EQ(f.readAt(0, bytes, sizeof bytes), 7u);  // short at the end, not a failure
  EXPECT_EQ(std::string(bytes, 7), "ab12XYZ");
  EXPECT_FALSE(f.readFailed());
  // Position 2 plus the two bytes written; the positional read in between did not move it.
  EXPECT_EQ(f.tell(), 4);
  // Offset 4 held 'e' when the stream first filled its buffer, so stale data would show here.
  EXPECT_EQ(f.getByte(), 'X');  // the buffer of the old bytes is gone
  EXPECT_FALSE(f.writeAt(-1, "x", 1));
  EXPECT_EQ(f.status()->st_size, 7);
}


namespace faults {

using testing::FaultPlan;
using testing::FileFaults;

TEST(DosFileFaults, FailTheOperationThePlanNames) {
  ScratchDir scratch;
  writeHostFile("a.bin", "abc");
  {
    // Only the second open fails; the count of 3 shows that refused opens are counted as well.
    FileFaults faults(FaultPlan::failing(FileOperation::open, 2));
    EXPECT_TRUE(File::open("a.bin", FileMode::read));
    EXPECT_FALSE(File::open("a.bin", FileMode::read));
    EXPECT_TRUE(File::open("a.bin", FileMode::read));
    EXPECT_EQ(faults.count(FileOperation::open), 3);
  }
  {
    // With the last argument true the failure persists from the second write on. putByte() is hit
    // too, since it goes through write() while a hook is set.
    FileFaults faults(FaultPlan::failing(FileOperation::write, 2, true));
    File f = File::open("b.bin", FileMode::create);
    EXPECT_TRUE(f.write("12", 2));
    EXPECT_FALSE(f.write("34", 2));
    EXPECT_FALSE(f.putByte('5'));
    EXPECT_TRUE(f.close());
  }
  EXPECT_EQ(readHostFile("b.bin"), "12");
  {
    // The first write gets 3 of its 6 bytes, so "123" lands before the failure and "78" follows
    // it.
    FileFaults faults(FaultPlan::shortWrite(1, 3));
    File f = File::open("c.bin", FileMode::create);
    EXPECT_FALSE(f.write("123456", 6));
    EXPECT_TRUE(f.write("78", 2));
  }
  EXPECT_EQ(readHostFile("c.bin"), "12378");
  {
    FileFaults faults(FaultPlan::failing(FileOperation::rename, 1));
    EXPECT_FALSE(renameFile("a.bin", "d.bin"));
    // The refused rename left a.bin in place, so the same call can now succeed; the cases below
    // use d.bin.
    EXPECT_TRUE(renameFile("a.bin", "d.bin"));
  }
  {
    FileFaults faults(FaultPlan::failing(FileOperation::read, 1));
    File f = File::open("d.bin", FileMode::read);
    char buffer[3];
    EXPECT_FALSE(f.readExact(buffer, 3));
    // The failed read consumed nothing, so the stream still stands at the first byte.
    EXPECT_EQ(f.getByte(), 'a');
  }
  {
    // Positional steps are reads and writes like the others.
    File f = File::open("d.bin", FileMode::update);
    char buffer[3];
    {
      FileFaults faults(FaultPlan::failing(FileOperation::read, 1));
      EXPECT_EQ(f.readAt(0, buffer, 3), 0u);
      EXPECT_TRUE(f.readFailed());
    }
    // One of the two bytes is granted: 'x' replaces 'a' and 'y' is never written.
    FileFaults writes(FaultPlan::shortWrite(1, 1));
    EXPECT_FALSE(f.writeAt(0, "xy", 2));
    EXPECT_TRUE(f.close());
  }
  EXPECT_EQ(readHostFile("d.bin"), "xbc");
}

TEST(DosFileFaults, AFullDiskRefusesGrowthOnly) {
  ScratchDir scratch;
  {
    // Room for 5 bytes of growth: the first write takes 3, and the second gets the 2 that remain.
    FileFaults disk(FaultPlan::fullDisk(5));
    File f = File::open("a.bin", FileMode::createUpdate);
    EXPECT_TRUE(f.write("123", 3));
    EXPECT_FALSE(f.write("4567", 4));  // "45" fit
    ASSERT_TRUE(f.seek(0));
    // Lies wholly inside the 5 bytes already there, so its growth is 0 and it passes on a full
    // disk.
    EXPECT_TRUE(f.write("ab", 2));  // overwriting takes no room
    EXPECT_TRUE(f.close());
    EXPECT_TRUE(disk.fired());
  }
  EXPECT_EQ(readHostFile("a.bin"), "ab345");
  {
    // A failed close loses what the stream still buffered.
    FileFaults faults(FaultPlan::failing(FileOperation::close, 1));
    File f = File::open("b.bin", FileMode::create);
    // Succeeds because the bytes only reach the stream's buffer; the loss shows at the close.
    EXPECT_TRUE(f.write("123", 3));
    EXPECT_FALSE(f.close());
  }
  // The file exists, since opening created it, but its three bytes were purged.
  EXPECT_EQ(readHostFile("b.bin"), "");
}

}  // namespace faults

}  // namespace
}  // namespace platform
