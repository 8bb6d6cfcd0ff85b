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
// - BM_ListPaging*: PgDn typed kPagedScreens times, each after the screen
//   before it is drawn: in the reader's message list of that area of 32,767
//   messages, and in less showing the same list rows, one per line, from a
//   file. The time runs from the first key to the last screen (manual time);
//   "cpu_ms" is the program's own processor time over the same keys, the
//   figure a loaded machine disturbs least.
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

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "msgbase/base.h"
#include "msgbase/message_fetch.h"
#include "msgbase/message_index.h"
#include "msgbase/open_area.h"
#include "msgbase/pack.h"
#include "msgbase/shown_subject.h"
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

// A program started on a fresh pseudo-terminal of 80 x 25 in `directory`,
// and what it writes there, read as it comes.
class TerminalRun {
 public:
  TerminalRun(const std::string& directory, const std::vector<std::string>& argv) : start_(Clock::now()) {
    struct winsize size {};
    size.ws_row = 25;
    size.ws_col = 80;
    child_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (child_ == 0) {
      if (::chdir(directory.c_str()) != 0) ::_exit(126);
      ::setenv("TERM", "xterm-256color", 1);
      ::setenv("LESS", "", 1);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execvp(args[0], args.data());
      ::_exit(127);
    }
  }
  ~TerminalRun() {
    if (master_ >= 0) ::close(master_);
  }
  TerminalRun(const TerminalRun&) = delete;
  TerminalRun& operator=(const TerminalRun&) = delete;

  bool started() const { return child_ > 0; }
  pid_t pid() const { return child_; }
  Clock::time_point startTime() const { return start_; }
  // What came before a text that did not come.
  const std::string& lastOutput() const { return lastOutput_; }
  // The bells rung so far: a key refused.
  long bells() const { return bells_; }

  bool type(const std::string& keys) {
    return ::write(master_, keys.data(), keys.size()) == ssize_t(keys.size());
  }

  // Until `text` has come, within ten seconds.
  bool waitFor(const std::string& text) {
    const Clock::time_point limit = Clock::now() + std::chrono::seconds(10);
    while (seen_.find(text) == std::string::npos) {
      if (Clock::now() > limit) {
        lastOutput_ = seen_ + "\n[no \"" + text + "\" in the output above]";
        return false;
      }
      if (readSome(100) < 0) return false;
    }
    seen_.clear();
    return true;
  }

  // Until the program has written something and then been quiet for 50 ms.
  bool waitForQuiet() {
    return waitAfterOutput(50, [] { return true; });
  }

  // Until the program has written something and sleeps again with nothing of
  // it left to read: it has drawn all it had to after the last key and waits
  // for the next one. The program's state is asked of the system each time
  // the terminal has nothing to read, so the wait costs no timer's delay.
  bool waitUntilDrawn() {
    return waitAfterOutput(0, [this] { return sleeping() && readSome(0) == 0; });
  }

  // The processor time the program has had so far, from the scheduler's own
  // count in nanoseconds.
  double cpuSeconds() const {
    std::FILE* stat = std::fopen(("/proc/" + std::to_string(child_) + "/schedstat").c_str(), "r");
    if (!stat) return 0;
    unsigned long long nanoseconds = 0;
    if (std::fscanf(stat, "%llu", &nanoseconds) != 1) nanoseconds = 0;
    std::fclose(stat);
    return double(nanoseconds) / 1e9;
  }

