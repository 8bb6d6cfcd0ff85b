// The personal-mail scan over a journal of 1,000,000 records beside
// `grep -c` for the same name on the same file.
//
// The journal names 50 addressees in turn; every 100th record is the user's,
// in one of three areas, all of them received but the very last, so the scan
// reads the whole file and looks up 10,000 index records on the way. grep runs
// as a process: BM_GrepStartOnly is the cost of starting it on an empty file,
// to be taken off its figure for a comparison of the scan alone. grep takes a
// file of NUL bytes for binary and stops looking early, so BM_ReadAndMemmem is
// the baseline that does the scan's own work: the whole journal read into
// memory and every occurrence of the name counted by memmem, in process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <vector>
#include <string>

#include "msgbase/message_index.h"
#include "msgbase/pointers.h"
#include "msgbase/testing/test_base.h"
#include "platform/le_bytes.h"
#include "platform/testing/scratch_dir.h"
#include "reader/reading/mail_scan.h"

namespace {

constexpr int kRecords = 1'000'000;
constexpr int kUserEvery = 100;
constexpr int kMessagesPerArea = 4000;
const char* const kUser = "Mario Rossi";

struct ScanBase {
  ScanBase() {
    msgbase::testing::writeSampleBase(msgbase::testing::sampleNodeConfig(64),
                                      {{1, "Italian chat", "IT.CHAT"}, {2, "Linux users", "LINUX.ITA"},
                                       {3, "Private notes", "#NOTES"}});
    std::string index(kMessagesPerArea * msgbase::kIndexRecordSize, '\0');
    for (int m = 0; m < kMessagesPerArea; ++m) {
      msgbase::IndexRecord record;
      record.status = msgbase::kStatusStored | msgbase::kStatusReceived;
      record.store(reinterpret_cast<uint8_t*>(index.data()) + m * msgbase::kIndexRecordSize);
    }
    for (const char* name : {"msg/MPTR0001.VYN", "msg/MPTR0002.VYN", "msg/MPTR0003.VYN"})
      platform::testing::writeHostFile(name, index);

    std::string journal(size_t(kRecords) * msgbase::kDestPtrRecordSize, '\0');
    for (int r = 0; r < kRecords; ++r) {
      uint8_t* record = reinterpret_cast<uint8_t*>(journal.data()) + size_t(r) * msgbase::kDestPtrRecordSize;
      // The user's records name 10,000 distinct messages; the others' anything.
      const bool mine = r % kUserEvery == kUserEvery - 1;
      const int k = r / kUserEvery;
      const std::string name = mine ? kUser : "Addressee number " + std::to_string(r % 50);
      std::copy(name.begin(), name.end(), record);
      platform::storeI16(record + 36, int16_t(1 + k % 3));
      platform::storeI16(record + 38, int16_t(k / 3));
    }
    platform::testing::writeHostFile("msg/DestPtr.Vyn", journal);
    platform::testing::writeHostFile("empty", "");
    msgbase::openBase(base, msgbase::kWholeBase);
    // The last record is the one unread message.
    const int last = (kRecords - 1) / kUserEvery;
    msgbase::markNotReceived(base, 1 + last % 3, last / 3, true);
  }
  platform::testing::ScratchDir scratch;
  msgbase::Base base;
};

ScanBase& scanBase() {
  static ScanBase instance;
  return instance;
}

void BM_PersonalMailScan(benchmark::State& state) {
  ScanBase& b = scanBase();
  for (auto _ : state) {
    auto found = reader::findPersonalMessage(b.base, kUser);
    if (!found) state.SkipWithError("the unread message was not found");
    benchmark::DoNotOptimize(found);
  }
}

void runGrep(benchmark::State& state, const char* file) {
  for (auto _ : state) {
    const pid_t child = ::fork();
    if (child == 0) {
      // Not /dev/null: grep stops at the first match when nobody reads its count.
      const int out = ::open("grep.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, STDOUT_FILENO);
      ::execlp("grep", "grep", "-c", kUser, file, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Exit status 0 (lines found) or 1 (none): grep ran.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) state.SkipWithError("grep did not run");
  }
}

void BM_GrepCount(benchmark::State& state) {
  scanBase();
  runGrep(state, "msg/DestPtr.Vyn");
}

void BM_GrepStartOnly(benchmark::State& state) {
  scanBase();
  runGrep(state, "empty");
}

void BM_ReadAndMemmem(benchmark::State& state) {
  scanBase();
  std::vector<char> bytes(size_t(kRecords) * msgbase::kDestPtrRecordSize);
  const size_t needle = std::strlen(kUser);
  size_t found = 0;
  for (auto _ : state) {
    const int in = ::open("msg/DestPtr.Vyn", O_RDONLY);
    size_t got = 0;
    for (ssize_t n; got < bytes.size() && (n = ::read(in, bytes.data() + got, bytes.size() - got)) > 0;) got += size_t(n);
    ::close(in);
    found = 0;
    for (const char *at = bytes.data(), *end = bytes.data() + got;
         (at = static_cast<const char*>(::memmem(at, size_t(end - at), kUser, needle))); at += needle)
      ++found;
    benchmark::DoNotOptimize(found);
  }
  if (found != kRecords / kUserEvery) state.SkipWithError("memmem did not find every record of the user");
}

BENCHMARK(BM_PersonalMailScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrepCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrepStartOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndMemmem)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
