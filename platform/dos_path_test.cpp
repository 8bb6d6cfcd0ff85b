#include "platform/dos_path.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

#include "platform/testing/scratch_dir.h"

namespace platform {
namespace {

using testing::makeHostDir;
using testing::ScratchDir;
using testing::writeHostFile;

// A tree with mixed-case names and case variants, in a fresh current directory.
class DosPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    makeHostDir("msg");
    writeHostFile("msg/mptr000a.vyn", "x");
    writeHostFile("NodeInfo.CFG", "x");
    writeHostFile("Variant", "x");
    writeHostFile("VARIANT", "x");
    writeHostFile("vARIANT", "x");
    makeHostDir("Point/In");
  }
  ScratchDir scratch;
};

TEST_F(DosPathTest, ResolvesNamesAsDosWould) {
  struct Case {
    const char* dosName;
    std::string expected;
  } cases[] = {
      {"NodeInfo.Cfg", "NodeInfo.CFG"},               // case-insensitive match
      {"NODEINFO.CFG", "NodeInfo.CFG"},
      {"MSG\\MPTR000A.VYN", "msg/mptr000a.vyn"},      // every component resolved
      {"MSG\\MPTR000b.VYN", "msg/MPTR000b.VYN"},      // a new file keeps its spelling
      {"MSG\\", "msg"},                               // trailing separator
      {"msg/mptr000a.vyn", "msg/mptr000a.vyn"},       // forward slashes too
      {"VARIANT", "VARIANT"},                         // an exact match wins
      {"variant", "VARIANT"},                         // else the first in byte order
      {"MsgTmp.", "MsgTmp"},                          // trailing dot: no extension
      {"POINT\\IN\\", "Point/In"},
      {"NEW\\DEEP\\File.Txt", "NEW/DEEP/File.Txt"},   // nothing below a missing dir
      {"", "."},
      {"msg/", "msg"},                                // as the host spells it, but for the separator
      {"msg//mptr000a.vyn", "msg/mptr000a.vyn"},
  };
  for (const auto& c : cases) EXPECT_EQ(hostPath(c.dosName), c.expected) << c.dosName;
}

// Names that hostPath gives back unchanged when they exist, so they are looked
// at once instead of component by component.
TEST(SpellsHostPath, OnlyNamesThatResolveToThemselves) {
  const std::pair<const char*, bool> cases[] = {
      {"msg/mptr000a.vyn", true}, {"/tmp/x", true},  {"NodeInfo.Cfg", true}, {"MSG\\X", false},
      {"C:/x", false},            {"MsgTmp.", false}, {"./x", false},        {"a/../b", false},
      {"a//b", false},            {"msg/", false},    {"", false},
  };
  for (const auto& [name, spells] : cases) EXPECT_EQ(spellsHostPath(name), spells) << name;
}

TEST_F(DosPathTest, DriveAndLeadingSeparatorStartAtRoot) {
  std::string here = scratch.path();  // absolute, under the temporary directory
  std::string dosHere = "C:" + here;
  for (char& c : dosHere)
    if (c == '/') c = '\\';
  EXPECT_EQ(hostPath(dosHere + "\\NODEINFO.CFG"), here + "/NodeInfo.CFG");
  EXPECT_EQ(hostPath(here + "/msg/MPTR000A.VYN"), here + "/msg/mptr000a.vyn");
  EXPECT_EQ(hostPath("C:"), "/");
  EXPECT_TRUE(isBareDrive("C:"));
  EXPECT_FALSE(isBareDrive("C:\\"));
  EXPECT_FALSE(isBareDrive("1:"));
}

// Listings are kept between opens; a change of the directory must still show,
// as the mail processor creates and renames files between two opens.
TEST_F(DosPathTest, ChangesBetweenTwoOpensAreSeen) {
  auto age = [](const char* dir) {
    timespec old[2] = {{1000000000, 0}, {1000000000, 0}};  // long settled: its listing is kept
    ASSERT_EQ(::utimensat(AT_FDCWD, dir, old, 0), 0);
  };
  age("msg");
  EXPECT_EQ(hostPath("MSG\\MPKT000A.VYN"), "msg/MPKT000A.VYN");
  writeHostFile("msg/mpkt000a.vyn", "x");
  EXPECT_EQ(hostPath("MSG\\MPKT000A.VYN"), "msg/mpkt000a.vyn");
  age("msg");
  EXPECT_EQ(hostPath("MSG\\MPKT000A.VYN"), "msg/mpkt000a.vyn");
  ASSERT_EQ(std::rename("msg/mpkt000a.vyn", "msg/Mpkt000a.vyn"), 0);
  EXPECT_EQ(hostPath("MSG\\MPKT000A.VYN"), "msg/Mpkt000a.vyn");
}

}  // namespace
}  // namespace platform
