// Every command that writes to the base, run with each file operation it makes
// failing in turn (once, and from then on), with a write cut short and with the
// disk filling up at each byte it writes. After every run the command either
// succeeded with the same files as a run without faults, or ended with an
// error text of its own; the base still opens and is sound by the integrity
// check; and each of its files is either as it was or as the command makes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "msgbase/base.h"
#include "msgbase/base_check.h"
#include "msgbase/message_index.h"
#include "msgbase/testing/purge_base.h"
#include "msgbase/testing/test_base.h"
#include "platform/program_exit.h"
#include "platform/testing/file_faults.h"
#include "platform/testing/scratch_dir.h"
#include "quorvex/command.h"
#include "tests/sample_point.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;
using platform::FileOperation;
using platform::testing::FaultPlan;
using platform::testing::FileFaults;
using Files = std::map<std::string, std::string>;

constexpr FileOperation kOperations[] = {FileOperation::open,   FileOperation::read,  FileOperation::write,
                                         FileOperation::flush,  FileOperation::rename, FileOperation::close,
                                         FileOperation::remove};
// Full-disk runs at every byte up to this many, then sampled.
constexpr int64_t kEveryByteUpTo = 400;
constexpr int kSampledSizes = 40;

using Outcome = reliability::CommandOutcome;

std::string planText(const FaultPlan& plan) {
  static const char* const names[] = {"open", "read", "write", "flush", "rename", "close", "remove"};
  switch (plan.kind) {
    case FaultPlan::Kind::none: return "no fault";
    case FaultPlan::Kind::failKth:
      return std::string(names[size_t(plan.operation)]) + " #" + std::to_string(plan.k) +
             (plan.fromThenOn ? " and later" : "");
    case FaultPlan::Kind::shortKthWrite: return "write #" + std::to_string(plan.k) + " cut short";
    case FaultPlan::Kind::fullDisk: return "disk full after " + std::to_string(plan.bytesLeft) + " bytes";
    case FaultPlan::Kind::killAtKth: return "killed at operation #" + std::to_string(plan.k);
  }
  return "";
}

// The base opens and is sound by the check. A failure that lasts (every later
// write fails too) may keep a failed write from being undone: it may leave
// what a stopped write leaves, and the repair must mend that.
void expectSoundBase(std::FILE* out, bool lasting) {
  msgbase::Base base;
  base.out = base.err = out;
  try {
    msgbase::openBase(base, msgbase::kNodeConfigOnly);
    std::vector<msgbase::CheckFinding> findings = msgbase::checkBase(base);
    for (const auto& finding : findings)
      if (!lasting || !reliability::leftByAStoppedWrite(finding))
        ADD_FAILURE() << msgbase::describeFinding(finding);
    if (lasting && !findings.empty()) {
      msgbase::repairBase(base);
      for (const auto& finding : msgbase::checkBase(base))
        ADD_FAILURE() << "after the repair: " << msgbase::describeFinding(finding);
    }
    msgbase::openBase(base, msgbase::kWholeBase);
    msgbase::closeAreaTable(base);
  } catch (const platform::ProgramExit& exit) {
    ADD_FAILURE() << "the base no longer opens: " << exit.errorText();
  }
}

class FaultSweepTest : public reliability::SamplePointTest {
 protected:
  void SetUp() override {
    SamplePointTest::SetUp();
    original_ = files();
  }

  // Every file of the point but the log, whose lines carry the time of day.
  Files files() {
    Files all;
    for (const auto& entry : fs::recursive_directory_iterator("."))
      if (entry.is_regular_file() && entry.path().filename() != "point.log")
        all[entry.path().lexically_normal().string()] = platform::testing::readHostFile(entry.path());
    return all;
  }

  static bool isStatusCommand(const std::string& word) {
    for (const char* status : {"delete", "undelete", "received", "notreceived", "lock", "unlock"})
      if (word == status) return true;
    return false;
  }

  // The names of the files in which two sets differ.
  static std::string changedFiles(const Files& a, const Files& b) {
    std::string names;
    for (const auto& [name, bytes] : a)
      if (!b.contains(name) || b.at(name) != bytes) names += name + " ";
    for (const auto& [name, bytes] : b)
      if (!a.contains(name)) names += name + " ";
    return names;
  }

