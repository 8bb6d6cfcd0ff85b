// Damaged bases: every file of the point cut at every length (sampled for the
// larger ones) and with random bytes changed, then opened by quorvex's
// listings and its check and read by the reader on a headless screen (messages,
// links, the message list, the area list, the personal-mail scan). Only the
// system's own errors may come of it: never a crash, a hang or (in the
// sanitizer build) a sanitizer report. scripts/damaged_bases.sh runs the long
// version.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "msgbase/base.h"
#include "msgbase/base_check.h"
#include "msgbase/testing/test_base.h"
#include "platform/headless.h"
#include "platform/program_exit.h"
#include "platform/testing/scratch_dir.h"
#include "reader/spine/main_loop.h"
#include "reader/spine/screens.h"
#include "reader/testing/toolkit_test_fixture.h"
#include "tests/sample_point.h"

namespace {

// Cuts at every length up to this many bytes, then at this many lengths spread over the rest.
constexpr size_t kEveryLengthUpTo = 64;
// The sweep's size, widened by VELLUMOR_DAMAGE_SAMPLES for the long runs.
int samples(int normal) {
  const char* wide = std::getenv("VELLUMOR_DAMAGE_SAMPLES");
  return wide ? std::max(normal, std::atoi(wide)) : normal;
}

const char* const kPointFiles[] = {"NodeInfo.Cfg", "Vellumor.Cfg",     "msg/BaseDesc.Vyn", "msg/Origins.Vyn",
                                   "msg/LastRead.Vyn", "msg/DestPtr.Vyn", "msg/FriendNd.Vyn", "msg/Route.Vyn",
                                   "msg/MPTR0001.VYN", "msg/MPKT0001.VYN", "msg/MPTR0000.VYN", "msg/MPKT0000.VYN"};

// Exit codes of the system's own errors: refusals and damage (1), a missing
// base (2), problems found by the check (3), the area table (15, 16).
bool isOwnExit(int code) { return code == 0 || code == 1 || code == 2 || code == 3 || code == 15 || code == 16; }

class DamagedBaseTest : public reliability::SamplePointTest {
 protected:
  void openEverything(const std::string& what) {
    SCOPED_TRACE(what);
    const std::vector<quorvex::Arguments> listings = {
        {"listareas", "details"}, {"listdirs"},   {"listakas"},  {"listusers"},         {"listorigins"},
        {"listfriends"},          {"listlinks"},  {"listroute"}, {"getlastread", "0", "1"}, {"check"},
    };
    for (const quorvex::Arguments& words : listings) {
      reliability::CommandOutcome outcome = run(words);
      EXPECT_TRUE(isOwnExit(outcome.code)) << words[0] << " ended with " << outcome.code;
      if (outcome.code != 0 && outcome.code != 3) {
        EXPECT_FALSE(outcome.errorText.empty()) << words[0];
      }
    }
    EXPECT_TRUE(isOwnExit(readHeadless())) << "the reader";
  }

  // The reader on a headless screen: a walk through messages, links, the
  // message list, the area list and the scan, then the stop key.
  int readHeadless() {
    msgbase::Base base;
    base.out = base.err = devNull_.stream();
    reader::testing::ToolkitScreen screen;
    screen.backend.type("NNP><+-!T\x1b" "A\x1b" "4N" "G1\r" "S");
    try {
      msgbase::openBase(base, msgbase::kWholeBase);
      reader::Session session(base, screen.console, screen.config);
      const std::vector<std::string> arguments = {"1", "/U=0"};
      return reader::runReader(session, reader::readerScreens(), arguments, true);
    } catch (const platform::ProgramExit& exit) {
      return exit.exitCode();
    } catch (const platform::HeadlessScriptEnded&) {
      waitedForKeys_ = true;  // a screen waited for more keys: a damaged file is no reason to stop
      lastScreen_.clear();
      for (const std::string& row : platform::screenRows(screen.console)) lastScreen_ += row + "\n";
      return 0;
    }
  }

  bool waitedForKeys_ = false;
  std::string lastScreen_;  // where a walk waited for more keys
};

TEST_F(DamagedBaseTest, TheSoundPointIsReadToTheEnd) {
  EXPECT_EQ(readHeadless(), 0);
  EXPECT_FALSE(waitedForKeys_) << "the walk did not reach the stop key:\n" << lastScreen_;
  restore();
  EXPECT_EQ(run({"check"}).code, 0);
}

TEST_F(DamagedBaseTest, EveryFileCutAtEveryLength) {
  const int spread = samples(24);
  for (const char* name : kPointFiles) {
    restore();
    const std::string whole = platform::testing::readHostFile(name);
    std::vector<size_t> lengths;
    for (size_t n = 0; n < whole.size() && n <= kEveryLengthUpTo; ++n) lengths.push_back(n);
    for (int i = 1; i <= spread && whole.size() > kEveryLengthUpTo; ++i)
      lengths.push_back(kEveryLengthUpTo + (whole.size() - kEveryLengthUpTo) * size_t(i) / size_t(spread + 1));
    for (size_t length : lengths) {
      restore();
      platform::testing::writeHostFile(name, whole.substr(0, length));
      openEverything(std::string(name) + " cut at " + std::to_string(length));
    }
  }
}

TEST_F(DamagedBaseTest, EveryFileWithRandomBytesChanged) {
  std::mt19937 random(20261220);
  const int rounds = samples(12);
  for (const char* name : kPointFiles) {
    restore();
    const std::string whole = platform::testing::readHostFile(name);
    if (whole.empty()) continue;
    for (int round = 0; round < rounds; ++round) {
      std::string damaged = whole;
      const int changes = 1 + int(random() % 8);
      for (int c = 0; c < changes; ++c) damaged[random() % damaged.size()] = char(random());
      restore();
      platform::testing::writeHostFile(name, damaged);
      openEverything(std::string(name) + " changed, round " + std::to_string(round));
    }
  }
}

}  // namespace

