// `quorvex check` and a `quorvex purge` that removes nothing, as processes,
// beside `cat` of the same base files to /dev/null, in the same run, on bases
// of 1,000, 10,000 and 100,000 messages (their time per message should stay
// flat as the base grows).
//
// The messages are echomail of 400 to 1,600 characters, each record stored
// once, in areas of at most 25,000 messages; the areas keep any number of
// messages for any number of days, and none is deleted or received, so the
// purge reads every record and changes nothing. A base is made before the
// first benchmark of its size and kept until the next size, so a run with
// --benchmark_enable_random_interleaving takes one size at a time
// (--benchmark_filter=/100000/).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/run_process.h"
#include "msgbase/base.h"
#include "msgbase/message_index.h"
#include "msgbase/pointers.h"
#include "msgbase/testing/test_base.h"
#include "platform/dos_path.h"
#include "platform/testing/scratch_dir.h"

namespace {

constexpr int kAreaMessages = 25'000;

std::string textOf(int n) {
  static const char* const kWords[] = {"ciao", "messaggio", "area", "posta", "nodo", "punto", "citt\x85",
                                       "the", "message", "reader", "mail", "network", "point", "perch\x82"};
  uint64_t state = uint64_t(n) * 2654435761u + 1;
  auto next = [&] { return uint32_t((state = state * 6364136223846793005ull + 1442695040888963407ull) >> 33); };
  const size_t length = 400 + next() % 1200;
  std::string text = "\x01MSGID: 2:332/100.7 " + std::to_string(n) + "\r";
  size_t line = 0;
  while (text.size() < length) {
    const std::string word = kWords[next() % (sizeof kWords / sizeof *kWords)];
    if (line + word.size() > 70) {
      text += '\r';
      line = 0;
    }
    text += word + ' ';
    line += word.size() + 1;
  }
  return text + "\r--- Vellumor 1.05\r * Origin: Casa (2:332/100.7)\rSEEN-BY: 332/100\r\x01PATH: 332/100\r";
}

struct MaintenanceBase {
  explicit MaintenanceBase(int messages) : messages(messages) {
    const int areas = (messages + kAreaMessages - 1) / kAreaMessages;
    std::vector<msgbase::testing::AreaSpec> specs;
    for (int a = 1; a <= areas; ++a) specs.push_back({a, "Area " + std::to_string(a), "AREA." + std::to_string(a)});
    msgbase::testing::writeSampleBase(msgbase::testing::sampleNodeConfig(64), specs);
    msgbase::openBase(base, msgbase::kWholeBase);
    for (int a = 1; a <= areas; ++a) {
      const int first = (a - 1) * kAreaMessages;
      const int count = std::min(kAreaMessages, messages - first);
      msgbase::testing::writeTestArea(base, a, count, count, [&](int i) {
        msgbase::testing::TestMessage m;
        m.text = textOf(first + i);
        m.from = "Utente " + std::to_string((first + i) % 500);
        m.to = "All";
        m.subject = "Discussione " + std::to_string((first + i) % 3000);
        return m;
      });
      files.push_back(platform::hostPath(msgbase::indexFileName(base, a)));
      files.push_back(platform::hostPath(msgbase::textFileName(base, a)));
      if (runToEnd({QUORVEX_PROGRAM, "--point", scratch.path(), "setlimits", std::to_string(a), "0", "0"}, "/dev/null", true) != 0)
        ok = false;
    }
    // The pointers and the journal a sample base lacks, as the repair makes them.
    runToEnd({QUORVEX_PROGRAM, "--point", scratch.path(), "check", "--repair"}, "/dev/null", true);
    for (const std::string& table : {std::string("NodeInfo.Cfg"), std::string("msg/BaseDesc.Vyn"),
                                     std::string("msg/Origins.Vyn"), platform::hostPath(msgbase::lastReadFileName(base)),
                                     platform::hostPath(msgbase::destPtrFileName(base))})
      if (::access(table.c_str(), R_OK) == 0) files.push_back(table);
  }
  platform::testing::ScratchDir scratch;
  msgbase::Base base;
  int messages;
  std::vector<std::string> files;  // the base files the programs read, for cat
  bool ok = true;
};

std::unique_ptr<MaintenanceBase> current;  // removed with its directory when the program ends

MaintenanceBase& baseOf(int messages) {
  if (!current || current->messages != messages) {
    current.reset();
    current = std::make_unique<MaintenanceBase>(messages);
  }
  return *current;
}

void timeProcess(benchmark::State& state, const std::vector<std::string>& argv, const char* what) {
  MaintenanceBase& b = baseOf(int(state.range(0)));
  if (!b.ok) state.SkipWithError("the base was not made");
  std::vector<std::string> command = argv;
  if (command.front() == "cat") command.insert(command.end(), b.files.begin(), b.files.end());
  for (auto _ : state)
    if (runToEnd(command, "/dev/null", true) != 0) {
      // Once more, to say why.
      runToEnd(command, "failed.out", true);
      std::ifstream out("failed.out");
      std::string first, second;
      std::getline(out, first);
      std::getline(out, second);
      state.SkipWithError((std::string(what) + ": " + first + " " + second).c_str());
      break;
    }
  state.SetItemsProcessed(int64_t(state.iterations()) * b.messages);
}

void BM_QuorvexCheck(benchmark::State& state) {
  timeProcess(state, {QUORVEX_PROGRAM, "--point", baseOf(int(state.range(0))).scratch.path(), "check"},
              "quorvex check failed or found a problem");
}

void BM_QuorvexPurgeNothing(benchmark::State& state) {
  timeProcess(state, {QUORVEX_PROGRAM, "--point", baseOf(int(state.range(0))).scratch.path(), "purge"},
              "quorvex purge failed");
}

void BM_CatBaseFiles(benchmark::State& state) { timeProcess(state, {"cat"}, "cat failed"); }

// Sizes in turn; within one size the three run one after the other.
void sizes(benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseRealTime(); }
#define FOR_SIZE(n)                                  \
  BENCHMARK(BM_QuorvexCheck)->Arg(n)->Apply(sizes);  \
  BENCHMARK(BM_QuorvexPurgeNothing)->Arg(n)->Apply(sizes); \
  BENCHMARK(BM_CatBaseFiles)->Arg(n)->Apply(sizes)
FOR_SIZE(1000);
FOR_SIZE(10000);
FOR_SIZE(100000);

}  // namespace

BENCHMARK_MAIN();
