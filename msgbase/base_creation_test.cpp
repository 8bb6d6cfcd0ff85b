/*
 * Runs createBase() in a scratch directory and compares what it leaves on disk with what a new
 * base must hold. One test goes through the size words, one checks the defaults and file contents
 * of the smallest base, and the last checks what a refused call prints and leaves behind. The base
 * writes to captured streams, so progress lines, warnings and exit texts can be compared as well.
 */
#include "msgbase/base_creation.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "msgbase/base.h"
#include "platform/dos_file.h"
#include "msgbase/testing/refusal.h"
#include "msgbase/testing/test_base.h"

namespace msgbase {
namespace {

using platform::testing::makeHostDir;
using platform::testing::readHostFile;
using platform::testing::ScratchDir;
using testing::Refusal;
using testing::refusalOf;

class BaseCreationTest : public ::testing::Test {
 protected:
  // The base prints through streams that belong to the captures, so these are declared before it
  // and go after it.
  BaseCreationTest() {
    base.out = out.stream();
    base.err = err.stream();
  }
  ScratchDir scratch;
  testing::CapturedStream out;
  testing::CapturedStream err;
  Base base;
};

TEST_F(BaseCreationTest, EachSizeWordMakesFilesOfItsSize) {
  makeHostDir("msg");
  struct Case {
    const char* word;
    uint16_t areas;
  } cases[] = {{"tiny", 64}, {"Small", 256}, {"MEDIUM", 1024}, {"l", 4096}, {"extra-large", 32768}, {"xl", 32768}};
  // The six bases are made in the same directory, so a call has to replace the files of the one
  // before. The area table takes 256 bytes an area and the pointers 16: "Small" gives 256 * 256 =
  // 65536 and 256 * 16 = 4096 bytes, while the origins do not grow with the size.
  for (const Case& c : cases) {
    createBase(base, "msg", "point.log", c.word);
    EXPECT_EQ(base.node.areaCount, c.areas) << c.word;
    EXPECT_EQ(platform::fileSize("MSG\\BaseDesc.Vyn"), c.areas * 256) << c.word;
    EXPECT_EQ(platform::fileSize("MSG\\LastRead.Vyn"), c.areas * 16) << c.word;
    EXPECT_EQ(platform::fileSize("MSG\\Origins.Vyn"), 15360) << c.word;
    EXPECT_EQ(platform::fileSize("MSG\\DestPtr.Vyn"), 0) << c.word;
    EXPECT_EQ(platform::fileSize("MSG\\FriendNd.Vyn"), 0) << c.word;
  }
  EXPECT_EQ(err.text(), "");
}

TEST_F(BaseCreationTest, ANewBaseHasTheDefaults) {
  makeHostDir("msg");
  ::setenv("TMP", "C:\\TEMP", 1);
  platform::testing::writeHostFile("msg/FriendNd.Vyn", std::string(195, 'x'));
  // What a purge of the earlier base left, stopped after its commit.
  platform::testing::writeHostFile("msg/Purge.Vyn", "purge\nlastread\n");
  createBase(base, "msg", "point.log", "tiny");
  // The leftover belongs to files that have just been replaced, so it must not survive into the
  // new base.
  EXPECT_FALSE(platform::fileExists("MSG\\Purge.Vyn"));
  ::unsetenv("TMP");
  EXPECT_EQ(out.text(),
            "Writing NodeInfo.Cfg...\n"
            "Creating MSG\\BaseDesc.Vyn...\n"
            "Creating MSG\\Origins.Vyn...\n"
            "Creating MSG\\DestPtr.Vyn...\n"
            "Creating MSG\\FriendNd.Vyn...\n"
            "Creating MSG\\LastRead.Vyn...\n");

  NodeConfig expected;
  expected.baseDir.assign("MSG\\");
  expected.areaCount = 64;
  expected.packerProgram.assign("PKARC.COM");
  expected.packerArgs.assign("-a");
  expected.auxProgram.assign("GUS.EXE");
  expected.logFile.assign("point.log");
  expected.logLevel = 3;
  expected.logStyle = 1;
  expected.removeFlags = kMsgid4d;
  expected.tearline.assign("and nothing else");
  expected.attachMailer = 1;
  expected.tempDir.assign("C:\\TEMP");
  std::string saved = readHostFile("NodeInfo.Cfg");
  // decodeNodeConfig() gets a bare pointer and no length, so a short file has to stop the test
  // here.
  ASSERT_EQ(saved.size(), kNodeConfigSize);
  NodeConfig node;
  decodeNodeConfig(reinterpret_cast<const uint8_t*>(saved.data()), node);
  EXPECT_EQ(node, expected);

  // Every area: empty texts, 200 messages, 30 days, zeros elsewhere.
  std::string table = readHostFile("msg/BaseDesc.Vyn");
  std::string area(256, '\0');
  area[70] = char(200);
  area[72] = 30;
  for (int a = 0; a < 64; ++a) ASSERT_EQ(table.substr(a * 256, 256), area) << a;

  std::string origins = readHostFile("msg/Origins.Vyn");
  // Origins stand 60 bytes apart, 15360 / 60 = 256 places in all. The expected texts include their
  // closing zero, and from byte 180 on, after the third place, there may be nothing but zeros.
  EXPECT_EQ(origins.substr(0, 29), std::string("**** INSTALLING QUORVEX ****") + '\0');
  EXPECT_EQ(origins.substr(60, 26), std::string("Be smart, install Quorvex") + '\0');
  EXPECT_EQ(origins.substr(120, 30), std::string("From Italy with love: Quorvex") + '\0');
  EXPECT_EQ(origins.substr(180), std::string(15360 - 180, '\0'));
  EXPECT_EQ(readHostFile("msg/LastRead.Vyn"), std::string(1024, '\0'));
}

TEST_F(BaseCreationTest, Refusals) {
  // The directory is missing through the whole test. An unknown size word is refused before the
  // directory is looked at, so this call adds no warning to the two expected below.
  EXPECT_EQ(refusalOf([&] { createBase(base, "msg", "point.log", "huge"); }),
            (Refusal{1, "I'm sorry, but I understand only TINY, SMALL, MEDIUM, LARGE and EXTRA-LARGE sizes\a\n"}));
  std::string long64(64, 'l');
  EXPECT_EQ(refusalOf([&] { createBase(base, "msg", long64, "tiny"); }),
            (Refusal{1, "File name \"" + long64 + "\" is too long!\n"}));
  EXPECT_FALSE(platform::fileExists("NodeInfo.Cfg"));

  // A base directory that does not exist is warned about (here for the
  // second time: the log-file refusal came after the directory); the first
  // base file cannot be made, and nothing is left half-made: not even the node
  // configuration is written.
  EXPECT_EQ(refusalOf([&] { createBase(base, "msg", "point.log", "tiny"); }),
            (Refusal{2, "I cannot create the Quorvex files; please check for MSG\\BaseDesc.Vyn\a\n"}));
  EXPECT_EQ(err.text(), "Warning: directory msg does not exist; please create it.\n"
                        "Warning: directory msg does not exist; please create it.\n");
  EXPECT_EQ(out.text(), "Writing NodeInfo.Cfg...\nCreating MSG\\BaseDesc.Vyn...\n");
  EXPECT_FALSE(platform::fileExists("NodeInfo.Cfg"));
  EXPECT_FALSE(platform::fileExists("NodeInfo.$$$"));
}

}  // namespace
}  // namespace msgbase
