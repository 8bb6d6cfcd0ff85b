// Searching every area of a base of 1,000,000 messages (about 1 GB of text)
// for a word, beside `grep -F -i -c` for the same word over the same texts
// written one after another into one plain file, in the same run: the bytes a
// scan must look at with nothing else to do, the floor of a search. The goal
// is to stay within 1.2 times grep's time.
//
// The base has 32 areas of 31,250 packed messages, each text of 400 to 1,600
// characters made of Italian and English words with accented letters, and
// every hundredth message holds the word in one of three cases, on one line.
// grep runs in the C locale, bytes only (it does not fold accents, which the
// search does), and counts the lines that hold the word: one per message that
// does. SEARCH_BENCH_MESSAGES in the environment makes a smaller base where
// the disk or the time is short. Both copies of the texts are removed at the
// end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "msgbase/base.h"
#include "msgbase/message_search.h"
#include "msgbase/testing/test_base.h"
#include "platform/testing/scratch_dir.h"

namespace {

constexpr int kAreas = 32;
constexpr int kNeedleEvery = 100;
const char* const kNeedle = "castello";

const char* const kWords[] = {
    "ciao", "messaggio", "area", "posta", "nodo", "punto", "modem", "programma", "citt\x85", "perch\x82",
    "pi\x97", "cos\x8D", "gi\x85", "per\xC4", "anche", "sempre", "domani", "oggi", "sera", "mattina",
    "the", "message", "reader", "mail", "network", "point", "system", "version", "bundle", "packet",
    "questo", "quello", "tutto", "niente", "grazie", "prego", "scrivo", "leggo", "risposta", "domanda",
    "Linux", "kernel", "compilare", "disco", "file", "archivio", "nodelist", "sysop", "utente", "echo",
    "caff\x8A", "tiramis\x97", "universit\x85", "libert\x85", "qualit\x85", "virt\x97", "met\x85", "tr\x82",
    "Roma", "Milano", "Torino", "Napoli", "Firenze", "Bologna", "Genova", "Venezia", "Palermo", "Bari",
};
constexpr int kWordCount = int(sizeof kWords / sizeof kWords[0]);

struct Random {
  uint64_t state;
  uint32_t next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return uint32_t(state >> 33);
  }
};

// The text of message `n` of the base, with CR line ends.
std::string textOf(int n) {
  Random random{uint64_t(n) * 2654435761u + 1};
  const size_t length = 400 + random.next() % 1200;
  const bool needle = n % kNeedleEvery == 37;
  size_t needleAt = needle ? random.next() % length : SIZE_MAX;
  static const char* const kCases[] = {"castello", "Castello", "CASTELLO"};
  std::string text;
  size_t line = 0;
  while (text.size() < length || needleAt != SIZE_MAX) {
    const bool placeNeedle = text.size() >= needleAt;
    const std::string word = placeNeedle ? kCases[n % 3] : kWords[random.next() % kWordCount];
    if (placeNeedle) needleAt = SIZE_MAX;
    if (line + word.size() + 1 > 72) {
      text += '\r';
      line = 0;
    } else if (line > 0) {
      text += ' ';
      ++line;
    }
    text += word;
    line += word.size();
  }
  return text + '\r';
}

struct SearchBase {
  explicit SearchBase(int messages) : messages(messages) {
    std::vector<msgbase::testing::AreaSpec> areas;
    for (int a = 0; a < kAreas; ++a) areas.push_back({a, "Area " + std::to_string(a), "AREA." + std::to_string(a)});
    msgbase::testing::writeSampleBase(msgbase::testing::sampleNodeConfig(64), areas);
    msgbase::openBase(base, msgbase::kWholeBase);
    std::ofstream flat("texts.txt", std::ios::binary);
    const int perArea = (messages + kAreas - 1) / kAreas;
    for (int a = 0; a < kAreas; ++a) {
      const int first = a * perArea;
      const int count = std::max(std::min(perArea, messages - first), 0);
      msgbase::testing::writeTestArea(base, a, count, count, [&](int i) {
        msgbase::testing::TestMessage m;
        m.text = textOf(first + i);
        m.from = "Utente " + std::to_string((first + i) % 500);
        m.subject = "Discussione " + std::to_string((first + i) % 3000);
        std::string plain = m.text;
        for (char& c : plain)
          if (c == '\r') c = '\n';
        flat << plain;
        textBytes += int64_t(m.text.size());
        return m;
      });
    }
  }
  platform::testing::ScratchDir scratch;
  msgbase::Base base;
  int messages;
  int64_t textBytes = 0;
};

std::unique_ptr<SearchBase> searchBase;

SearchBase& theBase() {
  if (!searchBase) {
    const char* wanted = std::getenv("SEARCH_BENCH_MESSAGES");
    searchBase = std::make_unique<SearchBase>(wanted ? std::atoi(wanted) : 1'000'000);
  }
  return *searchBase;
}

int expectedHits(int messages) { return (messages + kNeedleEvery - 1 - 37) / kNeedleEvery; }

void BM_SearchEveryArea(benchmark::State& state) {
  SearchBase& b = theBase();
  const msgbase::TextMatcher matcher(kNeedle);
  size_t found = 0;
  for (auto _ : state) {
    msgbase::SearchRun run;
    msgbase::searchAllAreas(b.base, {matcher, {}, false}, run, [](const msgbase::SearchProgress&) { return true; });
    found = run.hits.size();
  }
  if (int(found) != expectedHits(b.messages))
    state.SkipWithError(("the search found " + std::to_string(found) + " messages, not " +
                         std::to_string(expectedHits(b.messages))).c_str());
  state.counters["messages"] = b.messages;
  state.counters["found"] = double(found);
  state.SetBytesProcessed(int64_t(state.iterations()) * b.textBytes);
}
BENCHMARK(BM_SearchEveryArea)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The baseline: grep over the same texts in one file, its count written to a
// file (grep stops at the first match when nobody reads its count).
void BM_GrepFlatFile(benchmark::State& state) {
  SearchBase& b = theBase();
  double childSeconds = 0;  // grep's own processor time, beside the search's CPU column
  for (auto _ : state) {
    const pid_t child = ::fork();
    if (child == 0) {
      const int out = ::open("grep.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, STDOUT_FILENO);
      ::setenv("LC_ALL", "C", 1);
      ::execlp("grep", "grep", "-F", "-i", "-c", kNeedle, "texts.txt", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) state.SkipWithError("grep did not run");
    childSeconds += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  }
  std::ifstream out("grep.out");
  int found = 0;
  out >> found;
  if (found != expectedHits(b.messages))
    state.SkipWithError(("grep found " + std::to_string(found) + " lines, not " +
                         std::to_string(expectedHits(b.messages))).c_str());
  state.counters["found"] = found;
  state.counters["grep_cpu_ms"] = benchmark::Counter(childSeconds * 1000, benchmark::Counter::kAvgIterations);
  state.SetBytesProcessed(int64_t(state.iterations()) * b.textBytes);
}
BENCHMARK(BM_GrepFlatFile)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  searchBase.reset();  // both copies of the texts go with the scratch directory
  return 0;
}
