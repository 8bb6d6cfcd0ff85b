// Compiling a nodelist of 40,000 entries (about 3 MB) with the real
// `quorvex nodelist` beside `grep -c` over the same file, and looking a sysop
// and an address up in the compiled index.
//
// Both programs run as processes from the same point directory;
// BM_GrepStartOnly is grep on an empty file, the cost of a process start. The
// goal for the compile is at most 3 times grep's time; a lookup opens the
// index, binary-searches it and reads the entries found, under 1 ms.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench/run_process.h"
#include "msgbase/base.h"
#include "msgbase/nodelist_index.h"
#include "msgbase/testing/nodelists.h"
#include "msgbase/testing/test_base.h"
#include "platform/testing/scratch_dir.h"

namespace {

constexpr int kEntries = 40'000;

struct NodelistPoint {
  NodelistPoint() {
    msgbase::testing::writeSampleBase(msgbase::testing::sampleNodeConfig(64), {});
    const std::vector<std::string> lines = msgbase::testing::syntheticNodeLines(kEntries);
    const std::string list = msgbase::testing::makeNodelist("Nodelist for a benchmark", 275, lines);
    // The sysop of a plain node half-way down the list, blanks for "_".
    for (size_t i = lines.size() / 2; i < lines.size() && sysop.empty(); ++i) {
      if (lines[i].rfind(",", 0) != 0) continue;
      size_t start = 0;
      for (int field = 0; field < 4; ++field) start = lines[i].find(',', start) + 1;
      sysop = lines[i].substr(start, lines[i].find(',', start) - start);
      for (char& c : sysop)
        if (c == '_') c = ' ';
    }
    platform::testing::writeHostFile("NODELIST.275", list);
    platform::testing::writeHostFile("empty", "");
    bytes = list.size();
  }
  platform::testing::ScratchDir scratch;
  size_t bytes = 0;
  std::string sysop;
};

NodelistPoint& point() {
  static NodelistPoint instance;
  return instance;
}

// grep ends with 1 when no line matched: it ran all the same.
bool grepRan(int exitCode) { return exitCode == 0 || exitCode == 1; }

void BM_QuorvexNodelistCompile(benchmark::State& state) {
  NodelistPoint& p = point();
  for (auto _ : state)
    if (runToEnd({QUORVEX_PROGRAM, "nodelist", "NODELIST.275"}, "program.out") != 0) state.SkipWithError("quorvex nodelist failed");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(p.bytes));
}

void BM_GrepCount(benchmark::State& state) {
  NodelistPoint& p = point();
  for (auto _ : state)
    if (!grepRan(runToEnd({"grep", "-c", ",", "NODELIST.275"}, "program.out"))) state.SkipWithError("grep did not run");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(p.bytes));
}

void BM_GrepStartOnly(benchmark::State& state) {
  point();
  for (auto _ : state)
    if (!grepRan(runToEnd({"grep", "-c", ",", "empty"}, "program.out"))) state.SkipWithError("grep did not run");
}

msgbase::Base& compiledBase() {
  static msgbase::Base base;
  static bool opened = false;
  if (!opened) {
    point();
    runToEnd({QUORVEX_PROGRAM, "nodelist", "NODELIST.275"}, "program.out");
    msgbase::openBase(base, msgbase::kWholeBase);
    opened = true;
  }
  return base;
}

void BM_SysopLookup(benchmark::State& state) {
  msgbase::Base& base = compiledBase();
  for (auto _ : state) {
    std::optional<msgbase::NodelistIndex> index = msgbase::NodelistIndex::open(base);
    if (!index) {
      state.SkipWithError("no index");
      break;
    }
    const std::vector<msgbase::NodeInfo> found = index->findSysop(point().sysop, 10);
    if (found.size() != 1) state.SkipWithError("the sysop was not found once");
    benchmark::DoNotOptimize(found);
  }
}

void BM_AddressLookup(benchmark::State& state) {
  msgbase::Base& base = compiledBase();
  for (auto _ : state) {
    std::optional<msgbase::NodelistIndex> index = msgbase::NodelistIndex::open(base);
    if (!index || !index->find({1, 139, 150, 0})) state.SkipWithError("the node was not found");
    benchmark::DoNotOptimize(index);
  }
}

BENCHMARK(BM_QuorvexNodelistCompile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrepCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrepStartOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SysopLookup)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddressLookup)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