  // Drains what the program still writes until it ends (one that does not end
  // within ten seconds is ended); true when it ended with status 0.
  bool finish() {
    bool ok = true;
    const Clock::time_point limit = Clock::now() + std::chrono::seconds(10);
    for (char buffer[16384];;) {
      struct pollfd p {master_, POLLIN, 0};
      if (Clock::now() > limit) {
        ::kill(child_, SIGKILL);
        ok = false;
        break;
      }
      if (::poll(&p, 1, 100) > 0 && ::read(master_, buffer, sizeof buffer) <= 0) break;
    }
    int status = 0;
    ::waitpid(child_, &status, 0);
    return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  // Reads what has come within `timeoutMs`: the bytes read, or -1 when the
  // terminal is closed.
  int readSome(int timeoutMs) {
    struct pollfd p {master_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return 0;
    char buffer[16384];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return -1;
    seen_.append(buffer, size_t(n));
    bells_ += std::count(buffer, buffer + n, '\a');
    if (seen_.size() > (1 << 20)) seen_.erase(0, seen_.size() - (1 << 16));
    return int(n);
  }

  // Reads until the program has written something and `settled()` holds at
  // a moment when a read waiting `pollMs` found nothing, within ten seconds.
  template <class Settled>
  bool waitAfterOutput(int pollMs, Settled settled) {
    bool wrote = false;
    const Clock::time_point limit = Clock::now() + std::chrono::seconds(10);
    for (;;) {
      if (Clock::now() > limit) return false;
      const int got = readSome(pollMs);
      if (got < 0) return false;
      if (got == 0 && wrote && settled()) return true;
      wrote |= got > 0;
    }
  }

  // The program waits (state S in /proc/PID/stat).
  bool sleeping() const {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(child_));
    std::FILE* stat = std::fopen(path, "r");
    if (!stat) return false;
    char line[512];
    const bool read = std::fgets(line, sizeof line, stat) != nullptr;
    std::fclose(stat);
    const char* afterName = read ? std::strrchr(line, ')') : nullptr;
    return afterName && afterName[1] == ' ' && afterName[2] == 'S';
  }

  Clock::time_point start_;
  pid_t child_ = -1;
  int master_ = -1;
  std::string seen_;
  std::string lastOutput_;
  long bells_ = 0;
};

// Runs `argv` in `directory` on a fresh pseudo-terminal through `steps`; the
// last step's keys should end the program.
Outcome runOnTerminal(const std::string& directory, const std::vector<std::string>& argv,
                      const std::vector<Step>& steps) {
  Outcome outcome;
  TerminalRun run(directory, argv);
  if (!run.started()) return outcome;
  bool ok = true;
  Clock::time_point quit = run.startTime();
  for (size_t i = 0; ok && i < steps.size(); ++i) {
    const bool last = i + 1 == steps.size();
    if (last) outcome.peakRssKiB = peakResidentKiB(run.pid());
    if (!steps[i].keys.empty()) {
      quit = Clock::now();
      ok = run.type(steps[i].keys);
    }
    if (ok && !steps[i].until.empty())
      ok = run.waitFor(steps[i].until);
    else if (ok && !last)
      ok = run.waitForQuiet();
    if (i == 0) outcome.firstScreenSeconds = std::chrono::duration<double>(Clock::now() - run.startTime()).count();
  }
  outcome.lastOutput = run.lastOutput();
  ok = run.finish() && ok;
  outcome.exitSeconds = std::chrono::duration<double>(Clock::now() - quit).count();
  outcome.ok = ok;
  return outcome;
}

// What paging took: from the first page key to the last screen drawn, in
// real time and in the program's processor time.
struct PagingOutcome {
  bool ok = false;
  double seconds = 0;
  double cpuSeconds = 0;
  std::string lastOutput;
};

// Runs `argv` through `opening`, then types `pageKey` `screens` times, each
// once the screen before is drawn, and ends the program with `quitKeys`.
PagingOutcome pageOnTerminal(const std::string& directory, const std::vector<std::string>& argv,
                             const std::vector<Step>& opening, const std::string& pageKey, int screens,
                             const std::string& quitKeys) {
  PagingOutcome outcome;
  TerminalRun run(directory, argv);
  if (!run.started()) return outcome;
  bool ok = true;
  for (const Step& step : opening) {
    if (ok && !step.keys.empty()) ok = run.type(step.keys);
    if (ok) ok = step.until.empty() ? run.waitForQuiet() : run.waitFor(step.until);
  }
  const Clock::time_point start = Clock::now();
  const double startCpu = run.cpuSeconds();
  const long bells = run.bells();
  for (int screen = 0; ok && screen < screens; ++screen) ok = run.type(pageKey) && run.waitUntilDrawn();
  outcome.cpuSeconds = run.cpuSeconds() - startCpu;
  outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // A bell is a page key refused at the end: that run paged less.
  if (run.bells() != bells) ok = false;
  outcome.lastOutput = run.lastOutput();
  ok = ok && run.type(quitKeys);
  outcome.ok = run.finish() && ok;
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
    writeListRows(base, 1, "list.txt");
    directory = scratch.path();
  }

  // The rows of the message list of `area` as an 80-column screen shows them
  // (number, sender, addressee, subject), one per line.
  static void writeListRows(msgbase::Base& base, int area, const std::string& name) {
    msgbase::OpenArea messages = std::move(msgbase::OpenArea::open(base, area)).value();
    (void)messages.openFiles();
    auto fitted = [](std::string_view text, size_t width) {
      std::string cut(text.substr(0, width));
      cut.resize(width, ' ');
      return cut;
    };
    std::string rows;
    for (int m = 0; m < messages.messageCount(); ++m) {
      const msgbase::MessageSummary entry = std::move(messages.summary(m)).value();
      char number[16];
      std::snprintf(number, sizeof number, "%5d ", m);
      rows += number + fitted(entry.fromName, 20) + " " + fitted(entry.toName, 20) + " " +
              fitted(msgbase::shownSubject(entry.toName, entry.attributes, entry.subject), 30) + "  \n";
    }
    platform::testing::writeHostFile(name, rows);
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

// Screens paged in each run of the list paging: fewer than either program has
// before the end of the list.
constexpr int kPagedScreens = 1000;
constexpr const char* kPageDown = "\x1b[6~";

void pagingLoop(benchmark::State& state, const std::vector<std::string>& argv, const std::vector<Step>& opening,
                const std::string& quitKeys) {
  LargeBase& base = largeBase();
  double cpuSeconds = 0;
  for (auto _ : state) {
    const PagingOutcome outcome = pageOnTerminal(base.directory, argv, opening, kPageDown, kPagedScreens, quitKeys);
    if (!outcome.ok) {
      if (std::getenv("SHOW_OUTPUT")) std::fprintf(stderr, "%s\n", outcome.lastOutput.c_str());
      state.SkipWithError("the program did not page to its end");
      return;
    }
    state.SetIterationTime(outcome.seconds);
    cpuSeconds += outcome.cpuSeconds;
  }
  state.counters["screens"] = kPagedScreens;
  state.counters["cpu_ms"] = benchmark::Counter(cpuSeconds * 1000, benchmark::Counter::kAvgIterations);
}

// The reader opens area 1 and the message list there, and goes to the first
// message, wherever an earlier session left the area's pointer.
void BM_ListPaging_Reader(benchmark::State& state) {
  pagingLoop(state, {std::getenv("READER") ? std::getenv("READER") : VELLUMOR_PROGRAM, "1"},
             {{"", "?:HELP"}, {"T", ""}, {"\x1b[H", ""}}, "S");
}
void BM_ListPaging_Less(benchmark::State& state) {
  pagingLoop(state, {"less", "-PsREADY", "list.txt"}, {{"", "READY"}}, "q");
}

BENCHMARK(BM_StartToFirstScreen_Reader)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_StartToFirstScreen_Less)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_StartToFirstScreen_BareCurses)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_ReadingSession_Reader)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadingSession_Less)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadingSession_BareCurses)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListPaging_Reader)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListPaging_Less)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
