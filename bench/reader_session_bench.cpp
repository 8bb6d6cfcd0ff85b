// The reader in a real terminal, beside `less` and a bare curses program
// showing the same text, each started on a pseudo-terminal of 80 x 25:
//
// - BM_StartTo*: from the start of the process to its first full screen
//   (manual time), with the time to its exit after the quit key as the counter
//   "exit_ms";
// - BM_ReadingSession*: the peak resident memory ("peak_rss_kib", taken just
//   before the quit key) of a reading session in a base of 32,768 areas whose area 1 holds 32,767 messages: the
//   reader pages through messages, opens the message list and the area list and
//   stops; less and the bare program show the text of one message and quit.
//
// The first screen is taken as drawn when its last piece reaches the terminal:
// the reader's button row ("?:HELP"), less's prompt, the bare program's
// "READY". The figures to compare are the ratios of reader to baseline.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "msgbase/base.h"
#include "msgbase/message_fetch.h"
#include "msgbase/message_index.h"
#include "msgbase/pack.h"
#include "msgbase/testing/test_base.h"
#include "platform/testing/scratch_dir.h"
#include "reader/config/reader_config.h"

namespace {

using Clock = std::chrono::steady_clock;

// One step of a session: keys to type, then text to wait for on the terminal;
// without a text, the step waits until the program has written something and
// then been quiet for 50 ms (the terminal gets only the cells that changed, so
// a text of the new screen may never arrive whole). The keys of the last step
// end the program.
struct Step {
  std::string keys;
  std::string until;
};

struct Outcome {
  bool ok = false;
  double firstScreenSeconds = 0;
  double exitSeconds = 0;  // from the quit key to the end of the process
  long peakRssKiB = 0;
  std::string lastOutput;  // what came before a text that did not come
};

// The high-water mark of a process's resident memory so far. Read from /proc
// rather than from the rusage of the child, which also counts what the forked
// benchmark process held before the exec.
long peakResidentKiB(pid_t pid) {
  std::FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
  if (!status) return 0;
  long kib = 0;
  char line[256];
  while (std::fgets(line, sizeof line, status))
    if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
  std::fclose(status);
  return kib;
}

// Runs `argv` in `directory` on a fresh pseudo-terminal through `steps`; the
// last step's keys should end the program.
Outcome runOnTerminal(const std::string& directory, const std::vector<std::string>& argv,
                      const std::vector<Step>& steps) {
  Outcome outcome;
  struct winsize size {};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  const Clock::time_point start = Clock::now();
  const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) return outcome;
  if (child == 0) {
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LESS", "", 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }

  std::string seen;
  auto waitFor = [&](const std::string& text) {
    const Clock::time_point limit = Clock::now() + std::chrono::seconds(10);
    while (seen.find(text) == std::string::npos) {
      if (Clock::now() > limit) {
        outcome.lastOutput = seen + "\n[no \"" + text + "\" in the output above]";
        return false;
      }
      struct pollfd p {master, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buffer[16384];
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) return false;
      seen.append(buffer, size_t(n));
    }
    seen.clear();
    return true;
  };

  auto waitForQuiet = [&] {
    bool wrote = false;
    const Clock::time_point limit = Clock::now() + std::chrono::seconds(10);
    for (;;) {
      if (Clock::now() > limit) return false;
      struct pollfd p {master, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) {
        if (wrote) return true;
        continue;
      }
      char buffer[16384];
      if (::read(master, buffer, sizeof buffer) <= 0) return false;
      wrote = true;
    }
  };

  bool ok = true;
  Clock::time_point quit = start;
  for (size_t i = 0; ok && i < steps.size(); ++i) {
    const bool last = i + 1 == steps.size();
    if (last) outcome.peakRssKiB = peakResidentKiB(child);
    if (!steps[i].keys.empty()) {
      quit = Clock::now();
      ok = ::write(master, steps[i].keys.data(), steps[i].keys.size()) == ssize_t(steps[i].keys.size());
    }
    if (ok && !steps[i].until.empty())
      ok = waitFor(steps[i].until);
    else if (ok && !last)
      ok = waitForQuiet();
    if (i == 0) outcome.firstScreenSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  }
  // Drain what the program still writes until it ends; one that does not end
  // within ten seconds is ended.
  const Clock::time_point limit = Clock::now() + std::chrono::seconds(10);
  for (char buffer[16384];;) {
    struct pollfd p {master, POLLIN, 0};
    if (Clock::now() > limit) {
      ::kill(child, SIGKILL);
      ok = false;
      break;
    }
    if (::poll(&p, 1, 100) > 0 && ::read(master, buffer, sizeof buffer) <= 0) break;
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  outcome.exitSeconds = std::chrono::duration<double>(Clock::now() - quit).count();
  ::close(master);
  outcome.ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return outcome;
}

void writeReaderConfig() {
  reader::ReaderConfig config = reader::defaultReaderConfig();
  config.initialUser = 0;
  const reader::ReaderConfigBytes bytes = reader::encodeReaderConfig(config);
  platform::testing::writeHostFile("Vellumor.Cfg", std::string(bytes.begin(), bytes.end()));
}

// The text of a message as a plain file, for the baselines.
void writeMessageText(msgbase::Base& base, int area, int message, const std::string& name) {
  std::string text = msgbase::fetchMessage(base, area, message).text;
  for (char& c : text)
    if (c == '\r') c = '\n';
  platform::testing::writeHostFile(name, text);
}

// The demo point, as the README's first command makes it.
struct DemoPoint {
  DemoPoint() {
    const std::string make = std::string("'") + DEMO_POINT_SCRIPT + "' point '" + QUORVEX_PROGRAM + "' >/dev/null";
    made = std::system(make.c_str()) == 0;
    if (!made) return;
    directory = scratch.path() + "/point";
    if (::chdir(directory.c_str()) != 0) made = false;
    writeReaderConfig();
    msgbase::Base base;
    msgbase::openBase(base, msgbase::kWholeBase);
    writeMessageText(base, 1, 0, "message.txt");
  }
  platform::testing::ScratchDir scratch;
  std::string directory;
  bool made = false;
};

// 32,768 areas; area 1 holds 32,767 messages made of 256 distinct texts.
struct LargeBase {
  static constexpr int kMessages = 32767;
  LargeBase() {
    msgbase::testing::writeSampleBase(msgbase::testing::sampleNodeConfig(32768),
                                      {{0, "Netmail", "#NETMAIL"}, {1, "Italian chat", "IT.CHAT"},
                                       {2, "Linux users", "LINUX.ITA"}, {32767, "Last area", "LAST.AREA"}});
    msgbase::Base files;
    files.node.baseDir.assign("MSG\\");
    msgbase::testing::writeTestArea(files, 1, kMessages, 256, [](int t) {
      msgbase::testing::TestMessage message;
      message.date = "07 Mar 94  14:03:59";
      message.subject = "Argomento " + std::to_string(t);
      message.attributes = 0;
      message.text.clear();
      for (int line = 0; line < 40; ++line)
        message.text += "Riga " + std::to_string(line) + " del messaggio " + std::to_string(t) + ", con un po' di testo.\r";
      message.text += "--- Demo\r * Origin: Casa (2:332/101)\r";
      return message;
    });
    platform::testing::writeHostFile("msg/LastRead.Vyn", std::string(16 * 32768, '\0'));
    writeReaderConfig();
    msgbase::Base base;
    msgbase::openBase(base, msgbase::kWholeBase);
    writeMessageText(base, 1, 0, "message.txt");
    directory = scratch.path();
  }
  platform::testing::ScratchDir scratch;
  std::string directory;
};

DemoPoint& demoPoint() {
  static DemoPoint point;
  return point;
}

LargeBase& largeBase() {
  static LargeBase base;
  return base;
}

void startLoop(benchmark::State& state, const std::vector<std::string>& argv, const std::vector<Step>& steps) {
  DemoPoint& point = demoPoint();
  if (!point.made) {
    state.SkipWithError("the demo point could not be made");
    return;
  }
  double exitSeconds = 0;
  for (auto _ : state) {
    const Outcome outcome = runOnTerminal(point.directory, argv, steps);
    if (!outcome.ok) {
      state.SkipWithError("the program did not run to its end");
      return;
    }
    state.SetIterationTime(outcome.firstScreenSeconds);
    exitSeconds += outcome.exitSeconds;
  }
  state.counters["exit_ms"] = benchmark::Counter(exitSeconds * 1000, benchmark::Counter::kAvgIterations);
}

void BM_StartToFirstScreen_Reader(benchmark::State& state) {
  startLoop(state, {std::getenv("READER") ? std::getenv("READER") : VELLUMOR_PROGRAM, "1"}, {{"", "?:HELP"}, {"S", ""}});
}
void BM_StartToFirstScreen_Less(benchmark::State& state) {
  startLoop(state, {"less", "-PsREADY", "message.txt"}, {{"", "READY"}, {"q", ""}});
}
void BM_StartToFirstScreen_BareCurses(benchmark::State& state) {
  startLoop(state, {BARE_CURSES_PROGRAM, "message.txt"}, {{"", "READY"}, {"q", ""}});
}

void sessionLoop(benchmark::State& state, const std::vector<std::string>& argv, const std::vector<Step>& steps) {
  LargeBase& base = largeBase();
  long peak = 0;
  for (auto _ : state) {
    const Outcome outcome = runOnTerminal(base.directory, argv, steps);
    if (!outcome.ok) {
      if (std::getenv("SHOW_OUTPUT")) std::fprintf(stderr, "%s\n", outcome.lastOutput.c_str());
      state.SkipWithError("the program did not run to its end");
      return;
    }
    peak = std::max(peak, outcome.peakRssKiB);
  }
  state.counters["peak_rss_kib"] = double(peak);
}

void BM_ReadingSession_Reader(benchmark::State& state) {
  sessionLoop(state, {std::getenv("READER") ? std::getenv("READER") : VELLUMOR_PROGRAM, "1"},
              {{"", "?:HELP"},
               {"N", ""},
               {"\x1b[6~", ""},  // page down
               {">", ""},
               {"T", ""},
               {"\x1b", ""},
               {"A", ""},
               {"\x1b[6~", ""},
               {"\x1b", ""},
               {"S", ""}});
}
void BM_ReadingSession_Less(benchmark::State& state) {
  sessionLoop(state, {"less", "-PsREADY", "message.txt"}, {{"", "READY"}, {" ", ""}, {"q", ""}});
}
void BM_ReadingSession_BareCurses(benchmark::State& state) {
  sessionLoop(state, {BARE_CURSES_PROGRAM, "message.txt"}, {{"", "READY"}, {"q", ""}});
}

BENCHMARK(BM_StartToFirstScreen_Reader)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_StartToFirstScreen_Less)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_StartToFirstScreen_BareCurses)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_ReadingSession_Reader)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadingSession_Less)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadingSession_BareCurses)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