  // Before a stopped purge or repair is finished, each area's two files read
  // as any program reads them hold its messages as they were or as the
  // command makes them, each whole.
  void expectReadableAreas(const Files& now, const Files& succeeded) {
    auto messages = [](const Files& files, const std::string& index) {
      auto bytes = [&](const std::string& name) { return files.contains(name) ? files.at(name) : std::string(); };
      std::string text = index;
      text.replace(text.find("MPTR"), 4, "MPKT");
      return msgbase::testing::messagesInFiles(bytes(index), bytes(text));
    };
    for (const Files* files : std::initializer_list<const Files*>{&original_, &succeeded})
      for (const auto& [name, bytes] : *files) {
        if (name.find("MPTR") == std::string::npos || !name.ends_with(".VYN")) continue;
        const auto left = messages(now, name);
        EXPECT_TRUE(left == messages(original_, name) || left == messages(succeeded, name)) << name;
      }
  }

  void check(const Arguments& words, const FaultPlan& plan, const Outcome& outcome, const std::string& said,
             const Files& succeeded) {
    SCOPED_TRACE(words[0] + " with " + planText(plan));
    // A purge stopped during its renames is finished by the next program
    // that opens the base: judge what that leaves.
    if (outcome.code != 0 && fs::exists("msg/Purge.Vyn")) {
      expectReadableAreas(files(), succeeded);
      msgbase::Base base;
      base.out = base.err = devNull_.stream();
      msgbase::openBase(base, msgbase::kWholeBase);
      msgbase::closeAreaTable(base);
    }
    const Files after = files();
    if (outcome.code == 0) {
      // The status commands mirror some status bits in the message's header,
      // and that half fails silently: the header may stay as it was.
      Files expected = succeeded;
      if (isStatusCommand(words[0]))
        for (auto& [name, bytes] : expected)
          if (name.find("MPKT") != std::string::npos && after.contains(name) && after.at(name) == original_.at(name))
            bytes = original_.at(name);
      EXPECT_EQ(changedFiles(after, expected), "") << "reported success but left other files";
      return;
    }
    // The check's "problems found" (3) is said on standard output.
    if (outcome.code != 3) {
      EXPECT_FALSE(outcome.errorText.empty() && said.find("quorvex " + words[0] + ": ") == std::string::npos)
          << "failed without a word";
    }
    if (damage_) {
      // A repair that failed half-way is finished by the next one, which
      // leaves what a repair without faults leaves.
      EXPECT_EQ(run({"check", "--repair"}).code, 0);
      EXPECT_EQ(changedFiles(files(), succeeded), "") << "the repair after a failed one left other files";
      return;
    }
    // A failure that lasts (every later write fails too) may keep a failed
    // write from being undone: it may leave what a stopped write leaves, and
    // the repair must mend that. Any other failure leaves each file as it was
    // or as the command makes it, and the base sound.
    const bool lasting = plan.fromThenOn && plan.kind == FaultPlan::Kind::failKth;
    for (const auto& [name, bytes] : after) {
      if (lasting) break;
      auto old = original_.find(name);
      auto made = succeeded.find(name);
      bool asBefore = old != original_.end() && old->second == bytes;
      bool asMade = made != succeeded.end() && made->second == bytes;
      bool scratch = name.ends_with(".$$$") || name.ends_with(".Vy2") || name.ends_with(".VY2");
      EXPECT_TRUE(asBefore || asMade || scratch) << name << " is neither as it was nor as the command makes it";
    }
    expectSoundBase(devNull_.stream(), lasting);
  }

  // The point each run starts from: the sample point, damaged when a test says how.
  void start() {
    restore();
    if (damage_) damage_();
  }

  void sweep(const Arguments& words) {
    start();
    original_ = files();
    start();
    FileFaults dry(FaultPlan::never());
    const Outcome clean = run(words);
    std::array<int, platform::testing::kFileOperations> counts;
    for (FileOperation op : kOperations) counts[size_t(op)] = dry.count(op);
    ASSERT_EQ(clean.code, 0) << words[0] << ": " << clean.errorText;
    const Files succeeded = files();
    int64_t written = 0;
    for (const auto& [name, bytes] : succeeded) {
      auto old = original_.find(name);
      if (old == original_.end() || old->second != bytes) written += int64_t(bytes.size());
    }
    for (FileOperation op : kOperations)
      for (int k = 1; k <= counts[size_t(op)]; ++k)
        for (bool fromThenOn : {false, true}) runOnce(words, FaultPlan::failing(op, k, fromThenOn), succeeded);
    for (int k = 1; k <= counts[size_t(FileOperation::write)]; ++k) runOnce(words, FaultPlan::shortWrite(k, 1), succeeded);
    for (int64_t bytes = 0; bytes <= written; bytes += bytes < kEveryByteUpTo ? 1 : std::max<int64_t>(1, written / kSampledSizes))
      runOnce(words, FaultPlan::fullDisk(bytes), succeeded);
  }