namespace {

// The mail exchange on damaged files: import and export on a point whose base
// files are cut or changed, and the import of damaged packets and bundles.
// Only the system's own errors may come of it, and the exchange makes no
// damage of its own: what the check finds afterwards it found before (for a
// damaged inbound, a base found sound stays sound), and an inbound file is
// tossed, set aside as NAME.bad or left as it was.
class DamagedExchangeTest : public reliability::SamplePointTest {
 protected:
  void SetUp() override {
    SamplePointTest::SetUp();
    ASSERT_TRUE(reliability::makeExchangePoint(devNull_.stream()));
    keepAsTemplate();
  }

  std::set<std::string> findings() {
    std::set<std::string> found;
    msgbase::Base base;
    base.out = base.err = devNull_.stream();
    try {
      msgbase::openBase(base, msgbase::kNodeConfigOnly);
      for (const msgbase::CheckFinding& finding : msgbase::checkBase(base))
        found.insert(withoutMessageCount(msgbase::describeFinding(finding)));
    } catch (const platform::ProgramExit& exit) {
      found.insert("the base does not open: " + exit.errorText());
    }
    return found;
  }

  // The same damage told with the area's new message count ("its 4
  // messages") is no new finding.
  static std::string withoutMessageCount(std::string finding) {
    const size_t its = finding.find("its ");
    if (its == std::string::npos) return finding;
    size_t digits = its + 4;
    while (digits < finding.size() && finding[digits] >= '0' && finding[digits] <= '9') ++digits;
    if (digits > its + 4 && finding.compare(digits, 9, " messages") == 0) finding.erase(its + 4, digits - its - 3);
    return finding;
  }

  int messagesInBase() {
    int total = 0;
    for (int n : reliability::exchangeState(devNull_.stream()).messages) total += n;
    return total;
  }

  void exchangeOn(const std::string& what) {
    SCOPED_TRACE(what);
    const std::set<std::string> before = findings();
    for (const quorvex::Arguments& words : {quorvex::Arguments{"import"}, quorvex::Arguments{"export"}}) {
      reliability::CommandOutcome outcome = run(words);
      EXPECT_TRUE(isOwnExit(outcome.code)) << words[0] << " ended with " << outcome.code;
    }
    for (const std::string& finding : findings())
      EXPECT_TRUE(before.contains(finding)) << "the exchange made it: " << finding;
  }

  // Imports an inbound holding only `name` (of the fixture) as `bytes`.
  void importDamaged(const std::string& name, const std::string& bytes, const std::string& what) {
    SCOPED_TRACE(what);
    restore();
    for (const auto& entry : std::filesystem::directory_iterator("in"))
      if (entry.is_regular_file()) std::filesystem::remove(entry.path());
    platform::testing::writeHostFile("in/" + name, bytes);
    const int before = messagesInBase();
    reliability::CommandOutcome outcome = run({"import"});
    EXPECT_TRUE(outcome.code == 0 || outcome.code == 3) << "import ended with " << outcome.code;
    for (const std::string& finding : findings()) ADD_FAILURE() << finding;
    // A file that is no bundle by its content (no "PK") is left where it is.
    const bool left = std::filesystem::exists("in/" + name) && platform::testing::readHostFile("in/" + name) == bytes;
    bool aside = false;  // the file, or a packet of the bundle
    for (const auto& entry : std::filesystem::directory_iterator("in")) aside |= entry.path().extension() == ".bad";
    const bool tossed = !std::filesystem::exists("in/" + name) && messagesInBase() > before;
    EXPECT_TRUE(left || aside || tossed) << "neither tossed, set aside nor left in the inbound";
  }
};

TEST_F(DamagedExchangeTest, ImportAndExportOnEveryDamagedFile) {
  std::mt19937 random(20261221);
  for (const char* name : kPointFiles) {
    restore();
    const std::string whole = platform::testing::readHostFile(name);
    const size_t step = whole.size() / size_t(samples(8)) + 1;
    for (size_t length = 0; length < whole.size(); length += length < kEveryLengthUpTo ? 1 : step) {
      restore();
      platform::testing::writeHostFile(name, whole.substr(0, length));
      exchangeOn(std::string(name) + " cut at " + std::to_string(length));
    }
    for (int round = 0; round < samples(6) && !whole.empty(); ++round) {
      std::string damaged = whole;
      for (int c = 1 + int(random() % 8); c > 0; --c) damaged[random() % damaged.size()] = char(random());
      restore();
      platform::testing::writeHostFile(name, damaged);
      exchangeOn(std::string(name) + " changed, round " + std::to_string(round));
    }
  }
}

TEST_F(DamagedExchangeTest, DamagedPacketsAndBundles) {
  std::mt19937 random(20261222);
  for (const char* name : {"0000aaaa.pkt", "0000bbbb.mo0"}) {
    const std::string whole = platform::testing::readHostFile(std::string("../template/in/") + name);
    for (size_t length = 0; length < whole.size(); ++length)
      importDamaged(name, whole.substr(0, length), std::string(name) + " cut at " + std::to_string(length));
    for (int round = 0; round < samples(40); ++round) {
      std::string damaged = whole;
      for (int c = 1 + int(random() % 8); c > 0; --c) damaged[random() % damaged.size()] = char(random());
      importDamaged(name, damaged, std::string(name) + " changed, round " + std::to_string(round));
    }
  }
}

}  // namespace
