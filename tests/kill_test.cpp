// Commands killed at every step: a child process runs the command and kills
// itself (SIGKILL) before its k-th file operation, for every k. What the kill
// leaves may only be what a stopped write leaves (a text record that no index
// record names yet, or the unfinished end of a text file), which the repair
// mends; after it the base is sound, the message being posted is whole or
// absent, and the journal gains at most its one record.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>

#include "msgbase/base.h"
#include "msgbase/base_check.h"
#include "msgbase/message_fetch.h"
#include "msgbase/message_index.h"
#include "msgbase/pointers.h"
#include "msgbase/testing/test_base.h"
#include "platform/testing/file_faults.h"
#include "platform/testing/scratch_dir.h"
#include "tests/sample_point.h"

namespace {

using platform::testing::FaultPlan;
using platform::testing::FileFaults;

class KillTest : public reliability::SamplePointTest {
 protected:
  // How many file operations the command makes when nothing stops it.
  int operationsOf(const quorvex::Arguments& words) {
    restore();
    FileFaults count(FaultPlan::never());
    run(words);
    return count.total();
  }

  // Runs the command in a child that kills itself at operation k; true when it died so.
  bool killedAt(const quorvex::Arguments& words, int k) {
    ++runs_;
    restore();
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child == 0) {
      FileFaults kill(FaultPlan::killAt(k));
      run(words);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

  msgbase::Base openedBase() {
    msgbase::Base base;
    base.out = base.err = devNull_.stream();
    msgbase::openBase(base, msgbase::kWholeBase);
    return base;
  }

  static int journalRecords(msgbase::Base& base) {
    int records = 0;
    msgbase::DestPtrReader journal(base);
    for (msgbase::DestPtrRecord record; journal.next(record);) ++records;
    return records;
  }

  // The check after a kill, the repair, and the state the repair leaves.
  void checkAfterKill(int area, int countBefore, const std::string& subject) {
    msgbase::Base base = openedBase();
    for (const msgbase::CheckFinding& finding : msgbase::checkBase(base))
      EXPECT_TRUE(reliability::leftByAStoppedWrite(finding)) << msgbase::describeFinding(finding);
    msgbase::repairBase(base);
    for (const msgbase::CheckFinding& finding : msgbase::checkBase(base))
      ADD_FAILURE() << "after the repair: " << msgbase::describeFinding(finding);
    const int count = msgbase::messageCountOf(base, area);
    EXPECT_TRUE(count == countBefore || count == countBefore + 1) << count;
    if (count == countBefore + 1 && !subject.empty()) {
      EXPECT_EQ(msgbase::fetchMessage(base, area, count - 1).subject, subject);
    }
    const int records = journalRecords(base);
    EXPECT_TRUE(records == journalBefore_ || records == journalBefore_ + 1) << records << " journal records";
    if (!subject.empty()) {
      // A post names its new message once, never also an old one.
      std::set<std::pair<int, int>> named;
      msgbase::DestPtrReader journal(base);
      for (msgbase::DestPtrRecord record; journal.next(record);)
        EXPECT_TRUE(named.insert({record.area, record.message}).second)
            << "message " << record.message << " of area " << record.area << " is in the journal twice";
    }
    msgbase::closeAreaTable(base);
  }

  void sweep(const quorvex::Arguments& words, int area, const std::string& subject) {
    const int total = operationsOf(words);
    restore();
    const int countBefore = [&] {
      msgbase::Base base = openedBase();
      int n = msgbase::messageCountOf(base, area);
      journalBefore_ = journalRecords(base);
      msgbase::closeAreaTable(base);
      return n;
    }();
    ASSERT_GT(total, 0);
    for (int k = 1; k <= total; ++k) {
      SCOPED_TRACE(words[0] + " killed at operation " + std::to_string(k) + " of " + std::to_string(total));
      EXPECT_TRUE(killedAt(words, k));
      checkAfterKill(area, countBefore, subject);
    }
  }

  void TearDown() override { RecordProperty("runs", runs_); }

  int journalBefore_ = 0;
  int runs_ = 0;
};

TEST_F(KillTest, PostingAndStatusChangesKilledAtEveryStep) {
  sweep({"post", "1", "msgtmp", "Luca Bianchi", "Mario Rossi", "Ultimo", "0", "0", "0", "0"}, 1, "Ultimo");
  sweep({"post", "0", "msgtmp", "Mario Rossi", "Anna", "Netmail", "1", "123", "4", "5"}, 0, "Netmail");
  sweep({"replace", "1", "0", "msgtmp", "Luca", "Mario", "Di nuovo", "0", "0", "0", "0"}, 1, "");
  sweep({"delete", "1", "1"}, 1, "");
  sweep({"received", "1", "0"}, 1, "");
  sweep({"lock", "1", "0"}, 1, "");
  sweep({"setlastread", "0", "1", "1"}, 1, "");
}

}  // namespace

namespace {

// Import and export killed before each of their file operations. After the
// kill the check may only find what a stopped write leaves; then the command
// runs again (before any repair, which would take a stopped write for a
// message) and finishes the job: the base is sound, every area holds the
// fixture's messages, none twice, the outbound each exported message once,
// and no work file, busy flag or packet set aside is left.
class ExchangeKillTest : public KillTest {
 protected:
  void SetUp() override {
    KillTest::SetUp();
    ASSERT_TRUE(reliability::makeExchangePoint(devNull_.stream()));
    keepAsTemplate();
  }

  void sweep(const quorvex::Arguments& words, const std::function<void(const reliability::ExchangeState&)>& expectFinished) {
    const int total = operationsOf(words);
    ASSERT_GT(total, 0);
    for (int k = 1; k <= total; ++k) {
      SCOPED_TRACE(words[0] + " killed at operation " + std::to_string(k) + " of " + std::to_string(total));
      EXPECT_TRUE(killedAt(words, k));
      expectOnlyAStoppedWrite();
      const reliability::CommandOutcome again = run(words);
      EXPECT_EQ(again.code, 0) << "the run after the kill: " << again.errorText;
      msgbase::Base base = openedBase();
      for (const msgbase::CheckFinding& finding : msgbase::checkBase(base))
        ADD_FAILURE() << "after the run again: " << msgbase::describeFinding(finding);
      msgbase::closeAreaTable(base);
      expectFinished(reliability::exchangeState(devNull_.stream()));
    }
  }

  void expectOnlyAStoppedWrite() {
    msgbase::Base base = openedBase();
    for (const msgbase::CheckFinding& finding : msgbase::checkBase(base))
      EXPECT_TRUE(reliability::leftByAStoppedWrite(finding)) << msgbase::describeFinding(finding);
    msgbase::closeAreaTable(base);
  }
};

TEST_F(ExchangeKillTest, ImportKilledAtEveryStep) {
  sweep({"import"}, reliability::expectImportFinished);
}

TEST_F(ExchangeKillTest, ExportKilledAtEveryStep) {
  sweep({"export"}, [](const reliability::ExchangeState& state) { reliability::expectExportFinished(state); });
  restore();
  ASSERT_TRUE(reliability::makeRawPacketExport(devNull_.stream()));
  keepAsTemplate();
  sweep({"export"}, [](const reliability::ExchangeState& state) { reliability::expectExportFinished(state, 1); });
}

}  // namespace