  void runOnce(const Arguments& words, const FaultPlan& plan, const Files& succeeded) {
    ++runs_;
    start();
    Outcome outcome;
    msgbase::testing::CapturedStream said;
    {
      FileFaults faults(plan);
      outcome = reliability::runQuorvex(words, said.stream());
    }
    check(words, plan, outcome, said.text(), succeeded);
  }

  void TearDown() override { RecordProperty("runs", runs_); }

  Files original_;
  int runs_ = 0;
  std::function<void()> damage_;  // applied to the point before each run
};

TEST_F(FaultSweepTest, Messages) {
  for (const Arguments& words : std::vector<Arguments>{
           {"post", "1", "msgtmp", "Luca Bianchi", "Mario Rossi", "Nuovo", "0", "0", "0", "0"},
           {"post", "0", "msgtmp", "Mario Rossi", "Anna", "Net", "1", "123", "4", "5"},
           {"replace", "1", "0", "msgtmp", "Luca", "Mario", "Di nuovo", "0", "0", "0", "0"},
           {"setattr", "1", "0", "crash"},
           {"delete", "1", "1"},
           {"received", "1", "0"},
           {"lock", "1", "0"},
           {"setlastread", "0", "1", "1"},
           {"setlinks", "1", "1", "0", "0"},
       })
    sweep(words);
}

TEST_F(FaultSweepTest, Configuration) {
  for (const Arguments& words : std::vector<Arguments>{
           {"setnode", "1", "2", "332", "5", "0", "fidonet"},
           {"setuser", "1", "Anna Verdi"},
           {"setdesc", "2", "Linux users"},
           {"create", "5", "New area", "NEW.AREA", "100", "10"},
           {"setorigin", "3", "Somewhere in Italy"},
           {"setfriend", "1", "2", "332", "1", "0", "ARJ.EXE", "a -m"},
           {"setareafix", "0", "secret", "10"},
           {"addroute", "0", "zone", "2"},
           {"delroute", "0"},
           {"set", "msg", "point.log", "small"},
       })
    sweep(words);
}

// The purge, on a point with a message to remove in each of two areas and
// users standing after it, so that texts, indexes, pointers and the journal
// all change.
TEST_F(FaultSweepTest, Purge) {
  restore();
  for (const Arguments& words : std::vector<Arguments>{
           {"delete", "1", "0"}, {"delete", "0", "0"}, {"setlastread", "0", "1", "1"}})
    ASSERT_EQ(run(words).code, 0) << words[0];
  keepAsTemplate();
  sweep({"purge"});
}

// The repair itself, on a point with a post stopped before its index record,
// a partial journal record, a partial index record and a pointer past its area.
TEST_F(FaultSweepTest, Repair) {
  damage_ = [this] {
    auto cut = [](const std::string& name, size_t bytes) {
      std::string whole = platform::testing::readHostFile(name);
      platform::testing::writeHostFile(name, whole.substr(0, whole.size() - bytes));
    };
    ASSERT_EQ(run({"post", "1", "msgtmp", "Luca", "Mario", "Stopped", "0", "0", "0", "0"}).code, 0);
    cut("msg/MPTR0001.VYN", msgbase::kIndexRecordSize);
    platform::testing::writeHostFile("msg/DestPtr.Vyn", platform::testing::readHostFile("msg/DestPtr.Vyn") + "Half");
    platform::testing::writeHostFile("msg/MPTR0000.VYN", platform::testing::readHostFile("msg/MPTR0000.VYN") + "abc");
    std::string pointers = platform::testing::readHostFile("msg/LastRead.Vyn");
    pointers[2] = 99;  // user 0 in area 1
    platform::testing::writeHostFile("msg/LastRead.Vyn", pointers);
  };
  sweep({"check", "--repair"});
}

// The repair that renumbers an area: a post stopped after its text record and
// a later post indexed after it, with user 0 standing at the later one. The
// text is indexed in its place, and the later message, its journal record and
// the pointer move up together.
TEST_F(FaultSweepTest, RepairThatRenumbers) {
  damage_ = [this] {
    const std::string index = platform::testing::readHostFile("msg/MPTR0001.VYN");
    const std::string journal = platform::testing::readHostFile("msg/DestPtr.Vyn");
    ASSERT_EQ(run({"post", "1", "msgtmp", "Luca", "Mario", "Stopped", "0", "0", "0", "0"}).code, 0);
    platform::testing::writeHostFile("msg/MPTR0001.VYN", index);
    platform::testing::writeHostFile("msg/DestPtr.Vyn", journal);
    ASSERT_EQ(run({"post", "1", "msgtmp", "Luca", "Mario", "Later", "0", "0", "0", "0"}).code, 0);
    const int later = int(index.size() / msgbase::kIndexRecordSize);
    ASSERT_EQ(run({"setlastread", "0", "1", std::to_string(later)}).code, 0);
  };
  sweep({"check", "--repair"});
}

}  // namespace
}  // namespace quorvex

