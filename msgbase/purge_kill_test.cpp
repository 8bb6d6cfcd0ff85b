// Purges killed at every step and at sampled moments: the base that is left
// opens, every message is whole, and it is either the base before the purge
// or the purged one, pointers included. Before anything finishes the purge,
// each area's two files as they lie read whole messages, the old ones or the
// kept ones, as a program that knows nothing of the purge reads them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <thread>

#include "msgbase/purge.h"
#include "msgbase/testing/purge_base.h"
#include "platform/dos_file.h"
#include "platform/testing/file_faults.h"

namespace msgbase {
namespace {

namespace fs = std::filesystem;

void saveBase() {
  fs::remove_all("saved");
  fs::copy("msg", "saved", fs::copy_options::recursive); }
void restoreBase() {
  fs::remove_all("msg");
  fs::copy("saved", "msg", fs::copy_options::recursive);
}

PurgeSummary purgeNow() {
  Base base;
  testing::CapturedStream out;
  base.out = out.stream();
  base.now = testing::sampleTime;
  openBase(base, kWholeBase);
  PurgeSummary summary = purgeBase(base, {});
  closeAreaTable(base);
  return summary;
}

// Runs a purge in a child process and kills it, before its file operation
// `stopAt` or after `delay`; true when the child died by the signal.
bool killedPurge(int stopAt, std::chrono::microseconds delay) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    std::optional<platform::testing::FileFaults> kill;
    if (stopAt > 0) kill.emplace(platform::testing::FaultPlan::killAt(stopAt));
    purgeNow();
    ::_exit(0);
  }
  if (stopAt == 0) {
    std::this_thread::sleep_for(delay);
    ::kill(child, SIGKILL);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

class PurgeKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::writePurgeBase();
    saveBase();
    before = testing::viewOfBase();
    beforeOnDisk = areasOnDisk();
    {
      platform::testing::FileFaults count(platform::testing::FaultPlan::never());
      // The first operation that the committed plan precedes.
      platform::testing::FileOperationWatch watch([&](platform::FileOperation) {
        if (commitStep == 0 && fs::exists("msg/Purge.Vyn")) commitStep = count.total() + 1;
      });
      purgeNow();
      steps = count.total();
    }
    after = testing::viewOfBase();
    afterOnDisk = areasOnDisk();
    ASSERT_NE(before, after);
    ASSERT_GT(commitStep, 0);
    restoreBase();
  }

  static std::vector<std::vector<std::string>> areasOnDisk() {
    std::vector<std::vector<std::string>> areas;
    for (int area = 1; area <= 3; ++area) areas.push_back(testing::messagesOnDisk(area));
    return areas;
  }

  // Each area's files as a stop left them hold its old messages or its kept ones.
  void expectReadableAreas(const std::string& what) {
    const std::vector<std::vector<std::string>> left = areasOnDisk();
    for (size_t a = 0; a < left.size(); ++a)
      EXPECT_TRUE(left[a] == beforeOnDisk[a] || left[a] == afterOnDisk[a]) << what << ", area " << a + 1;
  }

  // The base after a kill is one of the two, and a purge from it ends in the purged one.
  void expectWholeBase(const std::string& what, bool purged) {
    testing::BaseView left = testing::viewOfBase();
    EXPECT_TRUE(left == (purged ? after : before)) << what;
    EXPECT_FALSE(platform::fileExists("msg/Purge.Vyn")) << what;
    purgeNow();
    EXPECT_TRUE(testing::viewOfBase() == after) << what;
  }

  platform::testing::ScratchDir scratch;
  testing::BaseView before, after;
  std::vector<std::vector<std::string>> beforeOnDisk, afterOnDisk;
  int steps = 0;
  int commitStep = 0;
};

TEST_F(PurgeKillTest, AKillBeforeAnyFileOperationLeavesTheOldBaseOrThePurgedOne) {
  for (int stop = 1; stop <= steps; ++stop) {
    restoreBase();
    ASSERT_TRUE(killedPurge(stop, {})) << stop;
    expectReadableAreas("killed before operation " + std::to_string(stop));
    expectWholeBase("killed before operation " + std::to_string(stop), stop >= commitStep);
  }
}

TEST_F(PurgeKillTest, AKillAtASampledMomentLeavesTheOldBaseOrThePurgedOne) {
  // A larger area, so that a purge lasts long enough to be hit inside its writes.
  restoreBase();
  {
    Base base;
    testing::CapturedStream out;
    base.out = out.stream();
    openBase(base, kWholeBase);
    testing::writeTestArea(base, 2, 3000, 50, [](int i) {
      testing::TestMessage m;
      m.date = "06 Mar 94  09:00:00";
      m.subject = "Bulk " + std::to_string(i % 50);
      m.text = std::string(400, char('a' + i % 26)) + "\r";
      m.status = i % 3 == 0 ? kStatusDeleted : kStatusStored;
      return m;
    });
    closeAreaTable(base);
  }
  saveBase();
  before = testing::viewOfBase();
  beforeOnDisk = areasOnDisk();
  const auto start = std::chrono::steady_clock::now();
  purgeNow();
  const auto duration = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  after = testing::viewOfBase();
  afterOnDisk = areasOnDisk();

  std::mt19937 random(20261220);
  // The child also starts and opens the base: moments up to half again the
  // purge's own time reach its last renames.
  std::uniform_int_distribution<long> moment(0, duration.count() * 3 / 2);
  for (int sample = 0; sample < 12; ++sample) {
    restoreBase();
    const std::chrono::microseconds delay(moment(random));
    const bool killed = killedPurge(0, delay);
    expectReadableAreas("killed after " + std::to_string(delay.count()) + " us");
    testing::BaseView left = testing::viewOfBase();
    EXPECT_TRUE(left == before || left == after) << "killed after " << delay.count() << " us, " << killed;
    EXPECT_FALSE(platform::fileExists("msg/Purge.Vyn"));
  }
}

}  // namespace
}  // namespace msgbase
