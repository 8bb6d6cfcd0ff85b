// Bytes the terminal backend sends to the terminal: a full 80 x 25 redraw, one
// changed line, and an unchanged screen drawn again. The backend runs on a
// pseudo-terminal; a thread reads the other side and counts what arrives up to
// a marker written after each step.
#include <benchmark/benchmark.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/console.h"
#include "platform/terminal.h"

namespace {

using platform::Console;

constexpr std::string_view kMarker = "\x1b[?9999$p-end-of-step-";

class PtyCounter {
 public:
  PtyCounter() {
    struct winsize size {};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&master_, &slave_, name_, nullptr, &size) != 0) master_ = slave_ = -1;
    reader_ = std::thread([this] { readLoop(); });
  }
  ~PtyCounter() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    ::close(slave_);
    ::close(master_);
    reader_.join();
  }
  bool ok() const { return master_ >= 0; }
  const char* device() const { return name_; }

  // Bytes that reached the terminal since the last call.
  size_t settle() {
    std::unique_lock lock(mutex_);
    markerSeen_ = false;
    lock.unlock();
    (void)!::write(slave_, kMarker.data(), kMarker.size());
    lock.lock();
    seen_.wait(lock, [this] { return markerSeen_ || stopping_; });
    size_t bytes = counted_;
    counted_ = 0;
    return bytes;
  }

 private:
  void readLoop() {
    std::string tail;
    char buffer[8192];
    for (;;) {
      ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) return;
      std::lock_guard lock(mutex_);
      tail.append(buffer, n);
      size_t at = tail.find(kMarker);
      if (at != std::string::npos) {
        counted_ += at;
        tail.erase(0, at + kMarker.size());
        counted_ += tail.size();  // nothing should follow a marker before the next step
        tail.clear();
        markerSeen_ = true;
        seen_.notify_all();
      } else if (tail.size() > kMarker.size()) {
        counted_ += tail.size() - kMarker.size();
        tail.erase(0, tail.size() - kMarker.size());
      }
    }
  }

  int master_ = -1;
  int slave_ = -1;
  char name_[128] = {};
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable seen_;
  size_t counted_ = 0;
  bool markerSeen_ = false;
  bool stopping_ = false;
};

// A screen like the message viewer: a header, lines of text, a button row.
void drawScreen(Console& console, int variant) {
  static const std::string_view kWords =
      "Hi all, the new nodelist is out and the echomail flows again after the "
      "storm of last week; please check your routes before the next poll. ";
  console.setColours(14, 1);
  console.clearScreen();
  console.print(" From: Point %d of the net  To: All  Subj: nodelist", variant);
  for (int row = 2; row <= 24; ++row) {
    console.setColours(row % 5 == 0 ? 10 : 7, 0);
    console.gotoXY(1, row);
    for (int column = 0; column < 79; ++column)
      console.putChar(static_cast<std::uint8_t>(kWords[(column + row * 7 + variant) % kWords.size()]));
  }
  console.setColours(0, 7);
  console.gotoXY(1, 25);
  console.write(" Next  Prev  Reply  List  Area  Help \xb3 pg#1");
}

struct Fixture {
  PtyCounter pty;
  platform::TerminalBackend terminal{
      platform::TerminalOptions{pty.device(), "xterm-256color", false, false}};
  Console console{terminal};
};

void BM_FullRedraw(benchmark::State& state) {
  Fixture f;
  int variant = 0;
  drawScreen(f.console, variant);
  f.console.flush();
  f.pty.settle();
  size_t bytes = 0;
  for (auto _ : state) {
    drawScreen(f.console, ++variant);
    f.console.flush();
    bytes += f.pty.settle();
  }
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

void BM_OneLineChanged(benchmark::State& state) {
  Fixture f;
  drawScreen(f.console, 0);
  f.console.flush();
  f.pty.settle();
  size_t bytes = 0;
  int variant = 0;
  for (auto _ : state) {
    f.console.setColours(7, 0);
    f.console.gotoXY(1, 12);
    f.console.print("%-79s", (++variant % 2) ? "a line the editor just changed" : "and changed back");
    f.console.flush();
    bytes += f.pty.settle();
  }
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

void BM_UnchangedRedraw(benchmark::State& state) {
  Fixture f;
  drawScreen(f.console, 0);
  f.console.flush();
  f.pty.settle();
  size_t bytes = 0;
  for (auto _ : state) {
    drawScreen(f.console, 0);  // every cell written again with what it holds
    f.console.flush();
    bytes += f.pty.settle();
  }
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_FullRedraw)->Iterations(200);
BENCHMARK(BM_OneLineChanged)->Iterations(200);
BENCHMARK(BM_UnchangedRedraw)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