namespace quorvex {
namespace {

// The mail exchange under the same faults: the import of the sample point's
// inbound (a packet and a bundle: echomail, netmail, a dupe, bad mail) and
// the export of its three messages. A run with a fault ends with its own
// error text (or succeeds), leaves the base sound and every inbound file in
// place; a run after it without faults finishes the job: each area holds the
// fixture's messages, none twice, the outbound each message once, and
// nothing of the work is left behind.
class ExchangeSweepTest : public reliability::SamplePointTest {
 protected:
  void SetUp() override {
    SamplePointTest::SetUp();
    ASSERT_TRUE(reliability::makeExchangePoint(devNull_.stream()));
    keepAsTemplate();
  }

  void sweep(const Arguments& words, const std::function<void(const reliability::ExchangeState&)>& expectFinished) {
    restore();
    std::array<int, platform::testing::kFileOperations> counts;
    {
      FileFaults dry(FaultPlan::never());
      const Outcome clean = run(words);
      ASSERT_EQ(clean.code, 0) << words[0] << ": " << clean.errorText;
      for (size_t op = 0; op < counts.size(); ++op) counts[op] = dry.count(FileOperation(op));
    }
    {
      SCOPED_TRACE(words[0] + " without faults");
      expectFinished(reliability::exchangeState(devNull_.stream()));
    }
    for (size_t op = 0; op < counts.size(); ++op)
      for (int k = 1; k <= counts[op]; ++k)
        for (bool fromThenOn : {false, true})
          runOnce(words, FaultPlan::failing(FileOperation(op), k, fromThenOn), expectFinished);
    for (int k = 1; k <= counts[size_t(FileOperation::write)]; ++k)
      runOnce(words, FaultPlan::shortWrite(k, 1), expectFinished);
    for (int64_t bytes = 0; bytes <= kFullDiskBytes; bytes += bytes < kEveryByteUpTo ? 1 : kFullDiskBytes / kSampledSizes)
      runOnce(words, FaultPlan::fullDisk(bytes), expectFinished);
  }

  void runOnce(const Arguments& words, const FaultPlan& plan,
               const std::function<void(const reliability::ExchangeState&)>& expectFinished) {
    SCOPED_TRACE(words[0] + " with " + planText(plan));
    ++runs_;
    restore();
    msgbase::testing::CapturedStream said;
    Outcome outcome;
    {
      FileFaults faults(plan);
      outcome = reliability::runQuorvex(words, said.stream());
    }
    if (outcome.code != 0) {
      // The base's own errors, or the command's ("quorvex import: ...").
      EXPECT_FALSE(outcome.errorText.empty() && said.text().find("quorvex " + words[0] + ": ") == std::string::npos)
          << "failed without a word:\n" << said.text();
    }
    expectSound(plan);
    for (const auto& entry : fs::directory_iterator("in"))
      EXPECT_FALSE(entry.path().string().ends_with(".bad")) << entry.path() << ": a sound file set aside";
    const Outcome again = run(words);
    EXPECT_EQ(again.code, 0) << "the run after the fault: " << again.errorText;
    expectSound(FaultPlan::never());
    expectFinished(reliability::exchangeState(devNull_.stream()));
  }

  void expectSound(const FaultPlan& plan) {
    expectSoundBase(devNull_.stream(), plan.fromThenOn && plan.kind == FaultPlan::Kind::failKth);
  }

  void TearDown() override { RecordProperty("runs", runs_); }

  static constexpr int64_t kFullDiskBytes = 4000;
  int runs_ = 0;
};

TEST_F(ExchangeSweepTest, Import) {
  sweep({"import"}, reliability::expectImportFinished);
}

TEST_F(ExchangeSweepTest, Export) {
  sweep({"export"}, [](const reliability::ExchangeState& state) { reliability::expectExportFinished(state); });
}

// Raw packets, the export's mail merged into one that waits in the outbound.
TEST_F(ExchangeSweepTest, ExportIntoAWaitingPacket) {
  restore();
  ASSERT_TRUE(reliability::makeRawPacketExport(devNull_.stream()));
  keepAsTemplate();
  sweep({"export"}, [](const reliability::ExchangeState& state) { reliability::expectExportFinished(state, 1); });
}

}  // namespace
}  // namespace quorvex
