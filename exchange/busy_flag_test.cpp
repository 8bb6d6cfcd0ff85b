/*
 * Exercises the busy flag on real files in a scratch outbound: who gets it, when a flag left
 * behind is taken over, and which hidden files are cleared away. The fixture makes a point and
 * finds the place of one destination; each test then lays out files there, constructs a BusyFlag
 * and looks at held(), the note and the directory. Patience is 0 throughout, so a flag that stays
 * with its holder is given up without waiting.
 */
#include "exchange/busy_flag.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "exchange/outbound.h"
#include "exchange/testing/exchange_point.h"
#include "platform/testing/scratch_dir.h"

namespace exchange {
namespace {

namespace fs = std::filesystem;
using platform::testing::readHostFile;
using platform::testing::writeHostFile;

class BusyFlagTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::makePoint(base);
    // The flag's stem is net and node in hexadecimal: 332 is 014c and 100 is 0064.
    place = *outboundPlace(base, {2, 332, 100, 0});
  }
  // Declared before the base, so it is destroyed after it.
  platform::testing::ScratchDir scratch;
  msgbase::Base base;
  OutboundPlace place;
};

TEST_F(BusyFlagTest, IsHeldByOneAtATimeAndAppearsWhole) {
  {
    BusyFlag first(place, 0);
    EXPECT_TRUE(first.held());
    EXPECT_EQ(readHostFile("out/014c0064.bsy"), std::to_string(::getpid()) + "\n");
    EXPECT_EQ(first.takeOverNote(), "");
    // The flag names this very process, yet it is no leftover, because its path is among the flags
    // held here.
    BusyFlag second(place, 0);
    EXPECT_FALSE(second.held());
    EXPECT_EQ(second.takeOverNote(), "");
  }
  EXPECT_FALSE(fs::exists("out/014c0064.bsy"));
  // Only the flag itself is left in the outbound while it is held.
  BusyFlag again(place, 0);
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("out")) ++entries;
  EXPECT_EQ(entries, 1);
}

// A process number that no longer runs: a child that has ended and been waited for.
pid_t goneProcess() {
  pid_t child = ::fork();
  // The child must be waited for: until then its number still exists, and a signal 0 sent to it
  // would succeed as if it ran.
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST_F(BusyFlagTest, AFlagLeftBehindIsTakenOverAndSaidSo) {
  using namespace std::chrono_literals;
  const std::string gone = std::to_string(goneProcess());
  struct Case {
    const char* what;
    std::string text;
    std::chrono::hours age;
    const char* note;  // "" when the flag is someone's and stays
  } cases[] = {
      {"a running holder", "1\n", 0h, ""},
      {"empty, as a stopped writer of another program leaves it", "", 0h, ""},
      {"its holder gone", gone + "\n", 0h, ": its process %s no longer runs"},
      {"this process, which does not hold it", std::to_string(::getpid()) + "\n", 0h,
       ": it names this process, which does not hold it"},
      {"a running holder, older than the mailer keeps one", "1\n", 13h, ": it is older than 12 hours"},
      {"empty and older than the mailer keeps one", "", 13h, ": it is older than 12 hours"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeHostFile("out/014c0064.bsy", c.text);
    // Age is judged before the holder: 13 hours is 46800 seconds, over the limit of 43200, so even
    // the flag of running process 1 is taken over.
    fs::last_write_time("out/014c0064.bsy", fs::file_time_type::clock::now() - c.age);
    BusyFlag flag(place, 0);
    std::string note = c.note;
    if (const size_t at = note.find("%s"); at != std::string::npos) note.replace(at, 2, gone);
    EXPECT_EQ(flag.held(), !note.empty());
    EXPECT_EQ(flag.takeOverNote(), note.empty() ? "" : "took over the busy flag out/014c0064.bsy" + note);
    if (!flag.held()) fs::remove("out/014c0064.bsy");
  }
}

TEST_F(BusyFlagTest, WhatAWriterStoppedBeforeItsLinkLeftIsRemoved) {
  const std::string gone = std::to_string(goneProcess());
  writeHostFile("out/.014c0064.bsy." + gone, "");
  writeHostFile("out/.014c0064.bsy.1", "1\n");  // a live writer's, still at work
  // Leftovers are cleared only once the flag is made, and are judged by the number ending their
  // name, not by their content.
  BusyFlag flag(place, 0);
  ASSERT_TRUE(flag.held());
  EXPECT_FALSE(fs::exists("out/.014c0064.bsy." + gone));
  EXPECT_TRUE(fs::exists("out/.014c0064.bsy.1"));
}

}  // namespace
}  // namespace exchange
