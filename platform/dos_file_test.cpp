#include "platform/dos_file.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(f.read(buf, 8), 6u);
    EXPECT_EQ(std::string(buf, 6), "abcdef");
    EXPECT_EQ(f.size(), 6);
  }
  {
    File f = File::open("msg\\Data.Bin", FileMode::update);  // no truncation
    ASSERT_TRUE(f);
    ASSERT_TRUE(f.seek(2));
    ASSERT_TRUE(f.write("XY", 2));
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
    ASSERT_TRUE(f.seek(0));
    EXPECT_EQ(f.getByte(), '1');
  }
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
  EXPECT_TRUE(directoryExists("C:"));  // a bare drive counts as existing
  EXPECT_FALSE(directoryExists("OUTBOUND"));

  writeHostFile("Route.Vyn", "0123456789");
  EXPECT_TRUE(fileExists("ROUTE.VYN"));
  EXPECT_FALSE(fileExists("INBOUND"));
  EXPECT_EQ(fileSize("route.vyn"), 10);
  EXPECT_FALSE(fileSize("nothing"));

  ASSERT_TRUE(renameFile("ROUTE.VYN", "Route.Vy2"));
  EXPECT_EQ(readHostFile("Route.Vy2"), "0123456789");
  ASSERT_TRUE(removeFile("ROUTE.VY2"));
  EXPECT_FALSE(fileExists("Route.Vy2"));
  EXPECT_FALSE(removeFile("ROUTE.VY2"));
}

}  // namespace
}  // namespace platform
